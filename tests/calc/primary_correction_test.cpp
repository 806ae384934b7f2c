/*
 * Tests how a life event is matched against primary directions, first on a hand-made chart with
 * exact expectations, then on a computed one. In the rule tests one directed planet passes through
 * getAnalogies, which yields a verdict of its own and one entry for each aspect used; the combined
 * verdict draws on both. The later tests cover the signature text, the full calcLifeEvent path,
 * the way back from a Julian day to the chart's clock, and the search interval label. Settings and
 * language are process-wide, so the tests set them before they calculate.
 */
#include "calc/chart_clock.h"
#include "calc/calc.h"
#include "calc/primary_correction.h"
#include "core/app.h"
#include "core/json.h"
#include "core/time/date_time_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orvelle;
using P = Planet;
using MT = PrimaryDirectionMatchingType;

namespace {

// A chart made by hand, cusps on the sign boundaries (house n opens sign n), the aspects listed exactly:
//   Sun 10 (house 1)  conjunct Venus 12, sextile Mars 73, square Jupiter 100, opposite Saturn 193.5 (r);
//   Venus trine Moon 133.
// House sets: Sun 1 5, Venus 1 2 7, Mars 1 3 8, Moon 4 5, Jupiter 4 9 12, Saturn 7 10 11.
// Directed: the midheaven square the Sun.
class CorrectionRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests below switch rules and planets in the shared settings; without this reset the
        // outcome would depend on the order in which they run.
        App::setSettings(Settings());
        m_sun = put(P::SUN, 10, 1, 1);
        m_venus = put(P::VENUS, 12, 1, 1.2);
        m_mars = put(P::MARS, 73, 3, 0.6);
        m_moon = put(P::MOON, 133, 5, 13);
        m_jupiter = put(P::JUPITER, 100, 4, 0.1);
        m_saturn = put(P::SATURN, 193.5, 7, -0.05);
        aspect(Aspect::CONJUNCTION, m_sun, m_venus);
        aspect(Aspect::SEXTILE, m_sun, m_mars);
        aspect(Aspect::SQUARE, m_sun, m_jupiter);
        aspect(Aspect::OPPOSITION, m_sun, m_saturn);
        aspect(Aspect::TRINE, m_venus, m_moon);
        for (int h = 1; h <= 12; ++h)
            m_houses.append(std::make_shared<HouseCuspInfo>(h, (h - 1) * 30.0));
    }

    // Returns the same object that it stores, so the aspects built from the members refer to the
    // planets in m_planets. The calls have to come before those to aspect(), which need the
    // pointers.
    PlanetInfoPtr put(Planet planet, double longitude, int house, double speed)
    {
        auto p = std::make_shared<PlanetInfo>(planet, house, longitude, speed);
        m_planets.append(p);
        return p;
    }
    void aspect(Aspect type, const AstroObjectPtr& a, const AstroObjectPtr& b)
    {
        m_aspects.append(AspectInfo::create(type, a, b));
    }

    // Runs getAnalogies for a single direction, the direct MC square the Sun. The names cross over
    // here: houses becomes the event's analogies, the houses it asks for, while analogies becomes
    // the result's, the planets tied to the solar return's house.
    PrimaryCorrectionDirectionDetail detail(HouseAnalogies analogies, QList<int> houses, QList<Planet> determines,
                                            LifeEventAspectDirection direction = LifeEventAspectDirection::ANY)
    {
        PrimaryCorrectionEvent event;
        event.analogies = std::move(houses);
        event.determines = std::move(determines);
        event.aspectDirection = direction;
        PrimaryCorrectionResult result;
        result.analogies = std::move(analogies);
        result.directions.directions.directMC.append({P::SUN, Aspect::SQUARE, 0, 0});
        PrimaryCorrection::getAnalogies(result, m_planets, m_aspects, m_houses, event);
        EXPECT_EQ(result.details.size(), 1);
        // value(0) gives a default detail when the list is empty, so a failed count above is
        // reported without an out-of-range access.
        return result.details.value(0);
    }

    PlanetInfoPtr m_sun, m_venus, m_mars, m_moon, m_jupiter, m_saturn;
    QList<PlanetInfoPtr> m_planets;
    QList<AspectInfoPtr> m_aspects;
    QList<HouseCuspInfoPtr> m_houses;
};

QString mapsOf(const PrimaryCorrectionDirectionDetail& d)
{
    QStringList out;
    for (const PrimaryCorrectionAspect& m : d.aspects)
        out << QStringLiteral("%1|%2|%3|%4").arg(m.aspect, m.matchingType.name(), m.aspectDirection.name(),
                                                  m.isUpper ? "up" : "down");
    return out.join(QStringLiteral("; "));
}

} // namespace

TEST_F(CorrectionRules, TheDirectedPlanetsOwnVerdict)
{
    const PlanetAnalogy sun{P::SUN, false, false};
    const PlanetAnalogy venusByConjunction{P::VENUS, false, true};
    const PlanetAnalogy jupiter{P::JUPITER, false, false};
    const PlanetAnalogy moon{P::MOON, false, false};
    const PlanetAnalogy neptune{P::NEPTUNE, false, false};
    // own is the verdict on the directed planet alone; overall is what matchingType() makes of it
    // together with the aspects.
    struct Case {
        const char* what;
        HouseAnalogies analogies;
        QList<int> houses;
        QList<Planet> determines;
        MT own;
        MT overall;
    };
    // Two cases ask for house 9, which Jupiter's 4 9 12 contains. As a determiner the Sun keeps
    // ONLY_DETERMINER; without that its own verdict is NONE and Jupiter's square lifts the whole
    // to VALID. Contact comes first: with Neptune the result stays NONE although the Sun is a
    // determiner, stands in house 1 and squares Jupiter. In the last case only Saturn's 7 10 11
    // holds the wanted 10, so nothing else could produce a match.
    const Case cases[] = {
        {"a member itself, with an aspect, in a wanted house", {sun}, {5}, {}, MT::VALID, MT::VALID},
        {"the first member in set order decides", {venusByConjunction, jupiter}, {1}, {}, MT::WITH_CONJUNCTION,
         MT::WITH_CONJUNCTION},
        {"the same members the other way round", {jupiter, venusByConjunction}, {1}, {}, MT::VALID, MT::VALID},
        {"a determiner outside the houses: its own verdict wins", {sun}, {9}, {P::SUN}, MT::ONLY_DETERMINER,
         MT::ONLY_DETERMINER},
        {"no house, no determiner: the square to Jupiter (houses 4 9 12) decides", {sun}, {9}, {}, MT::NONE, MT::VALID},
        {"contact through the conjunct Venus's trine to the Moon", {moon}, {1}, {}, MT::WITH_CONJUNCTION,
         MT::WITH_CONJUNCTION},
        {"no contact at all", {neptune}, {1, 4, 9}, {P::SUN}, MT::NONE, MT::NONE},
        {"Saturn lies behind the Sun: its opposition never matches", {sun}, {10}, {}, MT::NONE, MT::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrimaryCorrectionDirectionDetail d = detail(c.analogies, c.houses, c.determines);
        EXPECT_EQ(d.ownMatchingType, c.own);
        EXPECT_EQ(d.matchingType(), c.overall) << mapsOf(d).toStdString();
        EXPECT_EQ(d.houses, QList<int>({1, 5}));
    }
}

TEST_F(CorrectionRules, AspectMapsOfTheDirectedPlanet)
{
    const PrimaryCorrectionDirectionDetail d = detail({{P::SUN, false, false}}, {4}, {});
    EXPECT_EQ(d.prefix, QStringLiteral("uo"));
    EXPECT_EQ(d.toString(), QStringLiteral("uo  R  Planet.SUN"));
    // Direction follows the other planet's motion, not the Sun's. Mars is 63 degrees ahead, 3 past
    // the sextile, and direct, hence receding, although the faster Sun would be closing that gap.
    // Saturn is 183.5 ahead, 3.5 past the opposition, but retrograde, so it approaches. Jupiter at
    // 90 is exact. Seen the other way round Saturn is 176.5 degrees behind the Sun, which is the
    // entry marked down.
    EXPECT_EQ(mapsOf(d), QStringLiteral("A  M  D |NONE|RECENDING|up; A  P  E |NONE|RECENDING|up; "
                                        "A  R  F |VALID|EXACT|up; A  W  Gr|NONE|APPROACHING|down"));
    for (const PrimaryCorrectionAspect& m : d.aspects) {
        EXPECT_EQ(m.aspect.size(), 8) << m.aspect.toStdString();
        EXPECT_FALSE(m.isWeakReference);
        EXPECT_EQ(m.planet, P::SUN);
        // The text has fixed places: point letter at 0, aspect letter at 3, planet letter at 6,
        // then r for the retrograde Saturn or a space. The padding keeps the length at 8.
        EXPECT_EQ(m.aspect.at(3), m.aspectType.value().at(0));
    }
    EXPECT_EQ(d.aspects.at(2).analogies, QList<int>({4, 9, 12}));
    const Json map = d.aspects.at(3).toMap();
    EXPECT_EQ(map.size(), 8u);
    EXPECT_EQ(map["aspect"], "A  W  Gr");
    EXPECT_EQ(map["aspectType"], "W");
}

TEST_F(CorrectionRules, TheEventsAspectDirection)
{
    // Mars (houses 1 3 8) sextile the Sun, 3 degrees past the exact point and direct: receding.
    struct Case {
        LifeEventAspectDirection wanted;
        MT mars;
    };
    const Case cases[] = {{LifeEventAspectDirection::ANY, MT::VALID},
                          {LifeEventAspectDirection::APPROACHING, MT::NONE},
                          {LifeEventAspectDirection::RECEDING, MT::VALID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted.name().toStdString());
        const PrimaryCorrectionDirectionDetail d = detail({{P::SUN, false, false}}, {3}, {}, c.wanted);
        // An aspect with the wrong direction stays in the list with the verdict NONE, so Mars
        // remains at index 1 whatever the event asks for.
        ASSERT_EQ(d.aspects.size(), 4);
        EXPECT_EQ(d.aspects.at(1).matchingType, c.mars);
    }
    // The exact square to Jupiter suits an event that asks for an approaching aspect too.
    const PrimaryCorrectionDirectionDetail d = detail({{P::SUN, false, false}}, {4}, {}, LifeEventAspectDirection::APPROACHING);
    EXPECT_EQ(d.aspects.at(2).matchingType, MT::VALID);
}

TEST_F(CorrectionRules, AspectsThroughAConjunctionOnlyWhenTheRuleSaysSo)
{
    const PrimaryCorrectionDirectionDetail off = detail({{P::SUN, false, false}}, {4}, {});
    EXPECT_TRUE(std::none_of(off.aspects.begin(), off.aspects.end(), [](const auto& m) { return m.isWeakReference; }));

    // The reset in SetUp leaves this rule off, which the first half relies on.
    App::settings().rules.directionAspectThroughConjunction = true;
    const PrimaryCorrectionDirectionDetail on = detail({{P::SUN, false, false}}, {4}, {});
    // Venus's trine to the Moon joins under the Sun's letter; its square to Jupiter repeats the Sun's own
    // and is dropped; its conjunction with the Sun itself is not taken.
    ASSERT_EQ(on.aspects.size(), 5) << mapsOf(on).toStdString();
    // The borrowed entry comes right after the Sun's square to Jupiter, not at the end of the
    // list. Its text opens with the Sun's letter A, so only planet and isWeakReference reveal that
    // the trine is Venus's.
    const PrimaryCorrectionAspect& weak = on.aspects.at(3);
    EXPECT_EQ(weak.aspect, QStringLiteral("A  S  B "));
    EXPECT_TRUE(weak.isWeakReference);
    EXPECT_EQ(weak.planet, P::VENUS);
    EXPECT_EQ(weak.matchingType, MT::VALID) << "the Moon's houses 4 5 meet the event";
    EXPECT_FALSE(on.aspects.at(2).isWeakReference) << "the Sun's own square to Jupiter is kept";
}

TEST_F(CorrectionRules, ResultVerdicts)
{
    PrimaryCorrectionResult r;
    EXPECT_EQ(r.matchingType(), MT::NONE);
    EXPECT_FALSE(r.isValid());

    const auto make = [](const char* prefix, Planet p, Aspect a, MT own) {
        PrimaryCorrectionDirectionDetail d;
        d.prefix = QString::fromLatin1(prefix);
        d.planet = p;
        d.aspect = a;
        d.ownMatchingType = own;
        return d;
    };
    // The order matters: ONLY_DETERMINER and NONE are passed over, and WITH_CONJUNCTION then
    // decides because it precedes VALID. The details have no aspects, so each verdict rests on
    // ownMatchingType alone.
    r.details = {make("un", P::MARS, Aspect::TRINE, MT::ONLY_DETERMINER), make("uo", P::SUN, Aspect::SQUARE, MT::NONE),
                 make("Zo", P::SUN, Aspect::SQUARE, MT::WITH_CONJUNCTION),
                 make("Zo", P::MOON, Aspect::SQUARE, MT::VALID)};
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.matchingType(), MT::WITH_CONJUNCTION);
    EXPECT_EQ(r.getMatchingType(QStringLiteral("uo"), P::SUN, Aspect::SQUARE), MT::NONE);
    EXPECT_EQ(r.getMatchingType(QStringLiteral("un"), P::MARS, Aspect::TRINE), MT::ONLY_DETERMINER);
    // Prefix, planet and aspect must all agree; a combination that is not in the list gives NONE.
    EXPECT_EQ(r.getMatchingType(QStringLiteral("un"), P::MARS, Aspect::SQUARE), MT::NONE);
    r.details.removeLast();
    // Index 2 is the WITH_CONJUNCTION detail, so ONLY_DETERMINER and NONE remain, in that order.
    r.details.removeAt(2);
    EXPECT_EQ(r.matchingType(), MT::NONE) << "none valid: the last detail's type";
    EXPECT_EQ(MT(MT::WITH_CONJUNCTION).toString(), QStringLiteral("PrimaryDirectionMatchingType.WITH_CONJUNCTION"));
}

TEST(PrimaryCorrectionSignature, OneGroupPerDirectedAngle)
{
    PrimaryDirectionResult r;
    r.directions.directMC.append({P::SUN, Aspect::SQUARE, 0, 0});
    EXPECT_EQ(PrimaryCorrection::signature(r), QStringLiteral("#RA###"));
    r.directions.converseASC.append({P::MOON, Aspect::TRINE, 0, 0});
    r.directions.converseASC.append({P::PLUTO, Aspect::CONJUNCTION, 0, 0});
    // Four separators make five groups, and empty ones keep their place: the direct MC fills the
    // second, the converse ASC the fifth. Within a group each direction adds its aspect letter and
    // then its planet letter, with nothing between, so trine Moon and conjunct Pluto read SB and
    // MJ.
    EXPECT_EQ(PrimaryCorrection::signature(r), QStringLiteral("#RA###SBMJ"));
}

// A real chart and real life events: the solar return names the natal house, the directions come from
// the ephemeris.
class LifeEventCorrection : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        m_chart = Calc::radixFromHoroscope(m_fields);
    }

    // The event takes place at the birth place, so only its date varies between calls. The natal
    // moment goes in separately as the chart's Julian day.
    PrimaryCorrectionResult correct(int year, int month, int day)
    {
        PrimaryCorrectionEvent e;
        e.dateTime = ChartDateTime(year, month, day, 12);
        e.position = GeoPosition(19.05, 47.5);
        e.analogies = {1, 4, 7, 10};
        e.determines = {P::SUN, P::MOON};
        return PrimaryCorrection::calcLifeEvent(m_fields.location.position, m_chart.planets, m_chart.aspects,
                                                m_chart.houses, e, m_chart.julianDay);
    }

    RadixChartFields m_fields{ChartDateTime(1968, 3, 21, 6, 30, 0), TimeZoneType::MANUAL,
                              GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                          QStringLiteral("Europe/Budapest"), 3600),
                              1, 80};
    CalculationResult m_chart;
};

TEST_F(LifeEventCorrection, DetailsFollowTheDirectionsAndTheSolarReturnsHouse)
{
    int withDetails = 0;
    for (int year = 1980; year <= 2020; year += 2) {
        SCOPED_TRACE(year);
        const PrimaryCorrectionResult r = correct(year, 5, 10);
        const PrimaryDirectionList& d = r.directions.directions;
        ASSERT_EQ(r.details.size(), d.directASC.size() + d.directMC.size() + d.converseASC.size() + d.converseMC.size());
        // The house is used as an index below, less one, so a value outside 1 to 12 has to stop
        // the test here.
        ASSERT_GE(r.revolution.house, 1);
        ASSERT_LE(r.revolution.house, 12);
        const HouseAnalogies expected =
            Calc::getHouseAnalogies(*m_chart.houses.at(r.revolution.house - 1), m_chart.aspects, m_chart.planets);
        EXPECT_EQ(r.analogies, expected);
        QStringList prefixes;
        for (const PrimaryCorrectionDirectionDetail& detail : r.details) {
            prefixes << detail.prefix;
            for (const PrimaryCorrectionAspect& m : detail.aspects)
                EXPECT_EQ(m.aspect.size(), 8) << m.aspect.toStdString();
        }
        // The sort is stable, so details with the same prefix keep their places and the comparison
        // fails only if the groups themselves are out of order.
        QStringList order = prefixes;
        std::stable_sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
            static const QStringList rank{"un", "uo", "Zn", "Zo"};
            return rank.indexOf(a) < rank.indexOf(b);
        });
        EXPECT_EQ(prefixes, order);
        withDetails += r.details.isEmpty() ? 0 : 1;
    }
    // A year without directions passes the checks above with empty lists. Of the 21 years tried,
    // at least four must have details, or the loop would prove little.
    EXPECT_GT(withDetails, 3);
}

TEST_F(LifeEventCorrection, AnEventWithoutDirectionsMatchesNothing)
{
    // With every planet switched off nothing can be directed.
    for (auto& [letter, on] : App::settings().primaryDirectionsSettings.planets)
        on = false;
    const PrimaryCorrectionResult r = correct(1999, 8, 11);
    EXPECT_TRUE(r.directions.isEmpty());
    EXPECT_TRUE(r.details.isEmpty());
    EXPECT_EQ(r.matchingType(), MT::NONE);
    EXPECT_FALSE(r.isValid());
}

// The chart's own clock at a found moment: whatever its zone rule, the reading it was computed from comes
// back, also before the common era and in the Julian calendar.
TEST(ChartClock, AJulianDayGivesBackTheChartsOwnReading)
{
    App::setSettings(Settings());
    // The stored offset of 5400 seconds serves the manual cases: a reading of 10:00 is 08:30
    // universal time.
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"), 5400);
    // Local mean time runs 240 seconds per degree, so 19.0401 degrees give 4569.624 seconds,
    // whereas 19.05 give a whole 4572.
    const GeoLocation oddLongitude(QStringLiteral("Somewhere"), GeoPosition(19.0401, 47.5), QString(),
                                   QStringLiteral("Europe/Budapest"));
    const GeoLocation newYork(QStringLiteral("New York"), GeoPosition(-73.9857, 40.7484), QStringLiteral("US"),
                              QStringLiteral("America/New_York"), -18000);
    struct Case {
        const char* what;
        TimeZoneType type;
        GeoLocation place;
        ChartDateTime reading;
        int calendar;
    };
    // Several readings change date on the way. 22:00 on 31 December 1975 at five hours west is
    // 03:00 on 1 January 1976 universal time, and 00:30 on 1 January -500 falls back to 23:00 in
    // the year -501. One second after the last reading comes the year 1, as there is no year 0.
    // The leap day is valid because -45 is the astronomical year -44.
    const Case cases[] = {
        {"zone, summer time", TimeZoneType::ZONE, budapest, ChartDateTime(1985, 7, 15, 10, 0, 0), 1},
        {"universal time in a zoned place", TimeZoneType::GMT, budapest, ChartDateTime(1985, 7, 15, 10, 0, 0), 1},
        {"local mean time", TimeZoneType::LMT, budapest, ChartDateTime(1900, 5, 1, 10, 0, 0), 1},
        {"local mean time, offset with milliseconds", TimeZoneType::LMT, oddLongitude,
         ChartDateTime(1900, 5, 1, 23, 59, 59), 1},
        {"local apparent time in the west", TimeZoneType::LAT, newYork, ChartDateTime(1850, 1, 1, 0, 10, 0), 1},
        {"manual offset", TimeZoneType::MANUAL, budapest, ChartDateTime(1975, 4, 12, 10, 0, 0), 1},
        {"manual offset west", TimeZoneType::MANUAL, newYork, ChartDateTime(1975, 12, 31, 22, 0, 0), 1},
        {"B.C., Julian calendar", TimeZoneType::GMT, budapest, ChartDateTime(-44, 3, 15, 12, 0, 0), 0},
        {"B.C. across the new year", TimeZoneType::MANUAL, budapest, ChartDateTime(-500, 1, 1, 0, 30, 0), 0},
        {"a B.C. leap day", TimeZoneType::GMT, budapest, ChartDateTime(-45, 2, 29, 12, 0, 0, 0, CalendarType::Julian), 0},
        {"the last night before the era", TimeZoneType::GMT, budapest, ChartDateTime(-1, 12, 31, 23, 59, 59), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RadixChartFields chart{c.reading, c.type, c.place, c.calendar, 80};
        const CalendarType calendar = c.calendar == 0 ? CalendarType::Julian : CalendarType::Gregorian;
        const TimeZoneInfo gmt = ChartClock::toUniversal(c.reading, c.type, c.place.position, c.place.timezone,
                                                         c.place.timezoneOffset, calendar);
        const double jd = DateTimeExtension::toJulianDay(gmt.time, calendar);
        // The shifts also test moments the chart was not computed from. A Julian day of this size
        // held in a double resolves about 40 microseconds, so a single second survives, but the
        // result must be rounded and not cut off.
        for (const int seconds : {0, 1, -1800, 1800}) {
            const ChartDateTime back = DoubleExtension::toDateTimeFromHoroscope(jd + seconds / 86400.0, chart);
            // The sundial does not keep the mean clock's pace: half an hour on gains or loses a
            // fraction of a second of the equation of time.
            if (c.type == TimeZoneType::LAT && seconds != 0) {
                EXPECT_LE(std::abs(back.toMSecsSinceEpoch() - c.reading.addSecs(seconds).toMSecsSinceEpoch()), 1000)
                    << seconds;
            } else {
                EXPECT_EQ(back.toIsoString().toStdString(), c.reading.addSecs(seconds).toIsoString().toStdString())
                    << seconds;
            }
        }
    }
}

TEST(SearchInterval, HalfAnHourEitherSideOrTheWholeDay)
{
    App::setSettings(Settings());
    const RadixChartFields chart{ChartDateTime(1990, 6, 1, 10, 0, 0), TimeZoneType::MANUAL,
                                 GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                             QStringLiteral("Europe/Budapest"), 7200),
                                 1, 80};
    const double centre = Calc::radixFromHoroscope(chart).julianDay;
    PrimaryCorrectionSearchResult result{PrimaryCorrectionSearchMode::all, centre, {}};
    // The interval is read on the chart's own clock: the centre goes back to 10:00 local time, not
    // 08:00 universal. The empty hit list makes no difference.
    EXPECT_EQ(result.getInterval(chart), QStringLiteral("09:30:00 - 10:30:00"));

    result.mode = PrimaryCorrectionSearchMode::fullDay;
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    EXPECT_EQ(result.getInterval(chart), QStringLiteral("Egész nap"));
    // The label is looked up at each call, so the same result answers in the new language once
    // Texts::init() has run. Ending on English also keeps Hungarian from leaking into later tests.
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    EXPECT_EQ(result.getInterval(chart), QStringLiteral("Whole day"));
    EXPECT_EQ(result.mode.toString(), QStringLiteral("PrimaryCorrectionSearchMode.fullDay"));
}
