/*
 * Places a second set of planets outside the wheel, spread apart so their glyphs stay legible,
 * with leaders back to their true longitudes. The constructor filters, sorts and spreads them,
 * then stores the places in m_plot and builds the touch boxes from them. paint() pairs planets[i]
 * with m_plot[i], so the two lists must keep the same length and order. Planets outside
 * allowedPlanets stay on the ring and are only dimmed.
 */
#include "wheel/layers/outer_planets_layer.h"

#include "core/app.h"
#include "wheel/label_spreading.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle {

OuterPlanetsLayer::OuterPlanetsLayer(QList<PlanetInfoPtr> planets, CalculationResult result, bool showPlanetPositions,
                                     std::optional<ThemeData> theme, double height, double ascPosition, double width,
                                     std::optional<QList<Planet>> allowedPlanets)
    : Layer(std::move(result), std::move(theme), ascPosition),
      allowedPlanets(std::move(allowedPlanets)),
      showPlanetPositions(showPlanetPositions)
{
    // Sets textColor; during construction the call resolves to this class's own setTheme().
    setTheme(themeData);
    const Settings& settings = App::settings();
    for (const PlanetInfoPtr& planet : planets)
        if (planet && settings.isPlanetShown(planet->glyph))
            this->planets.append(planet);
    std::stable_sort(this->planets.begin(), this->planets.end(),
                     [](const PlanetInfoPtr& a, const PlanetInfoPtr& b) { return a->longitude < b->longitude; });
    // The records may be shared with the other wheel's planets: spread from the longitudes and
    // keep the places here.
    for (const PlanetInfoPtr& planet : this->planets)
        planet->plotPosition = planet->longitude;
    Utils::preventOverlapping(this->planets, gap);
    const WheelGeometry g{QPointF(width / 2, height / 2), ascPosition};
    for (const PlanetInfoPtr& planet : this->planets) {
        m_plot.push_back(planet->plotPosition);
        // The boxes are fixed here from the given size and ascendant, centred on the glyph's
        // radius of 375. Painting with other values does not move them, so both must agree.
        const QPointF at = g.point(planet->plotPosition, 375);
        TouchableArea area;
        area.rect = QRectF(at.x() - 15, at.y() - 15, 30, 30);
        area.item = planet;
        touchableAreas.append(area);
    }
}

void OuterPlanetsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    textColor = textColorOr(QColor::fromRgba(0xFF909090));
}

// Without a list everything is opaque; an empty list, by contrast, dims every planet.
int OuterPlanetsLayer::alphaOf(Planet planet) const
{
    return !allowedPlanets || allowedPlanets->contains(planet) ? 255 : 26;
}

void OuterPlanetsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                              double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const bool trueNode = settings.moonNodeType == MoonNodeType::TRUE;
    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    TextOptions marks;
    marks.fontFamily = Fonts::glyphFamily();
    marks.fontSize = 11.25;
    marks.alignment = Alignment::centerLeft;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < planets.size(); ++i) {
        const PlanetInfo& planet = *planets[i];
        const double l = planet.longitude, s = m_plot[size_t(i)];
        const int alpha = alphaOf(planet.planet);
        // The class name is needed because the local variable being declared already hides the
        // constant of the same name.
        QColor color = planet.dignity && settings.showDignities ? settings.colors.dignities.value(*planet.dignity)
                                                                : QColor::fromRgba(OuterPlanetsLayer::color);
        color.setAlpha(alpha);

        QPainterPath leader;
        // Starts 12.5 inside the glyph's centre, slants to the true longitude at 345 and follows
        // the radius to the ring.
        leader.moveTo(g.point(s, 362.5));
        leader.lineTo(g.point(l, 345));
        leader.lineTo(g.point(l, 300));
        canvas.strokePath(leader, QPen(color, 0.5));

        const QString letter = planet.planet.glyph(trueNode);
        const QPointF at = g.point(s, 375);
        const LaidOutText drawn = CanvasExtension::drawText(canvas, letter, at, color, glyph);

        // The marks tuck under the right side of the glyph: for one 20 wide and 24 high they start
        // 5 to the right of its centre and 10 below.
        if (const QString motion = planet.motionMarks(); !motion.isEmpty())
            CanvasExtension::drawText(canvas, motion,
                                      QPointF(at.x() + drawn.width() / 2 - 5, at.y() + drawn.height() / 2 - 2), color,
                                      marks);

        // The label stands at the spread place but states the true longitude.
        if (showPlanetPositions) {
            const QPointF label = g.point(s, 410);
            CanvasExtension::drawPosition(canvas, NumExtension::toZodiacAngle(l), withAlpha(textColor, alpha),
                                          labelShadow(), label.x(), label.y());
        }
    }
    canvas.restore();
}

} // namespace orvelle
