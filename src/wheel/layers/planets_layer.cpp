/*
 * Shows a chart's planets inside the wheel and handles their selection. The constructor picks the
 * planets to show, spreads them, copies the places to m_plot and makes a touch box for each, with
 * a tap handler if selection is allowed. A tap leads to select(), which highlights the planet and
 * those it has aspects with and passes the choice to the shared settings, if there are any;
 * onTapOutside() clears it. Shapes and position labels are painted by separate methods, which both
 * index planets and m_plot in step.
 */
#include "wheel/layers/planets_layer.h"

#include "core/app.h"
#include "wheel/label_spreading.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle {

PlanetsLayer::PlanetsLayer(CalculationResult result, bool showPlanetPositions, std::optional<ThemeData> theme,
                           std::optional<QList<Planet>> allowedPlanets, double ascPosition, Options options)
    : LabelledLayer(std::move(result), std::move(theme), ascPosition),
      allowedPlanets(std::move(allowedPlanets)),
      highlightedPlanets(std::move(options.highlightedPlanets)),
      selectedPlanet(options.selectedPlanet),
      showPlanetPositions(showPlanetPositions),
      canSelect(options.canSelect),
      m_settings(std::move(options.settings))
{
    setTheme(themeData);
    const Settings& settings = App::settings();
    for (const PlanetInfoPtr& planet : this->result.planets) {
        // Here a planet missing from the list is dropped altogether, so it has neither glyph nor
        // touch box.
        if (this->allowedPlanets && !this->allowedPlanets->contains(planet->planet))
            continue;
        if (!settings.isPlanetShown(planet->glyph))
            continue;
        planets.append(planet);
    }
    std::stable_sort(planets.begin(), planets.end(),
                     [](const PlanetInfoPtr& a, const PlanetInfoPtr& b) { return a->longitude < b->longitude; });
    // Spread from the longitudes: the shared records hold whatever an earlier build left, and a
    // lone planet is not rewritten by the spreading.
    for (const PlanetInfoPtr& planet : planets)
        planet->plotPosition = planet->longitude;
    Utils::preventOverlapping(planets, gap);
    const WheelGeometry g{QPointF(options.width / 2 + options.centerOffset.x(),
                                  options.height / 2 + options.centerOffset.y()),
                          ascPosition};
    for (const PlanetInfoPtr& planet : planets) {
        // Our own copy of the place, since a later layer built on the same shared records may
        // rewrite plotPosition.
        m_plot.push_back(planet->plotPosition);
        const QPointF at = g.point(planet->plotPosition, 270);
        TouchableArea area;
        area.rect = QRectF(at.x() - 15, at.y() - 15, 30, 30);
        // The handler holds a bare pointer to this layer, so the layer must outlive the touch
        // areas and stay at the same address.
        if (canSelect)
            area.onTap = [this, planet] { select(planet); };
        area.item = planet;
        touchableAreas.append(area);
    }
}

void PlanetsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    textColor = textColorOr(QColor::fromRgba(0xFF909090));
    outlineColor = theme.colorScheme.outline;
}

// Collects the planet and the other end of each aspect it takes part in. Ends are compared by
// address, so `planet` must be the very record the aspects refer to; an equal copy would highlight
// only itself. If neither end matches, `other` stays null and the cast yields null, as it does for
// an end that is not a PlanetInfo. A planet reached by two aspects is listed twice, which does not
// matter to contains() or to the bit set in selectionState().
void PlanetsLayer::select(const PlanetInfoPtr& planet)
{
    QList<Planet> highlight{planet->planet};
    for (const AspectInfoPtr& aspect : result.aspects) {
        AstroObjectPtr other;
        if (aspect->object1.get() == planet.get())
            other = aspect->object2;
        else if (aspect->object2.get() == planet.get())
            other = aspect->object1;
        if (const auto* body = dynamic_cast<const PlanetInfo*>(other.get()))
            highlight.append(body->planet);
    }
    highlightedPlanets = highlight;
    if (m_settings) {
        m_settings->selectedPlanet = planet->planet;
        m_settings->highlightedPlanets = highlight;
    }
}

void PlanetsLayer::onTapOutside()
{
    // An unset canHighlight permits clearing; one that returns false keeps the selection as it is.
    if (canHighlight && !canHighlight())
        return;
    selectedPlanet.reset();
    // Resetting differs from storing an empty list: with no list all planets are drawn at full
    // strength, with an empty one they are dimmed.
    highlightedPlanets.reset();
    if (m_settings) {
        m_settings->selectedPlanet.reset();
        m_settings->highlightedPlanets.reset();
    }
}

// Packs the selection into values that are cheap to compare. Planets with indexes 0 and 3 give the
// bits 1 + 8 = 9, whatever their order or repetition. An index must stay below 64 for the shift to
// be valid. No selection gives -1, and without a highlight list the field keeps its default.
SelectionState PlanetsLayer::selectionState() const
{
    SelectionState state;
    state.selected = selectedPlanet ? selectedPlanet->index() : -1;
    if (highlightedPlanets) {
        quint64 bits = 0;
        for (Planet planet : *highlightedPlanets)
            bits |= quint64(1) << planet.index();
        state.highlighted = bits;
    }
    return state;
}

void PlanetsLayer::paintShapes(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                               double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const UIColors& colors = settings.colors;

    canvas.save();
    // Painted first so that ticks and glyphs lie over it. The shape is half a ring between radius
    // 40 and 300: for a planet at 10 it reaches from 10 to 190. A selected planet that is not
    // among those shown gets none.
    if (selectedPlanet && settings.showPlanetScope) {
        for (const PlanetInfoPtr& planet : planets) {
            if (planet->planet != *selectedPlanet)
                continue;
            const double l = planet->longitude;
            QPainterPath scope;
            scope.moveTo(g.point(l + 180, 40));
            scope.lineTo(g.point(l + 180, 300));
            g.arcTo(scope, l + 180, l, 300, true);
            scope.lineTo(g.point(l, 40));
            g.arcTo(scope, l, l + 180, 40, false);
            scope.closeSubpath();
            canvas.fillPath(scope, withAlpha(themeData.highlightColor, 25));
            break;
        }
    }

    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    TextOptions marks;
    marks.fontFamily = Fonts::glyphFamily();
    marks.fontSize = 11.25;
    marks.alignment = Alignment::centerLeft;
    const bool trueNode = settings.moonNodeType == MoonNodeType::TRUE;

    for (qsizetype i = 0; i < planets.size(); ++i) {
        const PlanetInfo& planet = *planets[i];
        const double l = planet.longitude, s = m_plot[size_t(i)];
        const int alpha = !highlightedPlanets || highlightedPlanets->contains(planet.planet) ? 255 : 25;

        QColor color;
        // The selected planet takes the highlight colour undimmed. Otherwise a dignity colour,
        // when enabled and present, goes before the planet's own, and the alpha is applied to
        // either.
        if (canSelect && highlightedPlanets && selectedPlanet == planet.planet) {
            color = themeData.highlightColor;
        } else {
            color = planet.dignity && settings.showDignities ? colors.dignities.value(*planet.dignity)
                                                             : colors.planets.value(planet.planet);
            color.setAlpha(alpha);
        }

        QPainterPath tick;
        // Two strokes that leave 12.5 free on each side of the glyph at 270 and lead from its
        // spread place to the true longitude, at 300 outside and 240 inside.
        tick.moveTo(g.point(l, 300));
        tick.lineTo(g.point(s, 282.5));
        tick.moveTo(g.point(s, 257.5));
        tick.lineTo(g.point(l, 240));
        canvas.strokePath(tick, QPen(withAlpha(outlineColor, alpha), 0.5));

        const QString letter = planet.planet.glyph(trueNode);
        const QPointF at = g.point(s, 270);
        const LaidOutText drawn = CanvasExtension::drawText(canvas, letter, at, color, glyph);

        if (const QString motion = planet.motionMarks(); !motion.isEmpty())
            CanvasExtension::drawText(canvas, motion,
                                      QPointF(at.x() + drawn.width() / 2 - 5, at.y() + drawn.height() / 2 - 2), color,
                                      marks);

    }
    canvas.restore();
}

void PlanetsLayer::paintLabels(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                               double ascPosition)
{
    if (!showPlanetPositions)
        return;
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const QColor plate = themeData.colorScheme.tertiaryContainer;
    // Two passes, all plates before all texts; in a single pass the plate of one planet could
    // cover the text of a close neighbour drawn before it.
    for (bool text : {false, true})
        for (qsizetype i = 0; i < planets.size(); ++i) {
            const PlanetInfo& planet = *planets[i];
            const int alpha = !highlightedPlanets || highlightedPlanets->contains(planet.planet) ? 255 : 25;
            const QPointF label = g.point(m_plot[size_t(i)], 220);
            // Taken from the true longitude, not from the spread place where the label stands.
            const ZodiacAngle angle = NumExtension::toZodiacAngle(planet.longitude);
            const QColor color = withAlpha(textColor, alpha);
            if (text)
                CanvasExtension::drawPosition(canvas, angle, color, labelShadow(), label.x(), label.y());
            else
                CanvasExtension::drawPositionPlate(canvas, angle, color, plate, label.x(), label.y());
        }
}

} // namespace orvelle
