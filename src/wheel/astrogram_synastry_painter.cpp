#include "wheel/astrogram_synastry_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/outer_cusps_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace orvelle {

namespace {

CuspCollection cuspsOf(const CalculationResult& result)
{
    CuspCollection cusps;
    cusps.houses = result.houses;
    cusps.ASC = result.ASC;
    cusps.MC = result.MC;
    return cusps;
}

// The second wheel's disc is the first one moved by `shift` drawing units. When the device is a
// raster image not turned, and the move is a whole number of pixels, its pixels are the first
// disc's; on a fresh transparent image they are copied instead of drawn again.
bool copyDisc(QPainter& canvas, const QPointF& centre, double radius, const QPointF& shift)
{
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto& image = *static_cast<QImage*>(device);
    const QTransform t = canvas.deviceTransform();
    if (t.type() > QTransform::TxScale || image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QPointF moved = t.map(centre + shift) - t.map(centre);
    const QPoint whole = moved.toPoint();
    if (std::abs(moved.x() - whole.x()) > 1e-9 || std::abs(moved.y() - whole.y()) > 1e-9)
        return false;
    const QRect from = t.mapRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius))
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
    const QRect to = from.translated(whole);
    if (!image.rect().contains(from) || !image.rect().contains(to) || from.intersects(to))
        return false;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(bits + (to.top() + y) * stride + qsizetype(to.left()) * 4,
                    bits + (from.top() + y) * stride + qsizetype(from.left()) * 4, size_t(from.width()) * 4);
    return true;
}

} // namespace

AstrogramSynastryPainter::AstrogramSynastryPainter(CalculationResult result, CalculationResult outerResult,
                                                   QList<PlanetInfoPtr> outerPlanets, Options options)
    : AstrogramSynastryPainter(WithoutLayers{}, std::move(result), std::move(outerResult), std::move(outerPlanets),
                               std::move(options))
{
    if (mode == SynastryPaintMode::separated)
        buildSeparatedLayers();
    else
        buildSingleWheelLayers();
}

AstrogramSynastryPainter::AstrogramSynastryPainter(WithoutLayers, CalculationResult result,
                                                   CalculationResult outerResult, QList<PlanetInfoPtr> outerPlanets,
                                                   Options options)
    : AstrogramPainter(std::move(options.repaint), std::move(options.settings), std::move(options.theme)),
      innerName(std::move(options.innerName)),
      outerName(std::move(options.outerName)),
      mode(options.mode),
      chartStartPoint(App::settings().chartStartPoint),
      m_result(std::move(result)),
      m_outerResult(std::move(outerResult)),
      m_outerPlanets(std::move(outerPlanets))
{
    outlineColor = themeData.colorScheme.outline;
    textColor = themeData.textColor.value_or(Qt::black);
}

double AstrogramSynastryPainter::ascPosition() const
{
    return AstrogramRadixPainter::ascPositionOf(chartStartPoint, m_result);
}

double AstrogramSynastryPainter::outerAscPosition() const
{
    return AstrogramRadixPainter::ascPositionOf(chartStartPoint, m_outerResult);
}

double AstrogramSynastryPainter::layerAscPosition(int index) const
{
    if (mode == SynastryPaintMode::separated)
        return index % 2 == 1 ? outerAscPosition() : ascPosition();
    return mode == SynastryPaintMode::outerInner ? outerAscPosition() : ascPosition();
}

QPointF AstrogramSynastryPainter::layerCenterOffset(int index) const
{
    if (mode != SynastryPaintMode::separated)
        return {};
    return QPointF(index % 2 == 1 ? sideShift : -sideShift, 0);
}

QRectF AstrogramSynastryPainter::backgroundBounds() const
{
    if (mode != SynastryPaintMode::separated) {
        const QPointF c(width() / 2, height() / 2);
        return QRectF(c.x() - 347, c.y() - 347, 694, 694);
    }
    // Both discs and the names above them.
    return QRectF(width() / 2 - sideShift - 302, 0, 2 * (sideShift + 302), height() / 2 + 302);
}

void AstrogramSynastryPainter::buildSeparatedLayers()
{
    const Settings& s = App::settings();
    const ThemeData& theme = themeData;
    const AstrogramPainterSettings& selection = *settings;
    const CalculationResult* charts[2] = {&m_result, &m_outerResult};
    const double rotations[2] = {ascPosition(), outerAscPosition()};
    auto pair = [&](const std::function<LayerPtr(const CalculationResult&, double, int)>& make) {
        for (int k = 0; k < 2; ++k)
            layers.append(make(*charts[k], rotations[k], k));
    };

    if (s.showFixedStars)
        pair([&](const CalculationResult& r, double asc, int) {
            return std::make_shared<FixedStarsLayer>(r, theme, asc);
        });
    if (s.showElementColors)
        pair([&](const CalculationResult& r, double asc, int) {
            return std::make_shared<ElementColorsLayer>(r, theme, asc);
        });
    pair([&](const CalculationResult& r, double asc, int) {
        ZodiacsLayer::Options zodiacs;
        zodiacs.showPolarities = s.showPolarities;
        zodiacs.showElementColors = s.showElementColors;
        zodiacs.showLords = s.showZodiacLords;
        return std::make_shared<ZodiacsLayer>(std::nullopt, r, theme, asc, zodiacs);
    });
    pair([&](const CalculationResult& r, double asc, int) {
        return std::make_shared<UnitsLayer>(ColorExtension::darken(theme.colorScheme.outlineVariant, 50), r, theme,
                                            asc);
    });
    if (s.showHouses)
        pair([&](const CalculationResult& r, double asc, int) {
            return std::make_shared<CuspsLayer>(r, s.showHousePositions, s.showRuledHouses, theme, asc);
        });
    pair([&](const CalculationResult& r, double asc, int) {
        return std::make_shared<AxesLayer>(r, s.showHousePositions, theme, asc);
    });
    pair([&](const CalculationResult& r, double asc, int) {
        return std::make_shared<AspectsLayer>(selection.highlightedPlanets, r, selection.selectedPlanet, theme, asc,
                                              selection.allowedPlanets);
    });
    pair([&](const CalculationResult& r, double asc, int k) {
        PlanetsLayer::Options planets;
        planets.highlightedPlanets = selection.highlightedPlanets;
        planets.selectedPlanet = selection.selectedPlanet;
        planets.settings = settings;
        planets.width = width();
        planets.height = height();
        planets.centerOffset = QPointF(k == 0 ? -sideShift : sideShift, 0);
        return std::make_shared<PlanetsLayer>(r, s.showPlanetPositions, theme, selection.allowedPlanets, asc,
                                              planets);
    });
}

void AstrogramSynastryPainter::buildSingleWheelLayers()
{
    const Settings& s = App::settings();
    const ThemeData& theme = themeData;
    const AstrogramPainterSettings& selection = *settings;
    const bool outerFirst = mode == SynastryPaintMode::outerInner;
    const CalculationResult& base = outerFirst ? m_outerResult : m_result;
    const CalculationResult& other = outerFirst ? m_result : m_outerResult;
    const double asc = outerFirst ? outerAscPosition() : ascPosition();

    if (s.showElementColors)
        layers.append(std::make_shared<ElementColorsLayer>(base, theme, asc));
    ZodiacsLayer::Options zodiacs;
    zodiacs.fontSize = 20;
    zodiacs.offset = 22.5;
    zodiacs.lordsOffset = 22;
    zodiacs.showPolarities = false;
    zodiacs.showElementColors = false;
    zodiacs.showLords = s.showZodiacLords;
    layers.append(std::make_shared<ZodiacsLayer>(std::nullopt, base, theme, asc, zodiacs));
    UnitsLayer::Options units;
    units.type = UnitType::DOUBLE;
    units.thickness = 90;
    layers.append(std::make_shared<UnitsLayer>(ColorExtension::darken(theme.colorScheme.outlineVariant, 30), base,
                                               theme, asc, units));
    if (s.showHouses)
        layers.append(std::make_shared<OuterCuspsLayer>(cuspsOf(other), base, s.showHousePositions, theme, asc));
    layers.append(std::make_shared<OuterPlanetsLayer>(m_outerPlanets, base, s.showPlanetPositions, theme, height(),
                                                      asc, width(), selection.allowedPlanets));
    if (s.showHouses)
        layers.append(std::make_shared<CuspsLayer>(base, s.showHousePositions, s.showRuledHouses, theme, asc));
    layers.append(std::make_shared<AxesLayer>(base, s.showHousePositions, theme, asc));
    layers.append(std::make_shared<AspectsLayer>(selection.highlightedPlanets, base, selection.selectedPlanet, theme,
                                                 asc, selection.allowedPlanets));
    PlanetsLayer::Options planets;
    planets.highlightedPlanets = selection.highlightedPlanets;
    planets.selectedPlanet = selection.selectedPlanet;
    planets.settings = settings;
    planets.width = width();
    planets.height = height();
    layers.append(
        std::make_shared<PlanetsLayer>(base, s.showPlanetPositions, theme, selection.allowedPlanets, asc, planets));
}

void AstrogramSynastryPainter::paint(QPainter& canvas, const QSizeF&)
{
    const double w = width(), h = height();
    const ColorScheme& scheme = themeData.colorScheme;
    const QPen stroke(outlineColor, 0.5);

    if (mode != SynastryPaintMode::separated) {
        const double asc = layerAscPosition(0);
        auto background = [&](QPainter& c) {
            const QPointF centre(w / 2, h / 2);
            c.save();
            if (drawBackground) {
                c.setPen(Qt::NoPen);
                c.setBrush(scheme.tertiaryContainer);
                c.drawEllipse(centre, 345.0, 345.0);
            }
            c.setPen(stroke);
            c.setBrush(Qt::NoBrush);
            c.drawEllipse(centre, 240.0, 240.0);
            c.restore();
        };
        paintLayersWithCache(
            canvas, [this, asc, w, h](QPainter& c, Layer& layer, int) { layer.paintWithOpacity(c, w, h, asc); },
            background, drawBackground ? 1 : 0);
        return;
    }

    auto background = [&](QPainter& c) {
        TextOptions name;
        name.fontSize = 30;
        name.fontWeight = 600;
        const QColor nameColor = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
        c.save();
        for (int k = 0; k < 2; ++k) {
            const double x = w / 2 + (k == 0 ? -sideShift : sideShift);
            const QString& text = k == 0 ? innerName : outerName;
            if (!text.isEmpty())
                CanvasExtension::drawText(c, text, QPointF(x, h / 2 - 480), nameColor, name);
            // The names stand far above the discs, so the first disc's pixels are its own.
            if (k == 1 && backgroundOnClearImage()
                && copyDisc(c, QPointF(w / 2 - sideShift, h / 2), 300, QPointF(2 * sideShift, 0)))
                continue;
            if (drawBackground) {
                c.setPen(Qt::NoPen);
                c.setBrush(scheme.tertiaryContainer);
                c.drawEllipse(QPointF(x, h / 2), 300.0, 300.0);
            }
            c.setPen(stroke);
            c.setBrush(Qt::NoBrush);
            c.drawEllipse(QPointF(x, h / 2), 240.0, 240.0);
        }
        c.restore();
    };
    paintLayersWithCache(
        canvas,
        [this, w, h](QPainter& c, Layer& layer, int index) {
            layer.paintWithOpacity(c, w, h, layerAscPosition(index), layerCenterOffset(index));
        },
        background, drawBackground ? 1 : 0);
}

} // namespace orvelle
