#include "calc/calc.h"
#include "calc/chart_clock.h"

#include "calc/ephemeris.h"
#include "calc/house_systems.h"
#include "calc/lunar_nodes.h"
#include "calc/mundane_correction.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <cmath>

namespace orvelle {
namespace {

void requireFiniteChartInput(double value, const char* what)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Chart: %1 is not a finite number").arg(QLatin1String(what)));
}

// A place off the globe would still get houses (the ephemeris falls back to Porphyry), and
// wrong ones.
void requirePlace(double latitude, double longitude)
{
    requireFiniteChartInput(latitude, "the latitude");
    requireFiniteChartInput(longitude, "the longitude");
    GeoPosition(longitude, latitude).checkRange();
}

// An angle of the chart with its equatorial position (ecliptic latitude 0).
AstroObjectPtr anglePoint(const QString& glyph, double longitude, double speed, double trueObliquity)
{
    const auto equ = eph::cotrans({longitude, 0.0, 1.0}, -trueObliquity);
    return std::make_shared<AstroObject>(glyph, longitude, speed, equ[0], equ[1]);
}

QString systemName(int code)
{
    if (auto s = HouseSystems::byCode(code); s && !s->label.isEmpty())
        return QStringLiteral("%1 (%2)").arg(s->label).arg(code);
    return QStringLiteral("code %1").arg(code);
}

} // namespace

int toSwephPlanet(Planet planet)
{
    if (planet == Planet::MOON_ASC_NODE && App::settings().moonNodeType == MoonNodeType::TRUE)
        return eph::TrueNode;
    return planet.index();
}

namespace {

// The houses with the true obliquity of the moment already known; `read` gives the ephemeris houses of a
// system letter at the moment.
template <class Read>
CuspCollection housesAt(double julianDay, double latitude, double longitude, int houseSystem, double eps, Read read)
{
    CuspCollection result;
    std::array<double, 12> cusps{};
    double asc = 0, mc = 0, ascSpeed = 0, mcSpeed = 0;

    if (HouseSystems::isSunBased(houseSystem)) {
        const eph::Position sun = eph::calc(julianDay, eph::Sun);
        const double s = sun.lon;
        double first = s;
        asc = s;
        if (houseSystem == HouseSystems::SunWholeSign) {
            first = std::floor(s / 30.0) * 30.0;
            asc = first;
        } else if (houseSystem == HouseSystems::SunMidFirstHouse) {
            first = s - 15.0;
            asc = s - 15.0;
        }
        for (int n = 0; n < 12; ++n)
            cusps[n] = NumExtension::normalize(first + n * 30.0);
        asc = NumExtension::normalize(asc);
        // The midheaven is a quarter behind the Sun (or behind the first sign), not the tenth cusp.
        mc = NumExtension::normalize((houseSystem == HouseSystems::SunWholeSign ? first : s) + 270.0);
        ascSpeed = mcSpeed = sun.lonSpeed;
        // These systems have no sky-based angles; the ARMC is the local sidereal time.
        result.armc = NumExtension::mod(eph::siderealTime(julianDay) + longitude / 15.0, 24.0);
    } else {
        const std::optional<char> letter = HouseSystems::letterOf(houseSystem);
        eph::Houses h;
        bool computed = false;
        // A search computes thousands of charts: the fallback is told once per thread and system.
        thread_local QSet<int> fallbackTold;
        if (letter) {
            try {
                h = read(*letter);
                computed = true;
            } catch (const Error& e) {
                if (!fallbackTold.contains(houseSystem)) {
                    fallbackTold.insert(houseSystem);
                    qCWarning(lcCalc).noquote() << (QStringLiteral("Houses: %1 cannot be computed at latitude %2, using Porphyry (%3)")
                                .arg(systemName(houseSystem))
                                .arg(latitude)
                                .arg(e.message()));
                }
            }
        } else if (!fallbackTold.contains(houseSystem)) {
            fallbackTold.insert(houseSystem);
            qCWarning(lcCalc).noquote() << QStringLiteral("Houses: unknown house system %1, using Porphyry").arg(systemName(houseSystem));
        }
        if (!computed)
            h = read('O');
        for (int n = 0; n < 12; ++n)
            cusps[n] = h.cusps[n + 1];
        asc = h.ascendant;
        mc = h.midheaven;
        ascSpeed = h.ascendantSpeed;
        mcSpeed = h.midheavenSpeed;
        result.armc = NumExtension::mod(h.armc / 15.0, 24.0);
        result.vertex = h.vertex;
        result.equatorialAsc = h.equatorialAscendant;
        result.coAsc = h.coAscendantMunkasey;
        result.polarAsc = h.polarAscendant;
    }

    result.houses.reserve(12);
    for (int n = 0; n < 12; ++n)
        result.houses.append(std::make_shared<HouseCuspInfo>(n + 1, cusps[n]));
    result.ASC = anglePoint(QStringLiteral("n"), asc, ascSpeed, eps);
    result.MC = anglePoint(QStringLiteral("o"), mc, mcSpeed, eps);
    return result;
}

} // namespace

CuspCollection Calc::houses(double julianDay, double latitude, double longitude, int houseSystem)
{
    requireFiniteChartInput(julianDay, "the Julian day");
    requirePlace(latitude, longitude);
    return housesAt(julianDay, latitude, longitude, houseSystem, eph::eclipticNutation(julianDay).trueObliquity,
                    [&](char letter) { return eph::houses(julianDay, latitude, longitude, letter); });
}

QList<HouseCuspInfoPtr> Calc::houseCusps(double julianDay, double latitude, double longitude, int houseSystem)
{
    requireFiniteChartInput(julianDay, "the Julian day");
    requirePlace(latitude, longitude);
    // The obliquity only turns the angles, which are dropped.
    return housesAt(julianDay, latitude, longitude, houseSystem, 0.0,
                    [&](char letter) { return eph::houses(julianDay, latitude, longitude, letter); })
        .houses;
}

namespace {

// One body as the ephemeris gave it; the equatorial pair stays 0 where it was not asked for.
struct BodyReading {
    double longitude = 0, speed = 0, rightAscension = 0, declination = 0;
};

// Sun to Pluto and the node of the settings' type, each read by the reader that `makeReader` gives for the
// moment, with the descending node right after the ascending one. The descending node mirrors the equatorial
// position only when one was read.
template <class MakeReader>
QList<PlanetInfoPtr> chartBodies(double julianDay, const QList<HouseCuspInfoPtr>* cusps, const QList<Planet>* only,
                                 bool equatorial, MakeReader makeReader)
{
    requireFiniteChartInput(julianDay, "the Julian day");
    auto read = makeReader(julianDay);
    const bool trueNode = App::settings().moonNodeType == MoonNodeType::TRUE;
    QList<PlanetInfoPtr> result;
    result.reserve(12);
    for (int body = eph::Sun; body <= eph::TrueNode; ++body) {
        if (body == (trueNode ? eph::MeanNode : eph::TrueNode))
            continue;
        const Planet planet = body <= eph::Pluto ? Planet(Planet::Value(body)) : Planet(Planet::MOON_ASC_NODE);
        if (only && !only->contains(planet))
            continue;
        const BodyReading b = read(body);
        const int house = cusps ? NumExtension::toHouse(b.longitude, *cusps) : 0;
        result.append(std::make_shared<PlanetInfo>(planet, house, b.longitude, b.speed, b.rightAscension,
                                                   b.declination));
        if (planet == Planet::MOON_ASC_NODE) {
            // The opposite point: opposite house, longitude, right ascension and declination.
            result.append(std::make_shared<PlanetInfo>(
                Planet::MOON_DESC_NODE, NumExtension::toOppositeHouse(house),
                NumExtension::mod(b.longitude + 180.0, 360.0), b.speed,
                equatorial ? NumExtension::mod(b.rightAscension + 180.0, 360.0) : 0.0,
                equatorial ? -b.declination : 0.0));
        }
    }
    return result;
}

// Longitude and speed, right ascension and declination; the equatorial position is the ecliptic one turned
// by the moment's true obliquity.
auto fullReadingAt(const eph::Moment& at, double trueObliquity)
{
    return [at, turn = eph::EquatorialTurn(trueObliquity)](int body) {
        const eph::Position ecl = eph::calc(at, body);
        const auto [ra, dec] = turn(ecl.lon, ecl.lat);
        return BodyReading{ecl.lon, ecl.lonSpeed, ra, dec};
    };
}

auto fullReading(double julianDay)
{
    const eph::Moment at = eph::moment(julianDay);
    return fullReadingAt(at, eph::eclipticNutation(at).trueObliquity);
}

auto longitudeReading(double julianDay)
{
    return [at = eph::moment(julianDay)](int body) {
        return BodyReading{eph::eclipticLongitude(at, body), 0.0, 0.0, 0.0};
    };
}

} // namespace

QList<PlanetInfoPtr> Calc::planetPositions(double julianDay, const std::optional<QList<HouseCuspInfoPtr>>& cusps,
                                           const std::optional<QList<Planet>>& planets)
{
    return chartBodies(julianDay, cusps ? &*cusps : nullptr, planets ? &*planets : nullptr, true, fullReading);
}

QList<PlanetInfoPtr> Calc::planetLongitudes(double julianDay)
{
    return chartBodies(julianDay, nullptr, nullptr, false, longitudeReading);
}

CalculationResult Calc::radix(const GeoPosition& position, int houseSystem, double julianDay, bool doCalcFixedStars,
                              bool doCalcMundaneCorrection)
{
    requireFiniteChartInput(julianDay, "the Julian day");
    requirePlace(position.latitude, position.longitude);

    const eph::Moment at = eph::moment(julianDay);
    const eph::EclipticNutation nut = eph::eclipticNutationForSpeeds(at);
    const double siderealTime = eph::siderealTime(julianDay, nut);
    CuspCollection cusps =
        housesAt(julianDay, position.latitude, position.longitude, houseSystem, nut.trueObliquity, [&](char letter) {
            return eph::houses(at, position.latitude, position.longitude, letter, nut, siderealTime);
        });
    QList<PlanetInfoPtr> planets =
        chartBodies(julianDay, &cusps.houses, nullptr, true, [&](double) { return fullReadingAt(at, nut.trueObliquity); });
    QList<AspectInfoPtr> aspectList = aspects(planets, cusps.ASC, cusps.MC);

    for (const PlanetInfoPtr& p : planets) {
        if (isLunarNode(p->planet))
            continue;
        if (p->house >= 1 && p->house <= 12)
            cusps.houses[p->house - 1]->planetCount += 1;
    }

    CalculationResult r;
    r.siderialTime = siderealTime;
    r.epsTrue = nut.trueObliquity;
    r.obliquityEcliptic = nut.meanObliquity;
    r.nutation = nut.nutationLongitude;
    r.vertex = cusps.vertex.value_or(0.0);
    r.equatorialAsc = cusps.equatorialAsc.value_or(0.0);
    r.coAsc = cusps.coAsc.value_or(0.0);
    r.polarAsc = cusps.polarAsc.value_or(0.0);
    r.ayanamsa = eph::ayanamsa(julianDay);
    r.deltaT = eph::deltaT(julianDay);
    r.armc = cusps.armc.value();
    r.julianDay = julianDay;
    r.ASC = cusps.ASC;
    r.MC = cusps.MC;
    r.houses = cusps.houses;
    r.planets = planets;
    if (doCalcFixedStars)
        r.fixedStars = fixedStars(julianDay);
    if (doCalcMundaneCorrection)
        r.mundaneCorrection = calcMundaneCorrection(aspectList, r.houses, planets);
    r.aspects = std::move(aspectList);
    return r;
}

CalculationResult Calc::radixFromHoroscope(const RadixChartFields& chart, bool doCalcFixedStars,
                                            bool doCalcMundaneCorrection)
{
    const GeoLocation& place = chart.location;
    // Before the clock conversion, which reads the longitude for local mean time.
    requirePlace(place.position.latitude, place.position.longitude);
    const CalendarType calendar = chart.calendarType == 0 ? CalendarType::Julian : CalendarType::Gregorian;
    // A clock time the zone skipped is cast for the reading past the gap, and shows as that.
    const ChartClock::Resolved clock = ChartClock::resolve(chart.dateTime, chart.timeZoneType, place.position,
                                                           place.timezone, place.timezoneOffset, calendar);
    const double jd = DateTimeExtension::toJulianDay(clock.universal.time, calendar);
    CalculationResult r = radix(place.position, chart.houseSystem, jd, doCalcFixedStars, doCalcMundaneCorrection);
    r.location = place;
    r.gmt = clock.universal;
    r.dateTime = clock.cast.withUtc(true);
    return r;
}

} // namespace orvelle
