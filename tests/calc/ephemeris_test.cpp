#include "calc/ephemeris.h"
#include "calc/house_systems.h"
#include "calc/swetest_fixture.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/chart/fixed_stars.h"
#include "support/log_capture.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace orvelle;
using orvelle::test::angleGap;
using orvelle::test::kArcsecHundredth;

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// Whether the CPU reports which register states are in use, and whether the upper halves of the vector
// registers are.
bool canReadStateInUse()
{
    unsigned a, b, c, d;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0xd), "c"(1));
    return (a & 4) != 0;
}
bool upperHalvesInUse()
{
    unsigned a, d;
    __asm__ volatile("xgetbv" : "=a"(a), "=d"(d) : "c"(1));
    return (a & 4) != 0;
}
#else
bool canReadStateInUse() { return false; }
bool upperHalvesInUse() { return false; }
#endif

} // namespace

// Every value an independent swetest run printed for the reference charts, through our wrapper.
TEST(Ephemeris, AgreesWithSwetestToHundredthArcsecond)
{
    const auto charts = test::loadReferenceCharts();
    ASSERT_EQ(charts.size(), 10u);
    for (const auto& c : charts) {
        SCOPED_TRACE(QStringLiteral("jd %1 lat %2").arg(c.jd, 0, 'f', 6).arg(c.latitude).toStdString());
        for (const auto& [body, ref] : c.planets) {
            SCOPED_TRACE(body);
            const eph::Position ecl = eph::calc(c.jd, body);
            const eph::Position equ = eph::calc(c.jd, body, eph::Frame::Equatorial);
            EXPECT_LT(angleGap(ecl.lon, ref[0]), kArcsecHundredth);
            EXPECT_NEAR(ecl.lat, ref[1], kArcsecHundredth);
            EXPECT_NEAR(ecl.lonSpeed, ref[2], kArcsecHundredth);
            EXPECT_LT(angleGap(equ.lon, ref[3]), kArcsecHundredth);
            EXPECT_NEAR(equ.lat, ref[4], kArcsecHundredth);
        }
        EXPECT_LT(angleGap(eph::siderealTime(c.jd) * 15.0, c.siderealDegrees), kArcsecHundredth);
        for (const auto& [letter, ref] : c.houses) {
            SCOPED_TRACE(std::string(1, letter));
            const eph::Houses h = eph::houses(c.jd, c.latitude, c.longitude, letter);
            for (int i = 1; i <= 12; ++i)
                EXPECT_LT(angleGap(h.cusps[i], ref[i - 1]), kArcsecHundredth) << "cusp " << i;
            EXPECT_LT(angleGap(h.ascendant, ref[12]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.midheaven, ref[13]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.armc, ref[14]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.vertex, ref[15]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.equatorialAscendant, ref[16]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.coAscendantKoch, ref[17]), kArcsecHundredth);
            EXPECT_LT(angleGap(h.polarAscendant, ref[19]), kArcsecHundredth);
        }
        const eph::StarPosition ecl = eph::fixedStar(c.star, c.jd);
        const eph::StarPosition equ = eph::fixedStar(c.star, c.jd, eph::Frame::Equatorial);
        EXPECT_TRUE(ecl.name.startsWith(c.star + QLatin1Char(','))) << ecl.name.toStdString();
        EXPECT_LT(angleGap(ecl.position.lon, c.starValues[0]), kArcsecHundredth);
        EXPECT_NEAR(ecl.position.lonSpeed, c.starValues[1], kArcsecHundredth);
        EXPECT_LT(angleGap(equ.position.lon, c.starValues[2]), kArcsecHundredth);
        EXPECT_NEAR(equ.position.lat, c.starValues[3], kArcsecHundredth);
    }
    EXPECT_FALSE(eph::fellBackToAnalytical()) << "a date the data files cover was computed analytically";
}

TEST(Ephemeris, BadInputRaisesClearErrors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(eph::calc(nan, eph::Sun), Error);
    EXPECT_THROW(eph::houses(2451545.0, inf, 0, 'P'), Error);
    EXPECT_THROW(eph::houses(2451545.0, 47, nan, 'P'), Error);
    EXPECT_THROW(eph::houses(2451545.0, 47, 19, 'Z'), Error);
    EXPECT_THROW(eph::calc(2451545.0, 42), Error);
    EXPECT_THROW(eph::fixedStar(QStringLiteral("No Such Star"), 2451545.0), Error);

    // Year 6000 lies beyond every data file and beyond the analytical theory.
    try {
        eph::calc(julianDay(6000, 1, 1, 0, CalendarType::Gregorian), eph::Sun);
        FAIL() << "no error for a date outside the data files";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("outside the range"))) << e.what();
    }
    // Placidus has no cusps inside the polar circle; the caller decides what to do instead.
    EXPECT_THROW(eph::houses(2451545.0, 70, 19, 'P'), Error);
}

TEST(Ephemeris, StarNamesRefusedByTheIndexAreRetried)
{
    // The catalogue lists "Praesepe Cluster": only the sequential lookup accepts the short name.
    const eph::StarPosition s = eph::fixedStar(QStringLiteral("Praesepe"), 2451545.0);
    EXPECT_EQ(s.name, QStringLiteral("Praesepe Cluster,M44"));
    const eph::StarPosition byDesignation = eph::fixedStar(QStringLiteral(", xi-2Sgr"), 2451545.0);
    EXPECT_EQ(byDesignation.name, QStringLiteral(",xi-2Sgr"));
    EXPECT_NEAR(eph::fixedStar(QStringLiteral("Praesepe"), 2451545.0).position.lon, s.position.lon, 1e-12);
}

TEST(Ephemeris, CalendarRoundTripAndAngles)
{
    EXPECT_DOUBLE_EQ(julianDay(2000, 1, 1, 12.0, CalendarType::Gregorian), 2451545.0);
    int year, month, day;
    double hour;
    revJulianDay(julianDay(-44, 3, 15, 6.5, CalendarType::Julian), CalendarType::Julian, year, month, day, hour);
    EXPECT_EQ(year, -44);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 15);
    EXPECT_NEAR(hour, 6.5, 1e-7);

    // Ecliptic 90 degrees is the solstice point: right ascension 90, declination = obliquity.
    const double eps = eph::eclipticNutation(2451545.0).trueObliquity;
    const auto equ = eph::cotrans({90.0, 0.0, 1.0}, -eps);
    EXPECT_NEAR(equ[0], 90.0, 1e-9);
    EXPECT_NEAR(equ[1], eps, 1e-9);
    EXPECT_NEAR(eps, 23.437, 0.001);
    EXPECT_NEAR(eph::deltaT(2451545.0) * 86400.0, 63.8, 0.5);
}

// Each thread owns its set-up: a thread pointed at an empty folder falls back (and says so once) while
// the others keep computing from the files.
TEST(Ephemeris, DataPathIsPerThreadAndFallbackIsLoggedOnce)
{
    test::LogCapture log;
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const eph::Position fromFiles = eph::calc(2451545.0, eph::Moon);
    ASSERT_FALSE(eph::fellBackToAnalytical());

    eph::Position analytical;
    bool workerFellBack = false;
    std::thread worker([&] {
        eph::initThread(empty.path());
        analytical = eph::calc(2451545.0, eph::Moon);
        eph::calc(2451546.0, eph::Moon);
        workerFellBack = eph::fellBackToAnalytical();
        eph::closeThread();
    });
    worker.join();
    EXPECT_TRUE(workerFellBack);
    EXPECT_FALSE(eph::fellBackToAnalytical());
    EXPECT_EQ(log.lines.filter(QStringLiteral("analytical method")).size(), 1) << log.lines.join('\n').toStdString();
    // Close to the file positions but not the same numbers.
    EXPECT_LT(angleGap(analytical.lon, fromFiles.lon), 0.01);
    EXPECT_GT(angleGap(analytical.lon, fromFiles.lon), 1e-9);

    // The main thread still reads the files.
    const eph::Position again = eph::calc(2451545.0, eph::Moon);
    EXPECT_DOUBLE_EQ(again.lon, fromFiles.lon);
}

// A folder named before its files are in place: a thread's first call waits until the files are
// settled, and one that chose the named folder goes where they were settled.
TEST(Ephemeris, AnAnnouncedFolderIsWaitedForAndFollowedWhereItSettles)
{
    const QString before = eph::defaultDataPath();
    const eph::Position fromFiles = eph::calc(2451545.0, eph::Moon);
    QTemporaryDir empty; // set up on it, a thread would fall back to the analytical method
    ASSERT_TRUE(empty.isValid());
    eph::announceDefaultDataPath(empty.path());
    EXPECT_EQ(eph::defaultDataPath(), empty.path()) << "naming the folder does not wait";

    struct Seen {
        eph::Position moon;
        bool fellBack = true;
        QString path;
    };
    auto compute = [](Seen& seen, const QString& chosen) {
        return std::thread([&seen, chosen] {
            if (!chosen.isEmpty())
                eph::chooseDataPath(chosen);
            seen.moon = eph::calc(2451545.0, eph::Moon);
            seen.fellBack = eph::fellBackToAnalytical();
            seen.path = eph::threadDataPath();
            eph::closeThread();
        });
    };
    Seen early, chose;
    std::thread waiting = compute(early, {});
    std::thread choosing = compute(chose, empty.path());
    eph::settleDefaultDataPath(before);
    waiting.join();
    choosing.join();
    for (const Seen* seen : {&early, &chose}) {
        EXPECT_FALSE(seen->fellBack);
        EXPECT_EQ(seen->path, before);
        EXPECT_DOUBLE_EQ(seen->moon.lon, fromFiles.lon);
    }
    eph::setDefaultDataPath(before);
}

namespace {

// Every number of a house reading, or the message of its failure.
std::vector<double> houseNumbers(const std::function<eph::Houses()>& read, QString* failure)
{
    try {
        const eph::Houses h = read();
        std::vector<double> out(h.cusps.begin() + 1, h.cusps.end());
        out.insert(out.end(), h.cuspSpeeds.begin() + 1, h.cuspSpeeds.end());
        out.insert(out.end(), {h.ascendant, h.midheaven, h.armc, h.vertex, h.equatorialAscendant, h.coAscendantKoch,
                               h.coAscendantMunkasey, h.polarAscendant, h.ascendantSpeed, h.midheavenSpeed,
                               h.armcSpeed, h.vertexSpeed});
        return out;
    } catch (const Error& e) {
        *failure = e.message();
        return {};
    }
}

} // namespace

// A chart converts its moment to ephemeris time once for all its bodies; every number must stay what the
// per-body UT call gives, with the data files and with the analytical method alike.
TEST(Ephemeris, MomentGivesTheUtCallsNumbersExactly)
{
    auto compare = [](double jd, bool withHouses = true) {
        const eph::Moment at = eph::moment(jd);
        const eph::EclipticNutation m = eph::eclipticNutation(jd);
        for (const eph::EclipticNutation& n : {eph::eclipticNutation(at), eph::eclipticNutationForSpeeds(at)}) {
            ASSERT_EQ(n.trueObliquity, m.trueObliquity) << "jd " << jd;
            ASSERT_EQ(n.meanObliquity, m.meanObliquity) << "jd " << jd;
            ASSERT_EQ(n.nutationLongitude, m.nutationLongitude) << "jd " << jd;
            ASSERT_EQ(n.nutationObliquity, m.nutationObliquity) << "jd " << jd;
        }
        // The houses from the moment's nutation, every system, polar latitudes (and their failures) included.
        const double sidereal = eph::siderealTime(jd, m);
        for (const HouseSystem& system : withHouses ? HouseSystems::all() : QList<HouseSystem>()) {
            for (const double latitude : {47.5, -33.9, 67.2, -80.0}) {
                QString failure, utFailure;
                const auto mine = houseNumbers(
                    [&] { return eph::houses(at, latitude, 19.05, system.letter, m, sidereal); }, &failure);
                const auto ut = houseNumbers([&] { return eph::houses(jd, latitude, 19.05, system.letter); }, &utFailure);
                ASSERT_EQ(failure, utFailure) << "jd " << jd << " system " << system.letter << " latitude " << latitude;
                ASSERT_EQ(mine, ut) << "jd " << jd << " system " << system.letter << " latitude " << latitude;
            }
        }
        for (int body = eph::Sun; body <= eph::TrueNode; ++body) {
            for (const eph::Frame frame : {eph::Frame::Ecliptic, eph::Frame::Equatorial}) {
                const eph::Position a = eph::calc(at, body, frame);
                const eph::Position b = eph::calc(jd, body, frame);
                const double x[] = {a.lon, a.lat, a.dist, a.lonSpeed, a.latSpeed, a.distSpeed};
                const double y[] = {b.lon, b.lat, b.dist, b.lonSpeed, b.latSpeed, b.distSpeed};
                for (int k = 0; k < 6; ++k)
                    ASSERT_EQ(x[k], y[k]) << "jd " << jd << " body " << body << " field " << k;
            }
            ASSERT_EQ(eph::eclipticLongitude(at, body), eph::eclipticLongitude(jd, body)) << "jd " << jd << " body " << body;
        }
    };
    for (int year = 1000; year <= 2400; year += 7)
        compare(julianDay(year, 1 + year % 12, 1 + year % 28, (year % 24) + 0.37, CalendarType::Gregorian),
                year % 35 == 0);
    compare(julianDay(-3000, 3, 1, 6.0, CalendarType::Gregorian));
    compare(julianDay(4800, 9, 9, 18.5, CalendarType::Gregorian));

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    std::thread analytical([&] {
        eph::initThread(empty.path());
        compare(2451545.0);
        compare(2299160.5);
        eph::closeThread();
    });
    analytical.join();
}

TEST(Ephemeris, EveryBuiltInStarResolves)
{
    for (const FixedStarEntry& star : FixedStars::builtIn()) {
        SCOPED_TRACE(star.key.toStdString());
        EXPECT_NO_THROW(eph::fixedStar(star.key, 2451545.0));
    }
    EXPECT_FALSE(eph::fellBackToAnalytical());
}

// The stars of one moment reduced together against the library's own call for each star, over the
// default selection and dates from 1000 to 2400 (different seasons: the annual aberration and the Sun's
// light bending change through the year).
TEST(Ephemeris, SharedStarReductionAgreesWithEachStarsOwnCall)
{
    QStringList names;
    for (const FixedStarEntry& star : FixedStars::builtIn())
        names << star.key;
    constexpr double kThousandthArcsec = 0.001 / 3600.0;
    const struct Case {
        int year, month, day;
        double hour;
    } cases[] = {
        {1000, 1, 1, 0.0},  {1000, 7, 15, 12.0}, {1250, 3, 21, 6.5},  {1500, 10, 2, 18.0}, {1650, 5, 30, 3.0},
        {1800, 12, 24, 21.0}, {1900, 1, 1, 0.0}, {1975, 4, 12, 9.0}, {2000, 1, 1, 12.0}, {2000, 8, 20, 0.0},
        {2024, 6, 21, 15.25}, {2100, 2, 28, 23.9}, {2200, 9, 9, 9.0}, {2300, 11, 30, 1.0}, {2400, 12, 31, 23.0},
    };
    double worstLon = 0, worstLat = 0, worstSpeed = 0;
    for (int pass = 0; pass < 2; ++pass) { // the first pass meets each name for the first time
        for (const Case& c : cases) {
            const double jd = julianDay(c.year, c.month, c.day, c.hour,
                                        c.year < 1583 ? CalendarType::Julian : CalendarType::Gregorian);
            SCOPED_TRACE(QStringLiteral("%1-%2-%3 %4h pass %5").arg(c.year).arg(c.month).arg(c.day).arg(c.hour).arg(pass).toStdString());
            const std::vector<eph::StarResult> together = eph::fixedStars(names, jd);
            ASSERT_EQ(together.size(), size_t(names.size()));
            int shared = 0;
            for (qsizetype i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i].toStdString());
                const eph::StarResult& r = together[size_t(i)];
                ASSERT_TRUE(r.star) << r.error.toStdString();
                const eph::StarPosition alone = eph::fixedStar(names[i], jd);
                EXPECT_EQ(r.star->name, alone.name);
                worstLon = std::max(worstLon, angleGap(r.star->position.lon, alone.position.lon));
                worstLat = std::max(worstLat, std::fabs(r.star->position.lat - alone.position.lat));
                worstSpeed = std::max(worstSpeed, std::fabs(r.star->position.lonSpeed - alone.position.lonSpeed));
                EXPECT_LT(angleGap(r.star->position.lon, alone.position.lon), kThousandthArcsec);
                EXPECT_LT(std::fabs(r.star->position.lat - alone.position.lat), kThousandthArcsec);
                EXPECT_NEAR(r.star->position.lonSpeed, alone.position.lonSpeed, 1e-6);
                const eph::Position equ = eph::fixedStar(names[i], jd, eph::Frame::Equatorial).position;
                EXPECT_LT(angleGap(r.rightAscension, equ.lon), kThousandthArcsec);
                EXPECT_LT(std::fabs(r.declination - equ.lat), kThousandthArcsec);
                shared += r.sharedReduction ? 1 : 0;
                if (!r.sharedReduction) { // the library's own answer, whatever it computed before this star
                    EXPECT_EQ(r.star->position.lon, alone.position.lon);
                    EXPECT_EQ(r.star->position.lat, alone.position.lat);
                    EXPECT_EQ(r.star->position.lonSpeed, alone.position.lonSpeed);
                }
            }
            // Praesepe's record is in the FK5 frame and goes to the library; a star by the Sun may too.
            EXPECT_GE(shared, names.size() - 2) << "stars left to the library one by one";
        }
    }
    RecordProperty("worst", QStringLiteral("lon %1\" lat %2\" speed %3 deg/day")
                                .arg(worstLon * 3600).arg(worstLat * 3600).arg(worstSpeed).toStdString());
}

// Beside the Sun the library bends the light by its own model of the solar disc: such a star comes from
// the library itself, unchanged; a name the catalogue lacks fails alone.
TEST(Ephemeris, SharedStarReductionLeavesStarsBySunToTheLibrary)
{
    const QStringList names{QStringLiteral("Regulus"), QStringLiteral("No Such Star"), QStringLiteral("Spica")};
    const double start = julianDay(2024, 6, 1, 0, CalendarType::Gregorian);
    const double conjunction = eph::sunCrossing(eph::fixedStar(names[0], start).position.lon, start);
    const std::vector<eph::StarResult> r = eph::fixedStars(names, conjunction);
    ASSERT_EQ(r.size(), 3u);
    ASSERT_TRUE(r[0].star);
    EXPECT_FALSE(r[0].sharedReduction);
    EXPECT_EQ(r[0].star->position.lon, eph::fixedStar(names[0], conjunction).position.lon);
    EXPECT_FALSE(r[1].star);
    EXPECT_FALSE(r[1].error.isEmpty());
    ASSERT_TRUE(r[2].star);
    EXPECT_TRUE(r[2].sharedReduction);
}

// Entries reused from a call before come out as a fresh call's, whatever they held: a star where a failure was,
// a failure where a star was, one name for another, a list grown and shrunk.
TEST(Ephemeris, StarsIntoEntriesOfACallBeforeAreAFreshCallsStars)
{
    const QString regulus = QStringLiteral("Regulus"), spica = QStringLiteral("Spica"),
                  missing = QStringLiteral("No Such Star"), praesepe = QStringLiteral("Praesepe");
    const QList<QStringList> lists = {
        {regulus, missing, spica, praesepe},
        {regulus, spica, missing},
        {missing, regulus, spica, praesepe, spica},
        {spica},
    };
    std::vector<eph::StarResult> reused;
    double jd = 2451545.0;
    for (const QStringList& names : lists) {
        jd += 40.3;
        SCOPED_TRACE(names.join(QLatin1Char('|')).toStdString());
        eph::fixedStars(names, jd, reused);
        const std::vector<eph::StarResult> fresh = eph::fixedStars(names, jd);
        ASSERT_EQ(reused.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(bool(reused[i].star), bool(fresh[i].star));
            if (fresh[i].star) {
                EXPECT_EQ(reused[i].star->name, fresh[i].star->name);
                EXPECT_EQ(reused[i].star->position.lon, fresh[i].star->position.lon);
                EXPECT_EQ(reused[i].star->position.lonSpeed, fresh[i].star->position.lonSpeed);
            }
            EXPECT_EQ(reused[i].rightAscension, fresh[i].rightAscension);
            EXPECT_EQ(reused[i].declination, fresh[i].declination);
            EXPECT_EQ(reused[i].error, fresh[i].error);
            EXPECT_EQ(reused[i].sharedReduction, fresh[i].sharedReduction);
        }
    }
}

// The directions take the ascendant and midheaven of an ARMC from Porphyry, the quickest system: every other
// system gives the same angles wherever it computes at all, except five that turn the midheaven round
// inside the polar circles.
TEST(Ephemeris, AnglesOfAnArmcAreTheSameInEverySystemButFive)
{
    const QByteArray turning("CIRTY");
    for (const HouseSystem& system : HouseSystems::all()) {
        SCOPED_TRACE(std::string(1, system.letter));
        int differ = 0;
        for (double latitude = -89.5; latitude <= 89.5; latitude += 6.1) {
            for (double armc = -370; armc < 730; armc += 17.3) {
                for (const double eps : {22.9, 23.44, 24.1}) {
                    eph::Houses h;
                    try {
                        h = eph::housesFromArmc(armc, latitude, eps, system.letter);
                    } catch (const Error&) {
                        continue; // the directions use Porphyry there too
                    }
                    const eph::Houses porphyry = eph::housesFromArmc(armc, latitude, eps, 'O');
                    EXPECT_EQ(h.ascendant, porphyry.ascendant);
                    differ += h.midheaven != porphyry.midheaven ? 1 : 0;
                }
            }
        }
        if (turning.contains(system.letter))
            EXPECT_GT(differ, 0);
        else
            EXPECT_EQ(differ, 0);
    }
}

// Qt's string hash can return with the vector registers' upper halves in use, which makes every
// legacy-SSE instruction after it several times slower; the engine's calls start with them clear.
TEST(Ephemeris, AStringHashLeavesTheEngineRunningAtFullSpeed)
{
    if (!canReadStateInUse())
        GTEST_SKIP() << "this CPU does not tell which register states are in use";
    QHash<QString, int> names;
    const QString key = QStringLiteral("a name longer than thirty-two bytes, hashed in wide steps");
    names.insert(key, 1);
    const auto dirty = [&] { return names.constFind(key) != names.cend() && upperHalvesInUse(); };
    if (!dirty())
        GTEST_SKIP() << "on this CPU the string hash leaves the upper halves clear";
    const double jd = 2451545.0;
    const struct {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"a body", [&] { eph::calc(jd, eph::Mars); }},
        {"the houses", [&] { eph::houses(jd, 47.5, 19.05, 'P'); }},
        {"the stars", [&] { eph::fixedStars({QStringLiteral("Aldebaran"), QStringLiteral("Regulus")}, jd); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dirty());
        c.call();
        EXPECT_FALSE(upperHalvesInUse());
    }
}
