// A place off the globe reaches the computation only as an error, never as a chart computed
// with a fallback house system.
#include "calc/calc.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>
#include <optional>
#include <limits>

using namespace orvelle;

TEST(CalcBadPlace, ARadixOffTheGlobeIsAnErrorNotPorphyry)
{
    App::setSettings(Settings());
    QStringList log;
    std::optional<test::LogCapture> capture(std::in_place, log);
    constexpr double kJ2000 = 2451545.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double longitude, latitude;
        const char* named;
    };
    const Case cases[] = {{19.04, 475.0, "latitude"}, {19.04, -91.0, "latitude"}, {181.0, 47.5, "longitude"},
                          {-180.5, 47.5, "longitude"}, {inf, 47.5, "longitude"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << ", " << c.latitude);
        try {
            Calc::radix(GeoPosition(c.longitude, c.latitude), 80, kJ2000);
            ADD_FAILURE() << "computed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.what();
        }
        EXPECT_THROW(Calc::houses(kJ2000, c.latitude, c.longitude, 80), Error);

        // A chart whose place was changed in place: refused before its local mean time is
        // worked out from the longitude.
        RadixChartFields chart;
        chart.dateTime = ChartDateTime(1980, 3, 1, 12);
        chart.timeZoneType = TimeZoneType::LMT;
        chart.location.position = GeoPosition(c.longitude, c.latitude);
        EXPECT_THROW(Calc::radixFromHoroscope(chart), Error);
    }
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QLatin1String("Porphyry"))) << line.toStdString();
}
