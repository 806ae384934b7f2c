/*
 * Feeds lists of positions to three spreading functions of Utils and compares the plot positions
 * they write with worked values. The helpers set plotPosition to -1 beforehand, so a record that
 * was not written shows up, and collect the results in the order the list has after the call.
 * preventOverlapping is checked on shared AstroObject records, first with hand-made cases and then
 * with seeded random ones; the other two functions work on positioned items held by value and on
 * maps with named entries.
 */
#include "wheel/label_spreading.h"

#include "core/app.h"
#include "core/chart/astro_object.h"
#include "core/settings/settings.h"
#include "wheel/touchable_area.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QVariantMap>
#include <memory>
#include <random>

namespace orvelle {
namespace {

// Chart points whose plotted position is still unset (-1).
QList<AstroObjectPtr> points(const QList<double>& longitudes)
{
    QList<AstroObjectPtr> out;
    for (double longitude : longitudes) {
        out << std::make_shared<AstroObject>(QStringLiteral("A"), longitude);
        out.last()->plotPosition = -1;
    }
    return out;
}

template <typename List>
QList<double> plotPositionsOf(const List& list)
{
    QList<double> out;
    for (const auto& p : list)
        out << p->plotPosition;
    return out;
}

// A size mismatch leaves only this helper, before the loop could index past the shorter list; the
// calling test goes on.
void expectNear(const QList<double>& actual, const QList<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "at " << i;
}

TEST(PreventOverlapping, SpreadsCrowdsEvenlyAboutTheirMean)
{
    struct Case {
        const char* what;
        QList<double> longitudes;
        QList<double> plotted; // in ascending order of longitude
    };
    // With a gap of 8, n points about the mean m start at m - (n - 1) * 4. For 100, 103 and 115
    // the first two go to 97.5 and 105.5; 115 is 9.5 further on and stays, while 112 would be only
    // 6.5 further, so there all three spread about 105. With 355, 2 and 6 the first counts as -5,
    // which gives the mean 1 and the places -7, 1 and 9, with -7 written as 353.
    const Case cases[] = {
        {"three planets two degrees apart", {10, 12, 14}, {4, 12, 20}},
        {"a tight cluster", {100, 101, 102}, {93, 101, 109}},
        {"a neighbour just far enough stays alone", {100, 103, 115}, {97.5, 105.5, 115}},
        {"a neighbour the spread cluster would reach joins it", {100, 103, 112}, {97, 105, 113}},
        {"a cluster across 0 degrees", {2, 355, 6}, {1, 9, 353}},
        {"points at least the gap apart keep their place", {0, 90, 98, 270}, {0, 90, 98, 270}},
        {"two points at the same longitude", {100, 100}, {96, 104}},
        {"three at the same longitude", {50, 50, 50}, {42, 50, 58}},
        {"coinciding points among others", {200, 10, 10}, {6, 14, 200}},
        {"the same longitude at 0 degrees", {0, 0}, {356, 4}},
        // A lone point and a crowd whose spread reaches back past it: one run about the mean of all six.
        {"a crowd spread into its lone neighbour", {100, 110, 110.5, 111, 111.5, 112},
         {89.1666666666667, 97.1666666666667, 105.1666666666667, 113.1666666666667, 121.1666666666667,
          129.1666666666667}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<AstroObjectPtr> list = points(c.longitudes);
        Utils::preventOverlapping(list, 8);
        // The call sorts the list in place, so the results line up with the ascending expectations
        // and not with c.longitudes: 2, 355, 6 comes back as 2, 6, 355.
        expectNear(plotPositionsOf(list), c.plotted);
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_LE(list[i - 1]->longitude, list[i]->longitude); // reordered by longitude
    }
}

TEST(PreventOverlapping, WritesTheSharedRecordsAndLeavesALonePointAlone)
{
    QList<AstroObjectPtr> one = points({123});
    Utils::preventOverlapping(one, 8);
    // A single point keeps the -1 that points() gave it, so whoever draws it must take its place
    // from the longitude.
    EXPECT_EQ(one[0]->plotPosition, -1);

    App::setSettings(Settings()); // planets grade their dignity from the settings
    const QList<PlanetInfoPtr> chart{std::make_shared<PlanetInfo>(Planet::MOON, 1, 31),
                                     std::make_shared<PlanetInfo>(Planet::SUN, 1, 30)};
    // Copying the list copies only the shared pointers: sorting ring leaves the order of chart
    // alone, while the new plot positions show through both lists. The mean of 30 and 31 is 30.5,
    // so a gap of 6 gives 27.5 and 33.5.
    QList<PlanetInfoPtr> ring = chart; // the layer's list shares the chart's records
    Utils::preventOverlapping(ring, 6);
    EXPECT_EQ(ring[0]->planet, Planet::SUN);
    EXPECT_DOUBLE_EQ(chart[1]->plotPosition, 27.5);
    EXPECT_DOUBLE_EQ(chart[0]->plotPosition, 33.5);
    EXPECT_DOUBLE_EQ(chart[0]->longitude, 31); // the true position is kept
}

TEST(PreventOverlapping, AWholeRingOfCrowdedPointsStartsBehindTheFirstLargestGap)
{
    // Every gap is 5 degrees: the first one (0 to 5) counts as the largest, so the run starts
    // at 5 and ends with 0 carried to 360; the run is wider than the circle.
    QList<double> longitudes;
    for (int i = 0; i < 72; ++i)
        longitudes << 5.0 * i;
    QList<AstroObjectPtr> list = points(longitudes);
    Utils::preventOverlapping(list, 8);
    // The mean is 182.5 and half the run 284, so first is -101.5. Longitude 5, at index 1 after
    // sorting, opens the run at 258.5; longitude 0, at index 0, closes it at 466.5, which is 106.5
    // on the circle.
    const double first = (5 + 360) / 2.0 - 71 * 8 / 2.0; // mean of 5..360 less half the run
    EXPECT_NEAR(list[1]->plotPosition, first + 360, 1e-9);
    EXPECT_NEAR(list[0]->plotPosition, NumExtension::normalize(first + 71 * 8), 1e-9);
    for (const AstroObjectPtr& p : list) {
        EXPECT_GE(p->plotPosition, 0);
        EXPECT_LT(p->plotPosition, 360);
    }
}

TEST(PreventOverlapping, AnyStelliumEndsAtLeastTheGapApartInTheOrderOfItsLongitudes)
{
    // Five to seven points within 30 degrees among others anywhere, and sometimes a crowded
    // whole ring that only just fits around the circle.
    std::mt19937 random(20200112);
    std::uniform_real_distribution<double> anywhere(0, 360), window(0, 30);
    for (int trial = 0; trial < 3000; ++trial) {
        const double gap = trial % 3 == 0 ? 6 : 8;
        QList<double> longitudes;
        const double start = anywhere(random);
        const int crowd = 5 + trial % 3;
        for (int i = 0; i < crowd; ++i)
            longitudes << NumExtension::normalize(start + window(random));
        // Every tenth trial fills the ring to its limit, 60 points for a gap of 6 or 45 for a gap
        // of 8. The number times the gap is then exactly 360, which leaves no step any slack.
        const int others = trial % 10 == 9 ? int(360 / gap) - crowd : trial % 8;
        for (int i = 0; i < others; ++i)
            longitudes << anywhere(random);
        SCOPED_TRACE(QStringLiteral("trial %1, gap %2").arg(trial).arg(gap).toStdString());

        QList<AstroObjectPtr> list = points(longitudes);
        Utils::preventOverlapping(list, gap);
        // Walking the points in the order of their longitudes goes round the circle exactly once,
        // and every step is at least the gap.
        double round = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The modulo joins the last point to the first. A point plotted out of order makes a
            // step wrap most of the way round, so the sum would come to 720 or more.
            const double step = NumExtension::normalize(list[(i + 1) % list.size()]->plotPosition - list[i]->plotPosition);
            EXPECT_GE(step, gap - 1e-6) << "after " << list[i]->longitude;
            round += step;
        }
        EXPECT_NEAR(round, 360, 1e-6);
        if (HasFailure())
            return;
    }
}

using Direction = LayerPositionedItem<QString>;

Direction direction(double position)
{
    Direction d(QStringLiteral("AM"), position);
    d.plotPosition = -1;
    return d;
}

TEST(PreventOverlappingWithPositionedItem, SpreadsTheMarksAsOneRun)
{
    const double s = 11.459155902616466;
    struct Case {
        const char* what;
        QList<double> positions;
        QList<double> plotted; // in ascending order of position
    };
    // Unlike with preventOverlapping, marks are drawn together even when far apart: 100 and 200
    // both end s / 2 from their mean of 150. For 350 and 10 the mean has to be taken across 0, not
    // as 180; after sorting, 10 comes first and lands on s / 2.
    const Case cases[] = {
        {"two marks far apart are still one run", {100, 200}, {150 - s / 2, 150 + s / 2}},
        {"unsorted marks", {110, 100}, {105 - s / 2, 105 + s / 2}},
        {"marks on both sides of 0 stay around 0", {350, 10}, {s / 2, 360 - s / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Direction> items;
        for (double position : c.positions)
            items << direction(position);
        Utils::preventOverlappingWithPositionedItem(items);
        QList<double> got;
        for (const Direction& d : items)
            got << d.plotPosition;
        expectNear(got, c.plotted);
    }

    QList<Direction> one{direction(42)};
    Utils::preventOverlappingWithPositionedItem(one);
    EXPECT_EQ(one[0].plotPosition, -1);
}

TEST(PreventOverlappingWithPositionedItem, MarksThatCannotFitShareTheCircleEvenly)
{
    // The two counts lie on either side of the limit: 31 steps of s take about 355.2 degrees and
    // fit, 32 would take about 366.7. For 32 the spacing therefore drops to 11.25, and the marks
    // start at 0 instead of being centred on their mean.
    for (int n : {31, 32}) {
        SCOPED_TRACE(n);
        QList<Direction> items;
        for (int i = 0; i < n; ++i)
            items << direction(100.0 + i * 0.5);
        Utils::preventOverlappingWithPositionedItem(items);
        const double s = 11.459155902616466;
        const double mean = 100.0 + (n - 1) * 0.25;
        for (int i = 0; i < n; ++i) {
            const double expected =
                n == 32 ? 360.0 / 32 * i : NumExtension::normalize(mean - (n - 1) * s / 2 + i * s);
            EXPECT_NEAR(items[i].plotPosition, expected, 1e-9) << "item " << i;
        }
    }
}

TEST(PreventOverlappingWithMap, PushesNeighboursOnTheRibbonApart)
{
    struct Case {
        const char* what;
        QList<double> positions;
        QList<double> plotted;
    };
    // Results are not brought back into 0 to 360, as -6 shows. A lone mark has its position
    // written over the initial 0, whereas the two list functions leave a single item untouched.
    const Case cases[] = {
        {"two marks 10 apart each move by 6", {0, 10}, {-6, 16}},
        {"a far mark does not move", {0, 100}, {0, 100}},
        {"a lone mark ends where it is", {40}, {40}},
        {"the backward pass runs to the first mark", {0, 10, 20}, {-11.625, 10.375, 31.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QMap<QString, double>> marks;
        for (double position : c.positions)
            marks << QMap<QString, double>{{"position", position}, {"plotPosition", 0}};
        Utils::preventOverlappingWithMap(marks);
        QList<double> got;
        for (const auto& mark : marks) {
            got << mark["plotPosition"];
        }
        expectNear(got, c.plotted);
    }

    // These maps start without a plotPosition entry, so the call has to add it.
    QList<QVariantMap> variants{{{"position", 0.0}}, {{"position", 10.0}}};
    Utils::preventOverlappingWithMap(variants);
    EXPECT_DOUBLE_EQ(variants[0]["plotPosition"].toDouble(), -6);
    EXPECT_DOUBLE_EQ(variants[1]["plotPosition"].toDouble(), 16);
    EXPECT_DOUBLE_EQ(variants[1]["position"].toDouble(), 10);
}

} // namespace
} // namespace orvelle
