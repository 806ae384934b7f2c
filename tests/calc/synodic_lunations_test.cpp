/*
 * Checks the moments in a year when the Moon stands as far ahead of the Sun as in a given pair of
 * longitudes, and the signs, houses and polarity derived from them. Expected moments come from a
 * reference file, from the known spacing of lunar months, or from a chosen instant whose own phase
 * is fed back as the target. The derived values are recomputed from the ephemeris at each returned
 * moment.
 */
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/synodic_lunations.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvelle;

namespace {

// One minute as a fraction of a day, the unit of Julian day differences.
constexpr double kMinute = 1.0 / 1440;

class SynodicLunations : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

// One reference row: the year, the Moon and Sun longitudes whose difference sets the phase, and
// the expected moments as Julian days.
struct ReferenceYear {
    int year = 0;
    double moon = 0, sun = 0;
    QList<double> moments;
};

// tests/calc/fixtures/lunations.txt, written by tools/make_lunation_fixture.sh.
QList<ReferenceYear> referenceYears()
{
    QList<ReferenceYear> years;
    QFile file(test::sourceDir() + QStringLiteral("/tests/calc/fixtures/lunations.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return years;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (parts.value(0) != QLatin1String("lunation"))
            continue;
        ReferenceYear y{parts[1].toInt(), parts[2].toDouble(), parts[3].toDouble(), {}};
        // Field 4 holds the count and the moments follow from field 5, so a count of 13 reads
        // fields 5 to 17.
        for (int i = 0; i < parts[4].toInt(); ++i)
            y.moments.append(parts[5 + i].toDouble());
        years.append(y);
    }
    return years;
}

// Moon minus Sun, wrapped to the circle: longitudes of 10 and 350 give 20, not -340.
double phaseAt(double jd)
{
    return NumExtension::normalize(eph::calc(jd, eph::Moon).lon - eph::calc(jd, eph::Sun).lon);
}

} // namespace

TEST_F(SynodicLunations, MomentsMatchTheIndependentReferenceToAMinute)
{
    const QList<ReferenceYear> years = referenceYears();
    ASSERT_GE(years.size(), 9);
    for (const ReferenceYear& y : years) {
        SCOPED_TRACE(testing::Message() << "year " << y.year << " phase " << y.moon - y.sun);
        const QList<double> moments = synodicLunationMoments(y.year, y.moon, y.sun);
        ASSERT_EQ(moments.size(), y.moments.size());
        for (qsizetype i = 0; i < moments.size(); ++i)
            EXPECT_NEAR(moments[i], y.moments[i], kMinute) << i;
    }
}

// Twelve or thirteen a year, ascending, a lunar month apart, for phases all round the circle; the jump
// of the difference at the opposite phase adds nothing.
TEST_F(SynodicLunations, TwelveOrThirteenAscendingWithoutRepeats)
{
    for (int year : {1950, 2013, 2031}) {
        // Thirteen phases, from 3.7 to 355.3, cover the circle in steps of 29.3.
        for (double phase = 3.7; phase < 360; phase += 29.3) {
            SCOPED_TRACE(testing::Message() << year << " phase " << phase);
            const QList<double> moments = synodicLunationMoments(year, phase, 0.0);
            EXPECT_TRUE(moments.size() == 12 || moments.size() == 13) << moments.size();
            for (qsizetype i = 1; i < moments.size(); ++i) {
                // A repeated moment would give a gap near 0 and a skipped one a gap near 59 days;
                // both fall outside these limits.
                EXPECT_GT(moments[i] - moments[i - 1], 29.0);
                EXPECT_LT(moments[i] - moments[i - 1], 30.0);
            }
            // The Moon gains about 12 degrees a day on the Sun, so 1e-6 degree is less than a
            // hundredth of a second.
            for (double m : moments)
                EXPECT_NEAR(NumExtension::degDiff(phaseAt(m), phase), 0.0, 1e-6);
        }
    }
}

// A return in the last hours of 31 December belongs to the year; one just after 0h of 1 January to
// the next.
TEST_F(SynodicLunations, YearBounds)
{
    // The turn of the year; late lies 2.4 hours before it and early 14.4 minutes after.
    const double end = julianDay(2024, 1, 1, 0.0, CalendarType::Gregorian);
    const double late = end - 0.1;
    const double early = end + 0.01;
    // With the Sun at 0 the Moon argument is the phase itself, so the chosen instant is a return
    // by construction.
    QList<double> moments = synodicLunationMoments(2023, phaseAt(late), 0.0);
    ASSERT_FALSE(moments.isEmpty());
    EXPECT_NEAR(moments.last(), late, kMinute);
    moments = synodicLunationMoments(2023, phaseAt(early), 0.0);
    ASSERT_FALSE(moments.isEmpty());
    // The return at early belongs to 2024, so the list for 2023 has to stop before the turn of the
    // year.
    EXPECT_LT(moments.last(), end);
    EXPECT_NEAR(synodicLunationMoments(2024, phaseAt(early), 0.0).first(), early, kMinute);

    // 1 BC is the astronomical year 0.
    EXPECT_EQ(synodicLunationMoments(-1, 10, 0), synodicLunationMoments(0, 10, 0));
    EXPECT_GE(synodicLunationMoments(-1, 10, 0).first(), julianDay(0, 1, 1, 0.0, CalendarType::Gregorian));
}

TEST_F(SynodicLunations, SignsHousesAndPolarity)
{
    const GeoPosition budapest(19.04, 47.5);
    const double natal = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
    const CuspCollection natalCusps = Calc::houses(natal, budapest.latitude, budapest.longitude);
    const double natalMoon = eph::calc(natal, eph::Moon).lon;
    const double natalSun = eph::calc(natal, eph::Sun).lon;
    const QList<SynodicLunationsResult> list = calcSynodicLunations(natalCusps.houses, budapest, 2020, natalMoon, natalSun);
    ASSERT_EQ(list.size(), synodicLunationMoments(2020, natalMoon, natalSun).size());
    bool sawPlus = false, sawMinus = false;
    for (const SynodicLunationsResult& r : list) {
        const double moon = eph::calc(r.julianDay, eph::Moon).lon;
        const double sun = eph::calc(r.julianDay, eph::Sun).lon;
        EXPECT_EQ(r.moonSign, NumExtension::toZodiac(moon));
        EXPECT_EQ(r.sunSign, NumExtension::toZodiac(sun));
        // Aries, Gemini, .. "+"; Taurus, Cancer, .. "-".
        EXPECT_EQ(r.polarity, r.moonSign.index() % 2 == 0 ? QStringLiteral("+") : QStringLiteral("-"));
        (r.polarity == u"+" ? sawPlus : sawMinus) = true;
        // Cusps of the return moment itself; the natal houses below place the same longitudes
        // among the birth cusps instead.
        const CuspCollection cusps = Calc::houses(r.julianDay, budapest.latitude, budapest.longitude);
        EXPECT_EQ(r.moonHouse, NumExtension::toHouse(moon, cusps.houses));
        EXPECT_EQ(r.sunHouse, NumExtension::toHouse(sun, cusps.houses));
        EXPECT_EQ(r.moonNatalHouse, NumExtension::toHouse(moon, natalCusps.houses));
        EXPECT_EQ(r.sunNatalHouse, NumExtension::toHouse(sun, natalCusps.houses));
    }
    EXPECT_TRUE(sawPlus && sawMinus);
}

TEST_F(SynodicLunations, NonFiniteLongitudeIsAnError)
{
    // One bad value for each argument, NaN for the Moon and infinity for the Sun, so both are
    // covered.
    EXPECT_THROW(synodicLunationMoments(2020, std::numeric_limits<double>::quiet_NaN(), 0), Error);
    EXPECT_THROW(synodicLunationMoments(2020, 0, std::numeric_limits<double>::infinity()), Error);
}
