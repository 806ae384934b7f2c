/*
 * Constructs chart points and settles their derived values once, at construction: the sign from
 * the longitude, and for planets also the motion flags and the dignity. The dignity comes from the
 * calling thread's settings, so a thread needs settings before it builds a PlanetInfo, and a later
 * change of the table does not reach planets already built.
 */
#include "core/chart/astro_object.h"

#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <cmath>

namespace orvelle {

namespace {
std::optional<DignityType> dignityOf(Planet planet, Zodiac sign)
{
    const DignityTable& table = App::settings().dignities;
    auto row = table.find(planet);
    if (row == table.end())
        return std::nullopt;
    // The first kind whose signs contain this one wins, so the row's order decides when a sign is
    // listed under several kinds.
    for (const auto& [kind, signs] : row->second)
        if (signs.contains(sign))
            return kind;
    return std::nullopt;
}
} // namespace

AstroObject::AstroObject(QString glyph, double longitude, double speed, double rightAscension, double declination)
    : glyph(std::move(glyph)),
      longitude(longitude),
      rightAscension(rightAscension),
      declination(declination),
      speed(speed),
      plotPosition(longitude),
      zodiac(NumExtension::toZodiac(longitude))
{
}

Planet AstroObject::toPlanet() const
{
    return Planet::fromValue(glyph);
}

AstroObjectPtr AstroObject::copyWith() const
{
    auto copy = std::make_shared<AstroObject>(glyph, longitude, speed, rightAscension, declination);
    // The constructor resets plotPosition to the longitude, so a shifted drawing position must be
    // carried over. The copy is a plain AstroObject, without a planet's or star's extra fields.
    copy->plotPosition = plotPosition;
    return copy;
}

std::optional<double> PlanetInfo::stationaryThreshold(Planet planet)
{
    // One tenth of each body's mean daily motion.
    switch (planet) {
    case Planet::SUN: return 0.098564733;
    case Planet::MOON: return 1.317639659;
    case Planet::MERCURY: return 0.4129337175;
    case Planet::VENUS: return 0.160213;
    case Planet::MARS: return 0.052404797;
    case Planet::JUPITER: return 0.008307781;
    case Planet::SATURN: return 0.003346907;
    case Planet::URANUS: return 0.001172352;
    case Planet::NEPTUNE: return 0.000597774;
    case Planet::PLUTO: return 0.000397292;
    case Planet::MOON_ASC_NODE:
    // The nodes have no threshold, so they are never marked stationary.
    case Planet::MOON_DESC_NODE: return std::nullopt;
    }
    return std::nullopt;
}

PlanetInfo::PlanetInfo(Planet planet, int house, double longitude, double speed, double rightAscension,
                       double declination)
    : AstroObject(planet.value(), longitude, speed, rightAscension, declination),
      planet(planet),
      house(house),
      retrograde(speed < 0),
      stationary([&] {
          const auto threshold = stationaryThreshold(planet);
          // Tests the size of the speed, so a slow backward planet is both stationary and
          // retrograde: Mars at -0.03 lies within 0.0524. An unknown speed, not-a-number, sets
          // neither flag.
          return threshold && !std::isnan(speed) && std::fabs(speed) <= *threshold;
      }()),
      dignity(dignityOf(planet, zodiac))
{
}

QString PlanetInfo::toString() const
{
    return glyph + motionMarks();
}

QString PlanetInfo::motionMarks() const
{
    // The order is fixed, so a planet with both flags reads "sr".
    QString marks;
    if (stationary)
        marks += QLatin1Char('s');
    if (retrograde)
        marks += QLatin1Char('r');
    return marks;
}

// The base gets an empty glyph: stars are identified by name, and code that looks points up by
// glyph has to handle them separately.
FixedStarObject::FixedStarObject(QString name, QStringList aliases, QString nomenclature, double longitude,
                                 double speed, double rightAscension, double declination)
    : AstroObject(QString(), longitude, speed, rightAscension, declination),
      name(std::move(name)),
      aliases(std::move(aliases)),
      nomenclature(std::move(nomenclature))
{
}

} // namespace orvelle
