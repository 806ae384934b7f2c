/*
 * Builds and paints a wheel for two charts, either one wheel with the second set of planets on a
 * ring around it or two wheels side by side. The constructor stores the charts, then fills the
 * layer list for the chosen mode; paint() draws the discs and hands the layers to the cached
 * painting of the base. In the separated mode the list alternates between the charts, and
 * rotation, centre and the split of the drawing work are all derived from whether a layer's
 * position is even or odd. Recording may draw the two wheels in parallel when their pixels can be
 * kept apart.
 */
#include "wheel/astrogram_synastry_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/ground_disc.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/outer_cusps_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"
#include "wheel/wheel_renderer.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace orvelle {

namespace {

// Takes just the houses and the two axis points, which is what the outer cusp ring needs from the
// chart that is not the base.
CuspCollection cuspsOf(const CalculationResult& result)
{
    CuspCollection cusps;
    cusps.houses = result.houses;
    cusps.ASC = result.ASC;
    cusps.MC = result.MC;
    return cusps;
}

// The second wheel's disc is the first one moved by `shift` drawing units. When the move is a
// whole number of device pixels, its pixels are the first disc's block, copied.
bool copyDisc(QPainter& canvas, const QRect& first, const QPointF& centre, const QPointF& shift)
{
    // Mapping two points and subtracting cancels the translation, leaving the shift in device
    // pixels. At a scale of 0.5 a shift of 760 becomes 380 and can be copied; at 0.33 it becomes
    // 250.8, whose anti-aliased edge would differ from the first disc's, so the caller has to
    // paint the disc. The tolerance only absorbs floating-point rounding.
    const QTransform t = canvas.deviceTransform();
    const QPointF moved = t.map(centre + shift) - t.map(centre);
    const QPoint whole = moved.toPoint();
    if (std::abs(moved.x() - whole.x()) > 1e-9 || std::abs(moved.y() - whole.y()) > 1e-9)
        return false;
    // The cast requires the canvas to be painting on a QImage. The caller comes here only when
    // groundBlock has returned a block for both discs.
    auto& image = *static_cast<QImage*>(canvas.device());
    const QRect to = first.translated(whole);
    // Source and target lie in the same image, so they must not overlap, and a target partly
    // outside the image cannot be copied whole.
    if (!image.rect().contains(to) || first.intersects(to))
        return false;
    GroundDisc::copy(image, first, image, to.topLeft());
    return true;
}

} // namespace

// The delegated constructor has set mode, charts, settings and colours by the time the layers are
// built from them.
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

// Leaves the layer list empty for the caller to fill. The start point is read from the settings
// once, here, so a later change of the setting does not turn this painter's wheel.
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
    // A theme without a text colour falls back to black.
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

// Must agree with the order in which the layers were appended: buildSeparatedLayers puts the first
// chart at 0, 2, 4 and the second at 1, 3, 5. In the single-wheel modes the index has no effect.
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

// The single wheel's disc has a radius of 345, and 347 leaves two units around it for the outline.
// In the separated mode, with a size of 1600 by 1000, the result spans x from 118 to 1482 and y
// from 0 to 802, which takes in the names centred at 420 and 1180.
QRectF AstrogramSynastryPainter::backgroundBounds() const
{
    if (mode != SynastryPaintMode::separated) {
        const QPointF c(width() / 2, height() / 2);
        return QRectF(c.x() - 347, c.y() - 347, 694, 694);
    }
    // Both discs and the names above them.
    return QRectF(width() / 2 - sideShift - 302, 0, 2 * (sideShift + 302), height() / 2 + 302);
}

// Works out whether the two wheels can be drawn apart and still give the same pixels as drawing
// the layers in order. It returns nothing whenever that cannot be shown, and recordLayers then
// draws them one after another.
std::optional<AstrogramSynastryPainter::Parting> AstrogramSynastryPainter::partingOf(const QImage& image,
                                                                                   const QTransform& device,
                                                                                   int first, int last) const
{
    // Only translation and scaling pass. Under those an upright rectangle stays upright, so the
    // columns worked out below describe a layer's true reach.
    if (mode != SynastryPaintMode::separated || device.type() > QTransform::TxScale)
        return std::nullopt;
    Parting parting;
    std::vector<std::pair<int, int>> columns; // the image columns each layer may touch, anti-aliasing included
    int firstEnd = INT_MIN, secondStart = INT_MAX;
    for (int k = first; k <= last; ++k) {
        // A layer that cannot tell where it draws might touch any column, so the split is given
        // up.
        const std::optional<QRectF> area = layers[k]->drawnArea();
        if (!area)
            return std::nullopt;
        // Still listed with its wheel, so it does get drawn, but it moves neither limit.
        if (area->isEmpty()) {
            columns.emplace_back(0, 0);
            (k % 2 == 0 ? parting.first : parting.second).append(k);
            continue;
        }
        // The drawn area is relative to the wheel's centre, so it is moved to that centre before
        // being mapped to pixels. Rounding outwards and adding two pixels on each side covers
        // anti-aliased edges.
        const QRect r = device.mapRect(area->translated(QPointF(width() / 2, height() / 2) + layerCenterOffset(k)))
                            .toAlignedRect()
                            .adjusted(-2, -2, 2, 2);
        // The end is exclusive, while QRect::right() is the last column inside: a rectangle
        // starting at 10 and 5 wide has right() 14 and gives the range 10 to 15.
        const int from = r.left(), to = r.right() + 1;
        columns.emplace_back(from, to);
        if (k % 2 == 0) {
            firstEnd = std::max(firstEnd, to);
            parting.first.append(k);
        } else {
            secondStart = std::min(secondStart, from);
            parting.secondReach |= r;
            parting.second.append(k);
        }
    }
    if (parting.first.isEmpty() || parting.second.isEmpty())
        return std::nullopt;
    // The first wheel's reach may end outside the image, so it is clamped before serving as the
    // border. If all its layers were empty, firstEnd is still INT_MIN and becomes 0, which is
    // refused below.
    parting.column = std::clamp(firstEnd, 0, int(image.width()));
    if (parting.column == 0 || parting.column == image.width())
        return std::nullopt; // one side holds everything
    // Where the wheels' layers overlap, every drawing of the first wheel must come before every
    // one of the second, shapes first and labels after them, as in drawing them all at once.
    bool secondBegun = false;
    // Replays the drawing order for the layers touching the shared columns, from secondStart up to
    // firstEnd. If layers 0, 1 and 2 all reach in, layer 2 of the first wheel would come after
    // layer 1 of the second, and the split is refused. With only 0 and 1 it holds, unless layer 0
    // has labels: those are drawn after the shapes of layer 1.
    for (const bool labels : {false, true})
        for (int k = first; k <= last; ++k) {
            const auto [from, to] = columns[size_t(k - first)];
            if (from >= firstEnd || to <= secondStart || (labels && !layers[k]->hasLabels()))
                continue;
            if (k % 2 == 0 && secondBegun)
                return std::nullopt;
            if (k % 2 == 1) {
                secondBegun = true;
                // Each layer is noted once, in the shapes pass, because drawing it later brings
                // its labels along.
                if (!labels)
                    parting.overlapping.append(k);
            }
        }
    return parting;
}

void AstrogramSynastryPainter::recordLayers(QImage& image, const QTransform& device, const QPainter& like, int first,
                                            int last, const PaintLayer& paintLayer)
{
    // The two wheels are drawn at once, which halves the wait for a first paint: the first onto
    // the image, the second on an idle pool thread onto a copy of it, whose columns right of the
    // first wheel's reach are then copied back. Where the second wheel's layers reach left of that
    // (the zodiac's outer marks), they are drawn onto the image too, after the first wheel's. Both
    // draw with the image's own size and transform, so every pixel is what drawing all at once gives.
    const std::optional<Parting> parting = partingOf(image, device, first, last);
    if (!parting) {
        AstrogramPainter::recordLayers(image, device, like, first, last, paintLayer);
        return;
    }
    const QPainter::RenderHints hints = like.renderHints();
    // Opens a painter of its own on each call, so the two threads never share one; hints and
    // transform have to be set again because a new painter starts with defaults.
    auto draw = [&](QImage& target, const QList<int>& indices) {
        if (indices.isEmpty())
            return;
        QPainter p(&target);
        p.setRenderHints(hints);
        p.setTransform(device);
        drawLayers(p, indices, paintLayer);
    };
    // What the second wheel may change right of the parting column.
    const QRect block = parting->secondReach & QRect(parting->column, 0, image.width() - parting->column, image.height());
    // Fetched once before the work is split, because the non-const bits() may detach the image.
    // Both sides then work on the same settled buffer.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QSize size = image.size();
    const QImage::Format format = image.format();
    // Offsets count four bytes per pixel, so the image must have a 32-bit format. The strides are
    // passed separately, as the two images need not pad their rows alike. If the block is empty,
    // its bottom lies above its top and no row is copied.
    auto copyBlock = [&](const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride) {
        const qsizetype offset = qsizetype(block.left()) * 4;
        for (int y = block.top(); y <= block.bottom(); ++y)
            std::memcpy(to + y * toStride + offset, from + y * fromStride + offset, size_t(block.width()) * 4);
    };
    // The pixels start uninitialised. Drawing left of the block lands on meaningless values there,
    // which does no harm as those columns are not copied back.
    QImage second(size, format); // only the block is ever read
    // QImage is null when its memory could not be allocated; the plain sequential drawing needs no
    // second image.
    if (second.isNull()) {
        AstrogramPainter::recordLayers(image, device, like, first, last, paintLayer);
        return;
    }
    // The block is filled from the image first, so that the second wheel blends over what is
    // already there. Meanwhile the first wheel draws only left of the column, and the copies read
    // and write only from the column rightwards, so the two sides touch no common pixel.
    WheelRenderer::runRasterWorkBeside(
        [&] {
            copyBlock(bits, stride, second.bits(), second.bytesPerLine());
            draw(second, parting->second);
            copyBlock(second.constBits(), second.bytesPerLine(), bits, stride);
        },
        [&] { draw(image, parting->first); });
    // Must wait until both sides are done, as these layers belong on top of the first wheel. The
    // narrower image shares the same buffer and keeps the full stride, so painting is cut off at
    // the column. Without that cut, translucent pixels to its right would be blended a second
    // time.
    if (!parting->overlapping.isEmpty()) {
        QImage left(bits, parting->column, size.height(), stride, format);
        draw(left, parting->overlapping);
    }
}

// Each chart's planets come from its own result here; m_outerPlanets is used only by the
// single-wheel modes.
void AstrogramSynastryPainter::buildSeparatedLayers()
{
    const Settings& s = App::settings();
    const ThemeData& theme = themeData;
    const AstrogramPainterSettings& selection = *settings;
    const CalculationResult* charts[2] = {&m_result, &m_outerResult};
    const double rotations[2] = {ascPosition(), outerAscPosition()};
    // Appends one layer for each chart, the first chart's at the even position. Every layer of
    // this mode has to go through here: a single extra append would swap the rotation and centre
    // of all layers after it. Optional layers are therefore added or left out in pairs.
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
        // Equals what layerCenterOffset returns for the position this layer takes in the list; the
        // two have to change together.
        planets.centerOffset = QPointF(k == 0 ? -sideShift : sideShift, 0);
        return std::make_shared<PlanetsLayer>(r, s.showPlanetPositions, theme, selection.allowedPlanets, asc,
                                              planets);
    });
}

// Stacks one wheel around the base chart, which is the second chart in outerInner and the first
// otherwise. All layers share its rotation, so the other chart's cusps are placed in the base
// chart's zodiac.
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
    // Unlike base and other, m_outerPlanets does not swap with the mode: the ring shows the list
    // given to the constructor.
    layers.append(std::make_shared<OuterPlanetsLayer>(m_outerPlanets, base, s.showPlanetPositions, theme, height(),
                                                      asc, width(), selection.allowedPlanets));
    if (s.showHouses)
        layers.append(std::make_shared<CuspsLayer>(base, s.showHousePositions, s.showRuledHouses, theme, asc));
    layers.append(std::make_shared<AxesLayer>(base, s.showHousePositions, theme, asc));
    layers.append(std::make_shared<AspectsLayer>(selection.highlightedPlanets, base, selection.selectedPlanet, theme,
                                                 asc, selection.allowedPlanets));
    // Last in the list, so the base chart's planets are painted over the axes and aspect lines.
    PlanetsLayer::Options planets;
    planets.highlightedPlanets = selection.highlightedPlanets;
    planets.selectedPlanet = selection.selectedPlanet;
    planets.settings = settings;
    planets.width = width();
    planets.height = height();
    layers.append(
        std::make_shared<PlanetsLayer>(base, s.showPlanetPositions, theme, selection.allowedPlanets, asc, planets));
}

// Ignores the given size and draws in the fixed units of width() and height(). The lambdas below
// capture locals by reference, so they are valid only while this call runs.
void AstrogramSynastryPainter::paint(QPainter& canvas, const QSizeF&)
{
    const double w = width(), h = height();
    const ColorScheme& scheme = themeData.colorScheme;

    GroundDisc::Shape ground;
    ground.fill = scheme.tertiaryContainer;
    ground.line = outlineColor;
    ground.filled = drawBackground;
    if (mode != SynastryPaintMode::separated) {
        // Any index would do, since outside the separated mode all layers share one rotation.
        const double asc = layerAscPosition(0);
        auto background = [&](QPainter& c) {
            ground.centre = QPointF(w / 2, h / 2);
            ground.radius = 345;
            GroundDisc::paint(c, ground, groundBlock(c, ground.centre, ground.radius));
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
        // Themes may leave onSurfaceVariant unset, which shows as an invalid colour; the plain
        // surface text colour then takes its place.
        const QColor nameColor = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
        std::optional<QRect> firstBlock;
        c.save();
        for (int k = 0; k < 2; ++k) {
            const double x = w / 2 + (k == 0 ? -sideShift : sideShift);
            const QString& text = k == 0 ? innerName : outerName;
            // With a height of 1000 the names sit at y = 20, and an empty name draws nothing.
            if (!text.isEmpty())
                CanvasExtension::drawText(c, text, QPointF(x, h / 2 - 480), nameColor, name);
            const QPointF centre(x, h / 2);
            // On a fresh transparent image the names stand far above the discs, so each disc's
            // block holds its own pixels alone and may be copied.
            std::optional<QRect> block = groundBlock(c, centre, ground.radius);
            // Without a block the second disc is neither copied nor confined to one, but painted
            // over whatever is there.
            if (k == 1 && block && firstBlock && block->intersects(*firstBlock))
                block.reset(); // a view too small to tell the discs apart
            // The first disc is always painted, as it is the source of the copy. The second is
            // copied 760 units to the right if copyDisc succeeds, which skips the painting below;
            // on failure the loop carries on and paints it in place.
            if (k == 0)
                firstBlock = block;
            else if (block && firstBlock && copyDisc(c, *firstBlock, QPointF(w / 2 - sideShift, h / 2),
                                                     QPointF(2 * sideShift, 0)))
                continue;
            ground.centre = centre;
            GroundDisc::paint(c, ground, block);
        }
        c.restore();
    };
    // The index is the layer's position in the list, and its parity picks both the chart's
    // rotation and the wheel's centre.
    paintLayersWithCache(
        canvas,
        [this, w, h](QPainter& c, Layer& layer, int index) {
            layer.paintWithOpacity(c, w, h, layerAscPosition(index), layerCenterOffset(index));
        },
        background, drawBackground ? 1 : 0);
}

} // namespace orvelle
