/*
 * Draws the lines between aspected points with their glyphs and direction marks, and the names of
 * fixed stars close to shown planets. Both layers filter by planet in the constructor, from the
 * settings of that moment, so paint does not pick up a later change of the shown planets. For
 * aspects, updateSelection stores the highlighting, isShown applies it at paint time and
 * selectionState condenses it for comparison. For stars, the constructor fixes the plotted
 * positions and the extent, and paint turns the positions into lines and rotated names.
 */
#include "wheel/layers/aspects_layer.h"

#include "core/app.h"
#include "wheel/label_spreading.h"
#include "core/settings/settings.h"
#include "wheel/canvas_extension.h"
#include "wheel/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace orvelle {

namespace {
const QString ascGlyph = QStringLiteral("n");

// The laid-out glyphs and marks of aspect lines, per thread (painting runs on pool threads) by
// font and text: every aspect layer of every wheel draws the same few dozen.
const QStaticText& preparedLabel(const QFont& font, const QString& text)
{
    // The key holds the font because the layout depends on it; drawLabel sets the same font on the
    // canvas, since QStaticText lays itself out again for a different one. Plain text format keeps
    // Qt from testing the label for markup.
    return CanvasExtension::perThreadCached<std::pair<QFont, QString>, QStaticText>({font, text}, 1024, [&] {
        QStaticText prepared(text);
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(QTransform(), font);
        return prepared;
    });
}
const QString mcGlyph = QStringLiteral("o");

// A line with round caps. The raster engine draws flat-capped lines on a fast path and round
// caps through its general path filler, many times slower; so the caps are half-discs of
// their own, each covering only what lies beyond its end.
void drawRoundCappedLine(QPainter& canvas, const QPointF& from, const QPointF& to, const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    canvas.setPen(pen);
    canvas.drawLine(from, to);
    const QPointF d = to - from;
    // Below two pixels a round end looks like the flat one.
    if (d.isNull() || width < 2)
        return;
    // The y difference is negated because screen y grows downwards while Qt's pie angles run
    // counterclockwise, in sixteenths of a degree. A line to the right has angle 0: the cap at its
    // end starts at -90 degrees and sweeps 180 through the right side, and the cap at its start
    // begins at +90 and covers the left.
    const double angle = std::atan2(-d.y(), d.x()) * 180.0 / M_PI;
    const double r = width / 2;
    // Without a pen the half-discs get no outline, which would widen them and, in a translucent
    // colour, darken their rims over the line. The painter is left without a pen, so whatever
    // draws next has to set its own, as drawLabel does.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawPie(QRectF(to.x() - r, to.y() - r, 2 * r, 2 * r), int(std::lround((angle - 90) * 16)), 180 * 16);
    canvas.drawPie(QRectF(from.x() - r, from.y() - r, 2 * r, 2 * r), int(std::lround((angle + 90) * 16)), 180 * 16);
    canvas.setBrush(Qt::NoBrush);
}
} // namespace

// Shows the aspect's strength by width and alpha in the solid design and by the dash pattern in
// the dashed one. The returned colour includes the alpha set here, so the labels of a weak solid
// line fade along with it.
QColor drawAspectLine(QPainter& canvas, const AspectInfo& aspect, const QPointF& from, const QPointF& to)
{
    const Settings& settings = App::settings();
    QColor color = settings.colors.aspects.value(aspect.aspectType);
    if (settings.aspectLineDesign != AspectLineDesign::DASHED) {
        // Strength 0.8 gives alpha 204 and width 3.2. The floors keep weak aspects visible:
        // strength 0.2 would give 51 and 0.8, and gets 128 and 1.
        const int alpha = aspect.withinOneDegree ? 255 : int(std::max(128.0, aspect.strength * 255));
        const double lineWidth = aspect.withinOneDegree ? 5 : std::max(1.0, aspect.strength * 4);
        color.setAlpha(alpha);
        drawRoundCappedLine(canvas, from, to, color, lineWidth);
    } else if (aspect.withinOneDegree) {
        QPen pen(color, 1);
        pen.setCapStyle(Qt::FlatCap);
        canvas.setPen(pen);
        canvas.drawLine(from, to);
    } else {
        QPen pen(color, 1);
        pen.setCapStyle(Qt::FlatCap);
        // The pattern gets finer as the aspect gets stronger: strength 0.2 gives lengths of 7.2
        // and 8, strength 0.8 gives 1.8 and 2.
        const double rest = 1 - aspect.strength;
        CanvasExtension::drawDashedLine(canvas, from, to, {rest * 9, rest * 10}, pen);
    }
    return color;
}

// Any direction other than approaching or exact gets the minus sign.
QString aspectDirectionMark(const AspectInfo& aspect)
{
    return aspect.direction == AspectDirection::APPROACHING ? QStringLiteral("+")
           : aspect.direction == AspectDirection::EXACT     ? QStringLiteral("=")
                                                            : QStringLiteral("-");
}

AspectsLayer::AspectsLayer(std::optional<QList<Planet>> highlightedPlanets, CalculationResult result,
                           std::optional<Planet> selectedPlanet, std::optional<ThemeData> theme, double ascPosition,
                           std::optional<QList<Planet>> allowedPlanets)
    : Layer(std::move(result), std::move(theme), ascPosition)
{
    const Settings& settings = App::settings();
    // Reads the member through this, because the parameter of the same name has already been moved
    // from.
    for (const PlanetInfoPtr& planet : this->result.planets) {
        if (allowedPlanets && !allowedPlanets->contains(planet->planet))
            continue;
        if (settings.isPlanetShown(planet->glyph))
            visibleGlyphs.append(planet->glyph);
    }
    // Goes through the same method as later changes of selection, so an empty highlight list means
    // the same at construction as afterwards.
    updateSelection(highlightedPlanets, selectedPlanet);
    m_glyphFont = CanvasExtension::textFont(Fonts::glyphFamily(), 10, 400);
    m_markFont = CanvasExtension::textFont(Fonts::textFamily(), 10, 600);
}

// Centres the text on the point by its laid-out size. The shadows go first so that the text covers
// them.
void AspectsLayer::drawLabel(QPainter& canvas, const QString& text, bool glyph, const QPointF& centre,
                             const QColor& color)
{
    const QFont& font = glyph ? m_glyphFont : m_markFont;
    const QStaticText& label = preparedLabel(font, text);
    const QSizeF size = label.size();
    const QPointF topLeft = centre - QPointF(size.width() / 2, size.height() / 2);
    canvas.setFont(font);
    for (const TextShadow& shadow : labelShadow()) {
        canvas.setPen(shadow.color);
        canvas.drawStaticText(topLeft + shadow.offset, label);
    }
    canvas.setPen(color);
    canvas.drawStaticText(topLeft, label);
}

void AspectsLayer::updateSelection(const std::optional<QList<Planet>>& highlightedPlanets,
                                   const std::optional<Planet>& selectedPlanet)
{
    this->selectedPlanet = selectedPlanet;
    // An empty list counts as no highlighting; kept as an empty set, it would make isShown reject
    // every aspect. The selected planet is stored either way, but isShown looks at it only while
    // there is highlighting.
    if (!highlightedPlanets || highlightedPlanets->isEmpty()) {
        highlightedGlyphs.reset();
        return;
    }
    QStringList glyphs;
    for (Planet planet : *highlightedPlanets)
        glyphs.append(planet.value());
    highlightedGlyphs = glyphs;
}

// An aspect has to pass each test in turn: its type, the two axis settings, both end points, then
// the highlighting. The settings are read on each call, unlike visibleGlyphs, which the
// constructor filled.
bool AspectsLayer::isShown(const AspectInfo& aspect) const
{
    const Settings& settings = App::settings();
    if (!settings.isAspectShown(aspect.aspectType.value()))
        return false;
    const QString& a = aspect.object1->glyph;
    const QString& b = aspect.object2->glyph;
    if (!settings.showAscDesc && (a == ascGlyph || b == ascGlyph))
        return false;
    if (!settings.showMcIc && (a == mcGlyph || b == mcGlyph))
        return false;
    // The two axis glyphs are not taken from the planet list, so they pass here and depend on
    // their own settings above.
    auto visible = [&](const QString& glyph) {
        return glyph == ascGlyph || glyph == mcGlyph || visibleGlyphs.contains(glyph);
    };
    if (!visible(a) || !visible(b))
        return false;
    if (highlightedGlyphs) {
        // With A, B and C highlighted and A selected, the aspect A-B is shown, B-C is dropped for
        // lacking A, and A-D is dropped because D is not highlighted. With nothing selected, B-C
        // is shown too.
        if (selectedPlanet) {
            const QString selected = selectedPlanet->value();
            if (a != selected && b != selected)
                return false;
        }
        if (!highlightedGlyphs->contains(a) || !highlightedGlyphs->contains(b))
            return false;
    }
    return true;
}

SelectionState AspectsLayer::selectionState() const
{
    SelectionState state;
    state.selected = selectedPlanet ? selectedPlanet->index() : -1;
    if (highlightedGlyphs) {
        // The planets' glyphs are the letters "A".."L"; any other text gets a bit of its own beyond them.
        quint64 bits = 0;
        for (const QString& glyph : *highlightedGlyphs) {
            // "C" gives 2 and so sets bit 2. An empty or longer text gives -1 and lands on bit 63,
            // which keeps the shift within the 64 bits.
            const int n = glyph.size() == 1 ? glyph.front().unicode() - 'A' : -1;
            bits |= quint64(1) << (n >= 0 && n < 63 ? n : 63);
        }
        state.highlighted = bits;
    }
    return state;
}

void AspectsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                         double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);

    canvas.save();
    for (const AspectInfoPtr& aspectPtr : result.aspects) {
        const AspectInfo& aspect = *aspectPtr;
        if (!isShown(aspect))
            continue;
        // The cast tells planets from other points at run time: a planet's end lies at radius 240,
        // any other at 190.
        auto end = [&](const AstroObject& point) {
            return g.point(point.longitude, dynamic_cast<const PlanetInfo*>(&point) ? 240 : 190);
        };
        const QPointF from = end(*aspect.object1), to = end(*aspect.object2);
        const QColor color = drawAspectLine(canvas, aspect, from, to);

        const QPointF middle = (from + to) / 2;
        drawLabel(canvas, aspect.aspectType.value(), true, middle, color);
        // The direction mark is centred 10 units below the aspect glyph, which sits on the middle
        // of the line.
        drawLabel(canvas, aspectDirectionMark(aspect), false, middle + QPointF(0, 10), color);
    }
    canvas.restore();
}

FixedStarsLayer::FixedStarsLayer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
                                 Options options)
    : Layer(std::move(result), std::move(theme), ascPosition),
      distance(options.distance),
      offset(options.offset),
      position(options.position)
{
    const Settings& settings = App::settings();
    color = options.color.value_or(settings.colors.fixedStars);
    const QList<PlanetInfoPtr> planets = options.planets.value_or(this->result.planets);
    QList<double> shown;
    for (const PlanetInfoPtr& planet : planets) {
        if (options.visiblePlanets && !options.visiblePlanets->contains(planet->planet))
            continue;
        if (settings.isPlanetShown(planet->glyph))
            shown.append(planet->longitude);
    }
    for (const FixedStarObjectPtr& star : options.fixedStars.value_or(this->result.fixedStars)) {
        // One shown planet within a degree is enough. Stopping there keeps a star near two planets
        // from being listed twice and then being spread apart from itself.
        for (double l : shown) {
            if (NumExtension::degDiff(star->longitude, l) <= 1.0) {
                fixedStarsConj.append(star);
                break;
            }
        }
    }
    std::stable_sort(fixedStarsConj.begin(), fixedStarsConj.end(),
                     [](const auto& a, const auto& b) { return a->longitude < b->longitude; });
    // Spread from the longitudes: the shared records hold whatever an earlier build left, and a
    // lone star is not rewritten by the spreading.
    for (const FixedStarObjectPtr& star : fixedStarsConj)
        star->plotPosition = star->longitude;
    // Stars at 100 and 101 degrees go to 99 and 102 with the gap of 3, and to 97.5 and 103.5 with
    // the gap of 6; their mean stays at 100.5.
    Utils::preventOverlapping(fixedStarsConj, position == ChartPosition::OUTSIDE ? 3 : 6);
    const QFontMetricsF metrics(CanvasExtension::textFont(Fonts::textFamily(), 14, 400));
    double longest = 0;
    for (const FixedStarObjectPtr& star : fixedStarsConj) {
        // The layer keeps its own copy, since another layer built from the same records may
        // overwrite plotPosition. The entries match fixedStarsConj by index, so that list must
        // keep its order from here on.
        m_plot.push_back(star->plotPosition);
        longest = std::max(longest, metrics.horizontalAdvance(star->name));
    }
    // Outside the ring this is the radius where names start plus the longest name, with the text
    // height and 4 units as margin. With distance 20, offset 0, a longest name of 60 and a height
    // of 17 it comes to 406.
    m_radius = fixedStarsConj.isEmpty() ? 0
               : position == ChartPosition::OUTSIDE ? 305 + distance + offset + longest + metrics.height() + 4
                                                    : 312 + offset;
    // Outside the ring the names reach past the drawing space near the axes; the box that
    // holds each one lets the view fit them in, a few units beyond the ink so that a fitted
    // name ends short of the view's edge.
    if (position == ChartPosition::OUTSIDE && !fixedStarsConj.isEmpty()) {
        constexpr double kRoom = 6;
        // The centre is at the origin because a layer's area is given relative to its centre.
        const WheelGeometry g{QPointF(0, 0), ascPosition};
        const double h = metrics.height() / 2 + 1;
        QRectF area(-312 - offset, -312 - offset, 2 * (312 + offset), 2 * (312 + offset));
        for (qsizetype i = 0; i < fixedStarsConj.size(); ++i) {
            const double s = m_plot[size_t(i)];
            // This has to stay equal to the outside anchor radius in paint, or the boxes would no
            // longer cover the names.
            const double from = 305 + distance + offset,
                         to = from + metrics.horizontalAdvance(fixedStarsConj[i]->name) + kRoom;
            // With the centre at the origin, the point at radius 1 a quarter turn on is a unit
            // vector across the name; scaled by h, it reaches from the name's middle line to its
            // long edges. The corners join the area as tiny rectangles because QRectF leaves a
            // null rectangle out of a union.
            const QPointF across = g.point(s + 90, 1) * h;
            for (double r : {from, to})
                for (double side : {-1.0, 1.0})
                    area |= QRectF(g.point(s, r) + across * side, QSizeF(0.01, 0.01));
        }
        m_area = area;
    }
}

void FixedStarsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                            double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const bool outside = position == ChartPosition::OUTSIDE;
    const QFont font = CanvasExtension::textFont(Fonts::textFamily(), 14, 400);

    canvas.save();
    canvas.setPen(QPen(color, 0.5));
    for (qsizetype i = 0; i < fixedStarsConj.size(); ++i) {
        const FixedStarObject& star = *fixedStarsConj[i];
        // The line starts at the star's true longitude and ends at the spread one, so a name that
        // was moved aside still points to its real place.
        const double l = star.longitude, s = m_plot[size_t(i)];
        QPointF from, to, anchor;
        if (outside) {
            // The name is anchored 5 units beyond the line's end, outwards here and inwards in the
            // other branch, so the two do not touch.
            from = g.point(l, 310 + offset);
            to = g.point(s, 300 + distance + offset);
            anchor = g.point(s, 305 + distance + offset);
        } else {
            from = g.point(l, 290 - offset);
            to = g.point(s, 300 - distance - offset);
            anchor = g.point(s, 295 - distance - offset);
        }
        canvas.drawLine(from, to);

        const LaidOutText label(star.name, font, color);
        // Zero when the star is plotted at ascPosition, where the name lies level. With
        // ascPosition 0, a star at 150 gives 210, which counts as the right half and is turned by
        // 180 to 390, a tilt of 30 degrees instead of an inverted name.
        const double m = NumExtension::normalize(ascPosition - s);
        const bool rightHalf = m > 90 && m < 270;
        const double angle = rightHalf ? m + 180 : m;
        // Away from the centre outside the ring, towards it inside; never upside down.
        const bool startsAtAnchor = rightHalf == outside;
        // The half turn on the right swaps the end of the name that faces the centre, so the
        // alignment swaps with it. Outside the ring, names on the right half start at the anchor
        // and those on the left end there; inside it is the reverse.
        CanvasExtension::drawRotatedText(canvas, startsAtAnchor ? Alignment::centerRight : Alignment::centerLeft,
                                         anchor, label, angle);
    }
    canvas.restore();
}

} // namespace orvelle
