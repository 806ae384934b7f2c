#include "wheel/layers/cusps_layer.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

namespace orvelle {

namespace {

// The orb before a point: from L - orb to L, between an inner radius and the ring.
QPainterPath orbShading(const WheelGeometry& g, double longitude, double orb, double inner)
{
    QPainterPath path;
    path.moveTo(g.point(longitude - orb, inner));
    path.lineTo(g.point(longitude - orb, 300));
    g.arcTo(path, longitude - orb, longitude, 300, false);
    path.lineTo(g.point(longitude, inner));
    g.arcTo(path, longitude, longitude - orb, inner, true);
    path.closeSubpath();
    return path;
}

// The faint orb shading without antialiasing: at alpha 15 its edges look the same, and the
// raster engine fills it several times faster.
void fillShade(QPainter& canvas, const QPainterPath& path, const QColor& shade)
{
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillPath(path, shade);
    canvas.setRenderHint(QPainter::Antialiasing, antialiased);
}

// Degrees from longitude a to the nearest cusp after it (before it with `backward`); 360
// without cusps.
double roomBeside(const QList<HouseCuspInfoPtr>& houses, double a, bool backward)
{
    double room = 360;
    for (const HouseCuspInfoPtr& cusp : houses) {
        const double gap = NumExtension::normalize(backward ? a - cusp->longitude : cusp->longitude - a);
        if (gap > 1e-9)
            room = std::min(room, gap);
    }
    return room;
}

// The anchor of a label beside the line at `longitude`, at `radius` along it, its ink clear
// of the line's middle by `clearance` on the side of later (forward) or earlier longitudes.
QPointF besideLine(const WheelGeometry& g, double longitude, double radius, const QRectF& ink, double clearance,
                   bool forward)
{
    const QPointF normal = g.point(longitude + (forward ? 90 : -90), 1) - g.center;
    double nearest = std::numeric_limits<double>::max();
    for (const QPointF& corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
        nearest = std::min(nearest, QPointF::dotProduct(corner, normal));
    return g.point(longitude, radius) + normal * (clearance - nearest);
}

// Whether the segment runs through the rectangle (Liang-Barsky clipping).
bool crosses(const QLineF& line, const QRectF& box)
{
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line.x1() - box.left(), box.right() - line.x1(), line.y1() - box.top(),
                         box.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The degree label of an axis: beside its line, in the house the axis opens unless the
// house before it is wider, its plate clear of the three-unit line.
QPointF axisLabelAnchor(const WheelGeometry& g, const QList<HouseCuspInfoPtr>& houses, double axis)
{
    const QRectF ink = CanvasExtension::positionInk(NumExtension::toZodiacAngle(axis));
    const bool forward = roomBeside(houses, axis, false) + 0.01 >= roomBeside(houses, axis, true);
    return besideLine(g, axis, 90, ink, 1.5 + 2.5, forward);
}

// The shown axes' lines, each as its longitude and its segment from the hub to the arrowhead.
QList<std::pair<double, QLineF>> axisLines(const WheelGeometry& g, const CalculationResult& result)
{
    const Settings& settings = App::settings();
    QList<double> axes;
    if (settings.showAscDesc && result.ASC)
        axes << result.ASC->longitude;
    if (settings.showMcIc && result.MC)
        axes << result.MC->longitude;
    QList<std::pair<double, QLineF>> lines;
    for (double a : axes)
        lines << std::pair(a, QLineF(g.point(a, 320), g.point(a, 40.9)))
              << std::pair(NumExtension::normalize(a + 180), QLineF(g.point(a + 180, 320), g.point(a + 180, 40.9)));
    return lines;
}

struct CuspLabel {
    double longitude;
    QPointF anchor;
};

// The plate under a house number centred on the origin: its ink, as drawText lays the text out,
// and a little around it.
QRectF numberPlate(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text), h = metrics.height();
    return metrics.tightBoundingRect(text).translated(-w / 2, -h / 2 + metrics.ascent()).adjusted(-1.5, -1.5, 1.5, 1.5);
}

// Where a house number stands: the middle of its house, unless its plate there would lie on an
// axis line (a narrow house beside an axis) or on a number placed before; then the nearest place
// along the arc that is clear of both, within 30 degrees. With none, the middle.
QPointF houseNumberAnchor(const WheelGeometry& g, double middle, double radius, const QRectF& plate,
                          const QList<std::pair<double, QLineF>>& axes, const QList<QRectF>& taken)
{
    constexpr double kHalfAxis = 1.5 + 0.5; // the three-unit line and a little air
    auto clear = [&](const QPointF& anchor) {
        const QRectF box = plate.translated(anchor);
        const QRectF wide = box.adjusted(-kHalfAxis, -kHalfAxis, kHalfAxis, kHalfAxis);
        return std::none_of(axes.begin(), axes.end(), [&](const auto& axis) { return crosses(axis.second, wide); }) &&
               std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); });
    };
    for (double step = 0; step <= 30; step += 0.25)
        for (double l : {middle + step, middle - step})
            if (clear(g.point(l, radius)))
                return g.point(l, radius);
    return g.point(middle, radius);
}

// Where the cusp degree labels go: beside their lines (never on them), clear of the axes'
// labels, of each other and of the other cusp and axis lines where there is room, moving out
// along the line when the houses about it are narrow.
QList<CuspLabel> placeCuspLabels(const WheelGeometry& g, const CalculationResult& result)
{
    const Settings& settings = App::settings();
    const QList<HouseCuspInfoPtr>& houses = result.houses;
    QList<QRectF> taken;
    // The lines of the wheel's hub, by longitude: the axes' (each axis' label is placed first)
    // and the cusps'.
    QList<std::pair<double, QLineF>> lines = axisLines(g, result);
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const double a = lines[i].first;
        taken.append(CanvasExtension::positionPlate(NumExtension::toZodiacAngle(a)).translated(axisLabelAnchor(g, houses, a)));
    }
    if (settings.showHouses)
        for (const HouseCuspInfoPtr& cusp : houses)
            lines << std::pair(cusp->longitude, QLineF(g.point(cusp->longitude, 300), g.point(cusp->longitude, 40)));

    QList<CuspLabel> placed;
    for (int house : {10, 11, 12, 1, 2, 3}) {
        if ((house == 1 && settings.showAscDesc) || (house == 10 && settings.showMcIc) || house > houses.size())
            continue;
        const double l = houses[house - 1]->longitude;
        const ZodiacAngle angle = NumExtension::toZodiacAngle(l);
        const QRectF ink = CanvasExtension::positionInk(angle), plate = CanvasExtension::positionPlate(angle);
        const bool forward = roomBeside(houses, l, false) + 0.01 >= roomBeside(houses, l, true);
        std::optional<QPointF> clear, apart;
        for (double radius : {90.0, 110.0, 130.0, 150.0, 170.0, 190.0}) {
            for (bool side : {forward, !forward}) {
                const QPointF anchor = besideLine(g, l, radius, ink, 0.25 + 2.5, side);
                const QRectF box = plate.translated(anchor);
                if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); }))
                    continue;
                if (!apart)
                    apart = anchor;
                const bool onLine = std::any_of(lines.begin(), lines.end(), [&](const std::pair<double, QLineF>& line) {
                    return NumExtension::degDiff(line.first, l) > 1e-6 && crosses(line.second, box);
                });
                if (!onLine) {
                    clear = anchor;
                    break;
                }
            }
            if (clear)
                break;
        }
        const QPointF anchor = clear ? *clear : apart ? *apart : besideLine(g, l, 90, ink, 0.25 + 2.5, forward);
        taken.append(plate.translated(anchor));
        placed.append({l, anchor});
    }
    return placed;
}

QColor positionColor(const ThemeData& theme, const std::optional<QColor>& given)
{
    return given ? *given : theme.textColor.value_or(QColor::fromRgba(0xFF909090));
}

} // namespace

CuspsLayer::CuspsLayer(CalculationResult result, bool showHousePositions, bool showRuledHouses,
                       std::optional<ThemeData> theme, double ascPosition, Options options)
    : LabelledLayer(std::move(result), std::move(theme), ascPosition),
      showHousePositions(showHousePositions),
      showRuledHouses(showRuledHouses),
      showMundaneErrors(options.showMundaneErrors),
      showHouseScopes(App::settings().showHouseScopes)
{
    color = options.color.value_or(themeData.colorScheme.outline);
    foregroundColor = options.foregroundColor.value_or(textColorOr(QColor::fromRgba(0xFF808080)));
    positionTextColor = positionColor(themeData, options.positionTextColor);
}

void CuspsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    color = theme.colorScheme.outline;
    foregroundColor = textColorOr(QColor::fromRgba(0xFF808080));
    positionTextColor = textColorOr(QColor::fromRgba(0xFF909090));
}

bool CuspsLayer::houseFails(int house) const
{
    const auto& houses = result.mundaneCorrection.houses;
    const auto it = houses.find(MundaneHouseKey(house));
    return it != houses.end() && it->second && !it->second->isMatching;
}

bool CuspsLayer::chartFails() const
{
    const MundaneCorrectionResult& m = result.mundaneCorrection;
    return !m.houses.isEmpty() && !(m.allHousesMatch && m.anyAxisMatches);
}

void CuspsLayer::paintShapes(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                             double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QPen thin(color, 0.5);
    const QColor shade = withAlpha(color, 15);
    const QColor red = QColor::fromRgba(mundaneErrorColor);
    const double asc = result.ASC ? result.ASC->longitude : 0;
    const double mc = result.MC ? result.MC->longitude : 0;
    const double intermediateOrb = settings.orbises.cuspOrb(Cusp::INTERMEDIATE);

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    const qsizetype n = result.houses.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HouseCuspInfo& cusp = *result.houses[i];
        const double l = cusp.longitude;
        if (showHouseScopes) {
            const bool ascAxis = settings.showAscDesc && (l == asc || l == NumExtension::normalize(asc + 180));
            const bool mcAxis = settings.showMcIc && (l == mc || l == NumExtension::normalize(mc + 180));
            if (!ascAxis && !mcAxis)
                fillShade(canvas, orbShading(g, l, intermediateOrb, 40), shade);
        }
        canvas.setPen(thin);
        canvas.drawLine(g.point(l, 300), g.point(l, 40));
    }

    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(showMundaneErrors && chartFails() ? red : color, 2));
    canvas.drawEllipse(g.center, 40.0, 40.0);
    canvas.setPen(thin);
    canvas.drawEllipse(g.center, 2.0, 2.0);
    canvas.drawEllipse(g.center, 60.0, 60.0);
    if (showRuledHouses)
        canvas.drawEllipse(g.center, 80.0, 80.0);

    canvas.restore();
}

// The house numbers (and the ruled-house marks) come with the labels, over every line of the
// wheel, each on a plate of the wheel's ground: an aspect line through the hub or an axis beside a
// narrow house would otherwise run through the figures.
void CuspsLayer::drawHouseNumbers(QPainter& canvas, const WheelGeometry& g)
{
    TextOptions number;
    number.fontSize = 11;
    number.fontWeight = 500;
    const QFont font = CanvasExtension::textFont(number.fontFamily, number.fontSize, number.fontWeight);
    const QColor red = QColor::fromRgba(mundaneErrorColor);
    const QList<std::pair<double, QLineF>> axes = axisLines(g, result);
    QList<QRectF> taken;
    auto draw = [&](const QString& text, double middle, double radius, const QColor& color) {
        const QRectF plate = numberPlate(font, text);
        const QPointF anchor = houseNumberAnchor(g, middle, radius, plate, axes, taken);
        taken.append(plate.translated(anchor));
        QColor ground = themeData.colorScheme.tertiaryContainer;
        ground.setAlphaF(ground.alphaF() * color.alphaF());
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(ground);
        canvas.drawRoundedRect(plate.translated(anchor), 2, 2);
        CanvasExtension::drawText(canvas, text, anchor, color, number);
    };
    canvas.save();
    const qsizetype n = result.houses.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HouseCuspInfo& cusp = *result.houses[i];
        const double l = cusp.longitude;
        double next = result.houses[(i + 1) % n]->longitude;
        if (next < l)
            next += 360;
        const double middle = l + (next - l) / 2;
        draw(NumExtension::toHouseString(cusp.house), middle, showRuledHouses ? 70 : 50,
             showMundaneErrors && houseFails(cusp.house) ? red : foregroundColor);
        if (showRuledHouses) {
            const auto ruled = ruledHouses.find(cusp.house);
            draw(ruled == ruledHouses.end() ? QStringLiteral("-") : NumExtension::toHouseString(*ruled), middle, 50,
                 themeData.primaryColor);
        }
    }
    canvas.restore();
}

void CuspsLayer::paintLabels(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                             double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    drawHouseNumbers(canvas, g);
    if (!showHousePositions)
        return;
    const QColor plate = themeData.colorScheme.tertiaryContainer;
    for (const CuspLabel& label : placeCuspLabels(g, result))
        CanvasExtension::drawPositionOnPlate(canvas, NumExtension::toZodiacAngle(label.longitude), positionTextColor,
                                             plate, labelShadow(), label.anchor.x(), label.anchor.y());
}

AxesLayer::AxesLayer(CalculationResult result, bool showHousePositions, std::optional<ThemeData> theme,
                     double ascPosition, Options options)
    : LabelledLayer(std::move(result), std::move(theme), ascPosition),
      showHousePositions(showHousePositions),
      showHouseScopes(App::settings().showHouseScopes)
{
    color = options.color.value_or(themeData.colorScheme.outline);
    positionTextColor = positionColor(themeData, options.positionTextColor);
}

void AxesLayer::paintLabels(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                            double ascPosition)
{
    if (!showHousePositions)
        return;
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QColor plate = themeData.colorScheme.tertiaryContainer;
    auto label = [&](double a) {
        const QPointF at = axisLabelAnchor(g, result.houses, a);
        CanvasExtension::drawPositionOnPlate(canvas, NumExtension::toZodiacAngle(a), positionTextColor, plate,
                                             labelShadow(), at.x(), at.y());
    };
    if (settings.showAscDesc && result.ASC)
        label(result.ASC->longitude);
    if (settings.showMcIc && result.MC)
        label(result.MC->longitude);
}

void AxesLayer::paintShapes(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                            double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QColor shade = withAlpha(color, 15);
    const double orb = settings.orbises.cuspOrb(Cusp::ANGULAR);
    const QColor lineColor = themeData.brightness() == Brightness::dark ? ColorExtension::lighten(color, 30) : color;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    if (!settings.showHouses && (settings.showAscDesc || settings.showMcIc)) {
        canvas.setPen(QPen(color, 2));
        canvas.drawEllipse(g.center, 40.0, 40.0);
        canvas.setPen(QPen(color, 0.5));
        canvas.drawEllipse(g.center, 2.0, 2.0);
    }

    auto axis = [&](double a) {
        if (showHouseScopes) {
            fillShade(canvas, orbShading(g, a, orb, 40.9), shade);
            fillShade(canvas, orbShading(g, a + 180, orb, 40.9), shade);
        }
        QPen line(lineColor, 3);
        line.setCapStyle(Qt::FlatCap);
        canvas.setPen(line);
        canvas.drawLine(g.point(a, 320), g.point(a, 40.9));
        canvas.drawLine(g.point(a + 180, 320), g.point(a + 180, 40.9));
        QPainterPath head;
        head.moveTo(g.point(a, 330));
        head.lineTo(g.point(a - 1, 315));
        head.lineTo(g.point(a, 320));
        head.lineTo(g.point(a + 1, 315));
        head.closeSubpath();
        canvas.fillPath(head, lineColor);
    };
    if (settings.showAscDesc && result.ASC)
        axis(result.ASC->longitude);
    if (settings.showMcIc && result.MC)
        axis(result.MC->longitude);
    canvas.restore();
}

} // namespace orvelle
