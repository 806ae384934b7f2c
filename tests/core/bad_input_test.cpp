// Damaged and hostile values at the doors of the core types: each is a clear error naming what
// is wrong, never a crash or a silently wrong value.
#include "support/log_capture.h"
#include "core/assets.h"
#include "core/json.h"
#include "core/time/chart_date_time.h"
#include "core/time/date_time_extension.h"
#include "core/places/dms.h"
#include "core/num_extension.h"
#include "core/printable.h"
#include "core/errors.h"
#include "core/places/geo_location.h"
#include "core/settings/settings.h"
#include "core/time/time_zone_lookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace orvelle;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs the call and checks that it fails with a message containing the expected words.
template <class F>
void expectError(F&& call, const char* words)
{
    try {
        call();
        ADD_FAILURE() << "accepted; expected an error mentioning " << words;
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(words))) << e.what();
    }
}

} // namespace

TEST(BadCoordinates, EveryDoorRefusesACoordinateOffTheGlobe)
{
    struct Case {
        double longitude, latitude;
        const char* named;
    };
    const Case cases[] = {
        {19.04, 475.0, "latitude"},  {19.04, -90.5, "latitude"},  {19.04, kNaN, "latitude"},
        {181.0, 47.5, "longitude"},  {-200.0, 47.5, "longitude"}, {kInf, 47.5, "longitude"},
        {-kInf, 47.5, "longitude"},  {kNaN, 0.0, "longitude"},
    };
    const QString zone = QStringLiteral("Europe/Budapest");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << ", " << c.latitude);
        const GeoPosition position(c.longitude, c.latitude);
        expectError([&] { position.checkRange(); }, c.named);
        // With a zone name the coordinate is not looked up, and still checked.
        expectError([&] { GeoLocation(QStringLiteral("X"), position, QString(), zone); }, c.named);
        expectError([&] { GeoLocation(QStringLiteral("X"), position); }, c.named);
        // Local mean time reads the longitude: checked before it is turned into an offset.
        expectError(
            [&] {
                DateTimeExtension::toGMT(ChartDateTime(2000, 1, 1, 12), TimeZoneType::LMT, position, std::nullopt);
            },
            c.named);
        if (std::isfinite(c.longitude) && std::isfinite(c.latitude)) {
            Json map = GeoPosition().toMap();
            map["longitude"] = c.longitude;
            map["latitude"] = c.latitude;
            expectError([&] { GeoPosition::fromMap(map); }, c.named);
            Json place = Json::object();
            place["position"] = map;
            place["timezone"] = "Europe/Budapest";
            expectError([&] { GeoLocation::fromMap(place); }, c.named);
        }
    }

    // The edges themselves are places.
    for (const GeoPosition& edge : {GeoPosition(180.0, 90.0), GeoPosition(-180.0, -90.0)}) {
        EXPECT_NO_THROW(edge.checkRange());
        EXPECT_NO_THROW(GeoLocation(QString(), edge, QString(), zone));
    }
}

TEST(BadAngles, HugeOrNaNDegreesAreErrorsAndExtremeFieldsReadWithoutOverflow)
{
    for (const double x : {kNaN, kInf, -kInf, 1e300, -1e300, 3e9, -2147483648.0, 2147483647.0}) {
        SCOPED_TRACE(x);
        expectError([&] { DMS::fromDouble(x); }, "Not an angle");
    }
    EXPECT_EQ(DMS::fromDouble(-2147483646.5).degrees(), -2147483646);

    // Stored fields hold any int, and seconds any real.
    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(DMS(kMin, 0, 0).toDouble(), -2147483648.0);
    EXPECT_EQ(DMS(kMin, 0, 0).toString(), QStringLiteral("-2147483648° 00\""));
    EXPECT_EQ(DMS(0, kMin, 0).toString(), QStringLiteral("-35791394° 08' 00\""));
    EXPECT_EQ(DMS(1, 0, 7200.4).toString(), QStringLiteral("3° 00\""));
    EXPECT_TRUE(std::isnan(DMS(1, 0, kNaN).toDouble()));
    EXPECT_EQ(DMS(1, 0, kNaN).toString(), DoubleExtension::placeholder());
    EXPECT_EQ(DMS(0, 0, kInf).toString(), DoubleExtension::placeholder());
    EXPECT_FALSE(DMS(0, 0, 1e300).toString().isEmpty());
}

TEST(BadNumbers, ValuesBeyondTheirFieldAreRefusedByName)
{
    struct Case {
        const char* json;
        const char* named; // words the message must hold
    };
    const Case settingsCases[] = {
        {R"({"defaultLocation": {"timezoneOffset": -2147483648}})", "timezoneOffset"},
        {R"({"defaultLocation": {"timezoneOffset": 18446744073709551615}})", "timezoneOffset"},
    };
    for (const Case& c : settingsCases) {
        SCOPED_TRACE(c.json);
        expectError([&] { Settings::fromMap(parseJson(QString::fromUtf8(c.json))); }, c.named);
    }
    // A score beyond an int is never cut to its low bits: the entry keeps its default, named in the log.
    const std::pair<const char*, const char*> scoreCases[] = {
        {R"({"scores": {"A": [99999999999, 1]}})", "A"},
        {R"({"scores": {"n": [1, -2147483649]}})", "n"},
        {R"({"scores": {"B": [18446744073709551615, 1]}})", "B"},
    };
    for (const auto& [json, code] : scoreCases) {
        SCOPED_TRACE(json);
        QStringList lines;
        const Settings read = [&] {
            const test::LogCapture capture(lines);
            return Settings::fromMap(parseJson(QString::fromUtf8(json)));
        }();
        const QString key = QString::fromUtf8(code);
        EXPECT_EQ(read.scores.at(key), Settings().scores.at(key));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(key)) << lines[0].toStdString();
    }
    EXPECT_EQ(Settings::fromMap(parseJson(QStringLiteral(R"({"scores": {"A": [2147483647, -2147483648]}})")))
                  .scores.at(QStringLiteral("A")),
              (ScoreWeights{2147483647, -2147483648}));

    const Case placeCases[] = {
        {R"({"timezoneOffset": -2147483648})", "timezoneOffset"},
        {R"({"timezoneOffset": 86401})", "timezoneOffset"},
    };
    for (const Case& c : placeCases) {
        SCOPED_TRACE(c.json);
        expectError([&] { GeoLocation::fromMap(parseJson(QString::fromUtf8(c.json))); }, c.named);
    }
    EXPECT_EQ(GeoLocation::fromMap(parseJson(QStringLiteral(R"({"timezoneOffset": -86400})"))).timezoneOffset, -86400);
}

namespace {

// The installed zone asset with one change, written to a file of its own.
class ZoneAssetCopy {
public:
    explicit ZoneAssetCopy(const QString& name)
    {
        QFile in(assetPath(QStringLiteral("tz/zones.bin")));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        bytes = in.readAll();
        path = dir.filePath(name);
        // The header, as the asset writes it: names, zone lists, the packed grid, then the cell offsets.
        qsizetype pos = 4;
        const quint32 zones = u32(pos);
        pos += 4;
        for (quint32 i = 0; i < zones; ++i)
            pos += 1 + quint8(bytes[pos]);
        const quint32 lists = u32(pos);
        pos += 4;
        for (quint32 i = 0; i < lists; ++i)
            pos += 1 + 2 * quint8(bytes[pos]);
        pos += 4 + u32(pos);
        cells = u32(pos);
        offsets = pos + 4;
    }
    quint32 u32(qsizetype pos) const
    {
        quint32 v;
        std::memcpy(&v, bytes.constData() + pos, 4);
        return v;
    }
    void setOffset(quint32 cell, quint32 value) { std::memcpy(bytes.data() + offsets + 4 * cell, &value, 4); }
    quint32 offset(quint32 cell) const { return u32(offsets + 4 * cell); }
    void write() const
    {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    QTemporaryDir dir;
    QByteArray bytes;
    QString path;
    quint32 cells = 0;
    qsizetype offsets = 0;
};

} // namespace

TEST(ZoneAsset, EveryCellOffsetIsCheckedOnLoadAndADamagedAssetIsReadOnce)
{
    {
        ZoneAssetCopy sound(QStringLiteral("sound.bin"));
        sound.write();
        ASSERT_GT(sound.cells, 100u);
        EXPECT_EQ(TimeZoneLookup::zoneAt(sound.path, 47.4983, 19.0403), QStringLiteral("Europe/Budapest"));
    }
    struct Case {
        const char* name;
        int cell;         // from the middle
        qint64 change;    // added to that offset
    };
    const Case cases[] = {
        {"one offset past the end", 0, 0x7FFFFFF0},
        {"one offset before the one ahead of it", 0, -0x7FFFFFF0},
        {"one offset after the one behind it", 1, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneAssetCopy asset(QString::fromUtf8(c.name) + QStringLiteral(".bin"));
        const quint32 cell = asset.cells / 2 + quint32(c.cell);
        asset.setOffset(cell, quint32(std::clamp<qint64>(qint64(asset.offset(cell)) + c.change, 0, 0xFFFFFFFF)));
        asset.write();
        expectError([&] { TimeZoneLookup::zoneAt(asset.path, 47.4983, 19.0403); }, "damaged");
        // Read once: the sound bytes written over it now are not looked at again.
        QFile::remove(asset.path);
        QFile::copy(assetPath(QStringLiteral("tz/zones.bin")), asset.path);
        expectError([&] { TimeZoneLookup::zoneAt(asset.path, -33.9, 18.4); }, "damaged");
    }
}

// Far Julian days and longitudes beyond the globe are errors, not overflowed ints.
TEST(BadNumbers, FarJulianDaysAndLongitudesAreRefusedInsteadOfOverflowing)
{
    for (const double jd : {1e12, -1e12, 1e300, kNaN, kInf}) {
        SCOPED_TRACE(jd);
        expectError([&] { DoubleExtension::toDateTime(jd); }, "");
        int y, m, d;
        double h;
        if (std::isfinite(jd))
            expectError([&] { revJulianDay(jd, CalendarType::Gregorian, y, m, d, h); }, "out of range");
    }
    int y, m, d;
    expectError([&] { civilFromJulianDayNumber(std::numeric_limits<qint64>::max(), CalendarType::Julian, y, m, d); },
                "out of range");
    expectError([] { historicalYear(std::numeric_limits<int>::min()); }, "out of range");
    EXPECT_EQ(historicalYear(0), -1);
    EXPECT_EQ(historicalYear(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(DoubleExtension::toDateTime(2451545.0), ChartDateTime(2000, 1, 1, 12));

    for (const double longitude : {kNaN, kInf, -kInf, 180.5, -1e300}) {
        SCOPED_TRACE(longitude);
        expectError([&] { TimeZoneLookup::nauticalZone(longitude); }, "Longitude");
    }
}

namespace {

// A value that is not a number once printed as -9223372036854775808 (the cast of NaN to an
// integer); every text made from a real now shows the placeholder instead.
TEST(BadNumbers, ValuesThatAreNoNumberPrintAPlaceholder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString dash = DoubleExtension::placeholder();
    for (const double x : {nan, inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(DoubleExtension::toAngleString(x), dash);
        EXPECT_EQ(DoubleExtension::toArcString(x), dash);
        EXPECT_EQ(DoubleExtension::toTimeString(x), dash);
        EXPECT_EQ(DMS(0, 0, x).toString(), dash);
        const QString place = GeoPosition(19.04, x).toString();
        EXPECT_TRUE(place.startsWith(dash + QStringLiteral(" - "))) << place.toStdString();
        EXPECT_FALSE(place.contains(QStringLiteral("922337"))) << place.toStdString();
    }
    // Ordinary values are untouched.
    EXPECT_EQ(DoubleExtension::toTimeString(13.5), QStringLiteral("13:30:00"));
    EXPECT_EQ(DoubleExtension::toAngleString(-12.5), QStringLiteral("-12° 30'"));
}

} // namespace
