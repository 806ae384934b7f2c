#pragma once
// Charts built by hand from the value types, and small helpers for looking at drawn pixels.
#include "core/app.h"
#include "core/chart/calculation_result.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <cmath>
#include <latch>
#include <memory>

namespace orvelle::test {

struct Body {
    Planet planet;
    double longitude;
    double speed = 1;
};

// Fresh default settings for the thread; each test starts from them.
inline Settings& defaultSettings()
{
    App::setSettings(Settings());
    Fonts::load();
    return App::settings();
}

// A chart with the given bodies, equal-ish houses from the ascendant (or the given cusps), and
// every aspect within orb between bodies and the two angles.
inline CalculationResult chart(const QList<Body>& bodies, double asc = 0, double mc = 270,
                               QList<double> cusps = {}, QList<FixedStarObjectPtr> stars = {},
                               bool angleAspects = true)
{
    CalculationResult r;
    r.ASC = std::make_shared<AstroObject>(QStringLiteral("n"), asc);
    r.MC = std::make_shared<AstroObject>(QStringLiteral("o"), mc);
    if (cusps.isEmpty())
        for (int i = 0; i < 12; ++i)
            cusps.append(std::fmod(asc + 30.0 * i, 360.0));
    for (int i = 0; i < 12; ++i)
        r.houses.append(std::make_shared<HouseCuspInfo>(i + 1, cusps[i]));
    for (const Body& body : bodies) {
        const int house = NumExtension::toHouse(body.longitude, r.houses);
        r.planets.append(std::make_shared<PlanetInfo>(body.planet, house, body.longitude, body.speed));
    }
    QList<AstroObjectPtr> points;
    for (const PlanetInfoPtr& p : r.planets)
        points.append(p);
    if (angleAspects) {
        points.append(r.ASC);
        points.append(r.MC);
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        for (qsizetype j = i + 1; j < points.size(); ++j) {
            if (points[i]->glyph == QLatin1String("n") && points[j]->glyph == QLatin1String("o"))
                continue;
            for (Aspect aspect : Aspect::values()) {
                if (aspect == Aspect::NONE)
                    continue;
                AspectInfoPtr info = AspectInfo::create(aspect, points[i], points[j]);
                if (info->strength > 0) {
                    r.aspects.append(info);
                    break;
                }
            }
        }
    }
    r.fixedStars = std::move(stars);
    return r;
}

inline FixedStarObjectPtr star(const QString& name, double longitude)
{
    return std::make_shared<FixedStarObject>(name, QStringList(), QString(), longitude);
}

// A chart of believable positions: planets spread over the wheel, Placidus-like cusps.
inline CalculationResult sampleChart()
{
    const QList<Body> bodies = {
        {Planet::SUN, 84.6, 0.95},       {Planet::MOON, 217.3, 13.1},   {Planet::MERCURY, 101.2, -0.2},
        {Planet::VENUS, 52.8, 1.18},     {Planet::MARS, 163.4, 0.6},    {Planet::JUPITER, 312.9, -0.05},
        {Planet::SATURN, 10.4, 0.0003},  {Planet::URANUS, 248.1, -0.03}, {Planet::NEPTUNE, 276.5, 0.02},
        {Planet::PLUTO, 222.2, -0.01},   {Planet::MOON_ASC_NODE, 140.7, -0.05},
        {Planet::MOON_DESC_NODE, 320.7, -0.05},
    };
    const QList<double> cusps = {153.2, 178.9, 208.4, 241.7, 275.3, 305.1,
                                 333.2, 358.9, 28.4, 61.7, 95.3, 125.1};
    return chart(bodies, 153.2, 61.7, cusps,
                 {star(QStringLiteral("Regulus"), 150.3), star(QStringLiteral("Aldebaran"), 70.2),
                  star(QStringLiteral("Castor"), 84.9), star(QStringLiteral("Pollux"), 85.7),
                  star(QStringLiteral("Spica"), 204.3), star(QStringLiteral("Fomalhaut"), 334.3)});
}

// Five planets within eight degrees of Leo, the rest apart.
inline CalculationResult stelliumChart()
{
    const QList<Body> bodies = {
        {Planet::SUN, 130.0},   {Planet::MOON, 131.5, 12.8}, {Planet::MERCURY, 133.2, -0.3},
        {Planet::VENUS, 135.0}, {Planet::MARS, 137.9},        {Planet::JUPITER, 20.0},
        {Planet::SATURN, 250.0}, {Planet::URANUS, 310.0},     {Planet::NEPTUNE, 340.0},
        {Planet::PLUTO, 280.0},  {Planet::MOON_ASC_NODE, 75.0}, {Planet::MOON_DESC_NODE, 255.0},
    };
    return chart(bodies, 10, 280);
}

// A second chart for the two-chart wheels: other planets and cusps, its ascendant in Capricorn.
inline CalculationResult partnerChart()
{
    const QList<Body> bodies = {
        {Planet::SUN, 201.4, 1.0},     {Planet::MOON, 33.8, 12.2},    {Planet::MERCURY, 188.0, 1.4},
        {Planet::VENUS, 236.5, 1.2},   {Planet::MARS, 96.3, 0.5},     {Planet::JUPITER, 150.2, 0.2},
        {Planet::SATURN, 285.0, 0.05}, {Planet::URANUS, 270.4, 0.03}, {Planet::NEPTUNE, 283.1, 0.02},
        {Planet::PLUTO, 227.9, 0.03},  {Planet::MOON_ASC_NODE, 305.6, -0.05},
        {Planet::MOON_DESC_NODE, 125.6, -0.05},
    };
    const QList<double> cusps = {281.0, 318.5, 355.2, 24.8, 50.1, 74.6,
                                 101.0, 138.5, 175.2, 204.8, 230.1, 254.6};
    return chart(bodies, 281.0, 204.8, cusps, {star(QStringLiteral("Spica"), 204.3), star(QStringLiteral("Antares"), 250.2)});
}

// The planet record of a chart.
inline PlanetInfoPtr planetIn(const CalculationResult& result, Planet planet)
{
    for (const PlanetInfoPtr& p : result.planets)
        if (p->planet == planet)
            return p;
    return {};
}

// The light theme's colours, made once.
inline const ThemeData& lightTheme()
{
    static const ThemeData theme = LightTheme().themeData;
    return theme;
}

inline QImage transparentImage(int w = 800, int h = 800)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Has every thread of the global pool run a job at once, so that all of them have started (and
// none is favoured for being the only one warm) before what follows.
inline void startEveryPoolThread()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int n = pool->maxThreadCount();
    auto started = std::make_shared<std::latch>(n);
    auto ended = std::make_shared<std::latch>(n);
    for (int i = 0; i < n; ++i)
        pool->start([started, ended] {
            started->arrive_and_wait();
            ended->count_down();
        });
    ended->wait();
}

} // namespace orvelle::test
