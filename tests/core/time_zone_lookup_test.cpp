/*
 * Checks that coordinates are turned into time zone names: against a large table of known points,
 * at the poles, out of range and from several threads at once. loadReference reads the table from
 * the source tree for both the full comparison and the threaded test. A bad fixture line fails the
 * running test without stopping the reading.
 */
#include "core/errors.h"
#include "core/time/time_zone_lookup.h"
#include "support/test_paths.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace orvelle;

namespace {

struct Reference
{
    double latitude, longitude;
    QString zone, label;
};

std::vector<Reference> loadReference()
{
    QFile file(test::sourceDir() + QStringLiteral("/tests/core/fixtures/time_zone_reference.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    std::vector<Reference> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() < 3) {
            ADD_FAILURE() << "bad fixture line: " << line.toStdString();
            continue;
        }
        // The label is optional: value(3) gives an empty string on a row of three fields, where
        // f[3] would be out of range.
        rows.push_back({f[0].toDouble(), f[1].toDouble(), f[2], f.value(3)});
    }
    return rows;
}

} // namespace

// Settlements, points 1 km either side of land borders (Sopron, Spain-Portugal, Indiana, Arizona)
// and points at sea, with the zones the boundary data itself gives there.
TEST(TimeZoneLookup, AnswersTheSourceZoneForEveryReferencePoint)
{
    const std::vector<Reference> rows = loadReference();
    ASSERT_GT(rows.size(), 100000u);
    int mismatches = 0;
    for (const Reference& r : rows) {
        const QString zone = TimeZoneLookup::zoneAt(r.latitude, r.longitude);
        // Only the first 20 mismatches are printed; the count runs on, so the final check shows
        // the full number.
        if (zone != r.zone && ++mismatches <= 20)
            ADD_FAILURE() << r.latitude << ", " << r.longitude << " " << r.label.toStdString() << ": got "
                          << zone.toStdString() << ", expected " << r.zone.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TimeZoneLookup, NauticalZonesFollowLongitudeBands)
{
    struct Case { double longitude; const char* zone; };
    // Etc names carry the reversed sign: Etc/GMT-1 is an hour ahead of UTC. Bands are 15 degrees
    // wide and own their western edge, so 7.5 starts a new band while -7.5 stays in Etc/GMT. 180
    // answers as -180 does.
    const Case cases[] = {
        {0.0, "Etc/GMT"}, {7.4, "Etc/GMT"}, {7.5, "Etc/GMT-1"}, {-7.5, "Etc/GMT"}, {-7.6, "Etc/GMT+1"},
        {172.5, "Etc/GMT-12"}, {179.9, "Etc/GMT-12"}, {180.0, "Etc/GMT+12"}, {-180.0, "Etc/GMT+12"},
        {-172.4, "Etc/GMT+11"}, {100.0, "Etc/GMT-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitude);
        EXPECT_EQ(TimeZoneLookup::nauticalZone(c.longitude), QString::fromLatin1(c.zone));
    }
}

TEST(TimeZoneLookup, PolesAndDateLineAnswerWithoutFailing)
{
    EXPECT_EQ(TimeZoneLookup::zoneAt(90.0, 0.0), QStringLiteral("Etc/GMT"));
    EXPECT_FALSE(TimeZoneLookup::zoneAt(-90.0, 180.0).isEmpty());
    EXPECT_EQ(TimeZoneLookup::zoneAt(47.4979, 19.0402), QStringLiteral("Europe/Budapest"));
}

TEST(TimeZoneLookup, RejectsCoordinatesOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a check that only looks for values beyond the limits
    // would let it through.
    const double bad[][2] = {{90.01, 0}, {-91, 0}, {0, 180.5}, {0, -181}, {nan, 0}, {0, nan},
                             {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& p : bad) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        EXPECT_THROW(TimeZoneLookup::zoneAt(p[0], p[1]), Error);
    }
}

// Cells are decoded on first use; threads racing into the same cells must agree.
TEST(TimeZoneLookup, ConcurrentFirstLookupsAgree)
{
    std::vector<Reference> rows = loadReference();
    rows.resize(std::min<std::size_t>(rows.size(), 20000));
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // With a step of 2, threads 0 and 2 both walk the even rows and 1 and 3 the odd ones,
            // so each pair asks for the same points at about the same time.
            for (std::size_t i = t; i < rows.size(); i += 2)
                if (TimeZoneLookup::zoneAt(rows[i].latitude, rows[i].longitude) != rows[i].zone)
                    ++wrong[t];
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
