#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/ephemeris.h"
#include "calc/primary_correction_directions.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvelle;
using correction::DirectionSweep;

namespace {

std::string sweepListText(const QList<PrimaryDirectionListItem>& items)
{
    std::string out;
    for (const PrimaryDirectionListItem& item : items)
        out += (item.toString() + QStringLiteral(" %1/%2;").arg(item.start, 0, 'g', 17).arg(item.end, 0, 'g', 17))
                   .toStdString();
    return out;
}

// Every field of a direction result, to the bit.
std::string sweepResultText(const PrimaryDirectionResult& r)
{
    const PrimaryDirectionList& d = r.directions;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 ")
               .arg(r.julianDay, 0, 'g', 17)
               .arg(r.days, 0, 'g', 17)
               .arg(r.directMC, 0, 'g', 17)
               .arg(r.directAsc, 0, 'g', 17)
               .arg(r.converseMC, 0, 'g', 17)
               .arg(r.converseAsc, 0, 'g', 17)
               .toStdString()
        + sweepListText(d.directMC) + " | " + sweepListText(d.directASC) + " | " + sweepListText(d.converseMC)
        + " | " + sweepListText(d.converseASC);
}

Settings sweepSettings(std::optional<double> orbis, bool nodes, bool trueNode)
{
    Settings s;
    auto planets = DirectionsSettings::defaultPlanets();
    if (nodes) {
        planets.insert(QStringLiteral("K"), true);
        planets.insert(QStringLiteral("L"), true);
        planets.insert(QStringLiteral("C"), false);
    }
    s.primaryDirectionsSettings = PrimaryDirectionsSettings(planets, orbis.value_or(s.primaryDirectionsSettings.orbis));
    if (trueNode)
        s.moonNodeType = MoonNodeType::TRUE;
    return s;
}

} // namespace

// The sweep skips a planet's longitude only where it cannot change a comparison, so each moment's
// directions are Directions::primaryAt's to the bit: through runs of seconds, of ten seconds, backwards,
// after jumps, with the nodes switched on and with orbs from none to wide.
TEST(DirectionSweep, GivesPrimaryAtsDirectionsAtEveryMoment)
{
    struct Case {
        const char* name;
        std::optional<double> orbis;
        bool nodes;
        bool trueNode;
    };
    const Case cases[] = {
        {"defaults", std::nullopt, false, false},
        {"no orb", 0.0, false, false},
        {"wide orb, nodes", 2.5, true, false},
        {"true node", 1.0, true, true},
    };
    const GeoPosition place(-74.0, 40.7);
    const double birth = 2447000.3;
    const QList<double> eventDays = {birth - 400.25, birth + 3000.5, birth + 9131.1, birth + 20000.75};
    QList<double> obliquities;
    for (double day : eventDays)
        obliquities.append(eph::eclipticNutation(day).trueObliquity);

    QList<double> moments;
    for (int k = 0; k < 1500; ++k)
        moments.append(birth + k / 86400.0);
    for (int k = 1; k < 600; ++k)
        moments.append(birth - k * 10.0 / 86400.0);
    for (int k = 0; k < 300; ++k)
        moments.append(birth + 0.7 + k * 10.0 / 86400.0); // a jump, then on
    moments.append(birth - 40.0); // far back
    moments.append(birth - 40.0 + 1.0 / 86400.0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App::setSettings(sweepSettings(c.orbis, c.nodes, c.trueNode));
        DirectionSweep sweep(place, eventDays, obliquities);
        int directed = 0;
        for (double t : moments) {
            sweep.moveTo(t);
            // The sidereal time as the search takes it, from the moment's nutation.
            const double siderealTime = eph::siderealTime(t, eph::eclipticNutation(eph::moment(t)));
            const PrimaryDirectionsContext context =
                Directions::primaryContext(place, Calc::planetLongitudes(t), t, 'P', siderealTime);
            for (qsizetype e = 0; e < eventDays.size(); ++e) {
                const PrimaryDirectionResult expected = Directions::primaryAt(context, eventDays[e], obliquities[e]);
                directed += expected.isEmpty() ? 0 : 1;
                ASSERT_EQ(sweepResultText(sweep.directions(e)), sweepResultText(expected))
                    << "moment " << QString::number(t, 'g', 17).toStdString() << " event " << e;
            }
        }
        if (!c.orbis || *c.orbis > 0) {
            EXPECT_GT(directed, 100) << "the case should direct planets";
        }
    }
    App::setSettings(Settings());
}

// The bounds the sweep widens a longitude by hold the library's own speeds with room to spare, over the
// centuries its files cover.
TEST(DirectionSweep, ItsSpeedBoundsHoldTheLibrarysSpeeds)
{
    for (int body = eph::Sun; body <= eph::Pluto; ++body) {
        SCOPED_TRACE(body);
        double fastest = 0;
        for (double t = 2378496.5; t < 2524593.5; t += 9.13) // 1800 to 2200
            fastest = std::max(fastest, std::fabs(eph::calc(t, body).lonSpeed));
        EXPECT_LT(fastest * 1.3, DirectionSweep::speedBound(body)) << "fastest " << fastest;
    }
    EXPECT_TRUE(std::isinf(DirectionSweep::speedBound(eph::MeanNode)));
    EXPECT_TRUE(std::isinf(DirectionSweep::speedBound(eph::TrueNode)));
}
