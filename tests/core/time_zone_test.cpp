#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/time/time_zones.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvelle;

namespace {
const QString budapest = QStringLiteral("Europe/Budapest");
const GeoPosition budapestPosition(19.0402777, 47.4983333);
}

TEST(ToGMT, LocalMeanTimeByLongitude)
{
    const ChartDateTime reading(2024, 5, 1, 10, 0);
    const auto east = DateTimeExtension::toGMT(reading, TimeZoneType::LMT, GeoPosition(19.5, 47.0), std::nullopt);
    EXPECT_EQ(east.time, ChartDateTime(2024, 5, 1, 8, 42));
    EXPECT_EQ(east.timezone, QString());
    EXPECT_FALSE(east.isDST);
    const auto west = DateTimeExtension::toGMT(reading, TimeZoneType::LAT, GeoPosition(-19.5, 47.0), budapest);
    EXPECT_EQ(west.time, ChartDateTime(2024, 5, 1, 11, 18));
    // Offsets are floored to the millisecond: 1/7 degree is 34285.714... ms.
    const auto odd = DateTimeExtension::toGMT(reading, TimeZoneType::LMT, GeoPosition(1.0 / 7, 0), std::nullopt);
    EXPECT_EQ(odd.time, ChartDateTime(2024, 5, 1, 9, 59, 25, 715));
}

TEST(ToGMT, ManualOffsetAndGmt)
{
    const ChartDateTime reading(2024, 5, 1, 10, 0);
    struct Case {
        int offset;
        const char* name;
        ChartDateTime time;
    };
    const Case cases[] = {
        {19800, "UTC+05:30", ChartDateTime(2024, 5, 1, 4, 30)},
        {0, "UTC+00:00", reading},
        {5400, "UTC+01:30", ChartDateTime(2024, 5, 1, 8, 30)},
        {-3600, "UTC-01:00", ChartDateTime(2024, 5, 1, 11, 0)},
        {-(9 * 3600 + 30 * 60 + 59), "UTC-09:30", ChartDateTime(2024, 5, 1, 19, 30, 59)},
    };
    for (const Case& c : cases) {
        const auto info = DateTimeExtension::toGMT(reading, TimeZoneType::MANUAL, std::nullopt, std::nullopt, c.offset);
        EXPECT_EQ(info.timezone, QString::fromUtf8(c.name));
        EXPECT_EQ(info.time, c.time) << c.name;
        EXPECT_FALSE(info.isDST);
    }
    const auto gmt = DateTimeExtension::toGMT(reading.withUtc(false), TimeZoneType::GMT, std::nullopt, std::nullopt);
    EXPECT_EQ(gmt.timezone, QStringLiteral("UTC"));
    EXPECT_EQ(gmt.time, reading);
    EXPECT_EQ(DateTimeExtension::toGMT(reading, TimeZoneType::GMT, std::nullopt, budapest).timezone, budapest);
}

TEST(ToGMT, NamedZoneIncludingWartimeAndOldSummerTime)
{
    struct Case {
        ChartDateTime reading;
        ChartDateTime utc;
        bool isDST;
    };
    const Case cases[] = {
        {ChartDateTime(2024, 7, 1, 12), ChartDateTime(2024, 7, 1, 10), true},
        {ChartDateTime(2024, 1, 15, 12), ChartDateTime(2024, 1, 15, 11), false},
        {ChartDateTime(1944, 6, 10, 12), ChartDateTime(1944, 6, 10, 10), true},
        {ChartDateTime(1990, 6, 10, 12), ChartDateTime(1990, 6, 10, 10), true},
        // Budapest's local mean time before zones: +1:16:20.
        {ChartDateTime(1850, 6, 1, 12), ChartDateTime(1850, 6, 1, 10, 43, 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading.toIsoString().toStdString());
        const auto info = DateTimeExtension::toGMT(c.reading, TimeZoneType::ZONE, std::nullopt, budapest);
        EXPECT_EQ(info.timezone, budapest);
        EXPECT_EQ(info.time, c.utc);
        EXPECT_EQ(info.isDST, c.isDST);
    }
}

TEST(ToGMT, GapIsReadByTheClockBeforeItAndOverlapByItsFold)
{
    // 2024-03-31: clocks jump 02:00 -> 03:00; 2024-10-27: 03:00 -> 02:00.
    struct Case {
        ChartDateTime reading;
        ChartDateTime utc;
        bool isDST;
    };
    const Case cases[] = {
        // Read by the winter clock before the gap; the instant, 03:30 past it, is summer time.
        {ChartDateTime(2024, 3, 31, 2, 30), ChartDateTime(2024, 3, 31, 1, 30), true},
        {ChartDateTime(2024, 3, 31, 1, 59, 59), ChartDateTime(2024, 3, 31, 0, 59, 59), false},
        {ChartDateTime(2024, 3, 31, 3, 0), ChartDateTime(2024, 3, 31, 1, 0), true},
        {ChartDateTime(2024, 10, 27, 2, 30), ChartDateTime(2024, 10, 27, 0, 30), true},
        {ChartDateTime(2024, 10, 27, 2, 30).withFold(true), ChartDateTime(2024, 10, 27, 1, 30), false},
        {ChartDateTime(2024, 10, 27, 3, 0), ChartDateTime(2024, 10, 27, 2, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading.toIsoString().toStdString() + (c.reading.fold() ? " fold" : ""));
        for (const auto& zone : {std::optional<QString>(budapest), std::optional<QString>()}) {
            const auto info = DateTimeExtension::toGMT(c.reading, TimeZoneType::ZONE, budapestPosition, zone);
            EXPECT_EQ(info.time, c.utc);
            if (zone) {
                EXPECT_EQ(info.isDST, c.isDST);
            }
        }
    }
    // Both instants of the repeated hour read back as 02:30, the later one folded.
    for (const int hour : {0, 1}) {
        const ChartDateTime reading = DateTimeExtension::fromGMT(ChartDateTime(2024, 10, 27, hour, 30), TimeZoneType::ZONE,
                                                                 std::nullopt, budapest);
        EXPECT_EQ(reading, ChartDateTime(2024, 10, 27, 2, 30).withFold(hour == 1));
        EXPECT_EQ(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, budapest).time,
                  ChartDateTime(2024, 10, 27, hour, 30));
    }
    EXPECT_FALSE(ChartDateTime(2024, 10, 27, 2, 30).withFold(true).addSecs(60).fold()) << "a new reading";
}

// Samoa went from -10 to +14 over 30 December 2011: a reading of that day stands for the instant
// the clock before the gap gives, and the offset and saving in force there are the moved day's.
TEST(ToGMT, ASkippedDayIsReadPastTheGapWithTheClockInForceThere)
{
    const QString apia = QStringLiteral("Pacific/Apia");
    const ChartDateTime reading(2011, 12, 30, 12, 0);
    const TimeZones::WallClock wall = TimeZones::resolveWallClock(TimeZones::zone(apia), reading.toMSecsSinceEpoch());
    EXPECT_EQ(wall.fit, TimeZones::Fit::Skipped);
    EXPECT_EQ(ChartDateTime::fromMSecsSinceEpoch(wall.utcMSecs), ChartDateTime(2011, 12, 30, 22, 0));
    EXPECT_EQ(wall.offsetSeconds, 14 * 3600);
    EXPECT_TRUE(wall.isDST) << "+14 was Samoa's summer time";
    const TimeZoneInfo info = DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, apia);
    EXPECT_EQ(info.time, ChartDateTime(2011, 12, 30, 22, 0));
    EXPECT_TRUE(info.isDST);
    EXPECT_EQ(DateTimeExtension::toLocalTime(info.time, apia),
              ChartDateTime(2011, 12, 31, 12, 0, 0, 0, CalendarType::Gregorian, false));
}

// Daylight saving is a clock ahead of the winter time around the moment. Where the zone database
// gives winter a negative saving (Namibia 1994-2017, Ireland since 1971), that winter has none and
// the summer between two such winters saves; the same clock before the first winter and after the
// last is plain standard time. Elsewhere the database's flag holds (zdump -v agrees row by row).
TEST(DaylightTime, IsTheClockAheadOfTheWinterAroundTheMoment)
{
    struct Case {
        const char* zone;
        ChartDateTime reading;
        bool isDST;
    };
    const Case cases[] = {
        {"Africa/Windhoek", ChartDateTime(1993, 1, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(1994, 1, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(1994, 3, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(1994, 3, 20, 22, 30), false}, // the last hours before the first winter
        {"Africa/Windhoek", ChartDateTime(1994, 7, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(1994, 9, 4, 3, 0), true}, // the first moment of the first summer
        {"Africa/Windhoek", ChartDateTime(1994, 12, 15, 12), true},
        {"Africa/Windhoek", ChartDateTime(2000, 1, 15, 12), true},
        {"Africa/Windhoek", ChartDateTime(2000, 7, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(2017, 3, 15, 12), true},
        {"Africa/Windhoek", ChartDateTime(2017, 7, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(2017, 9, 3, 3, 0), false}, // the winter ended for good
        {"Africa/Windhoek", ChartDateTime(2017, 12, 15, 12), false},
        {"Africa/Windhoek", ChartDateTime(2018, 1, 15, 12), false},
        // Summer time of the database's own (positive) kind, then +1 all year round, then the
        // negative winters.
        {"Europe/Dublin", ChartDateTime(1968, 7, 15, 12), true},
        {"Europe/Dublin", ChartDateTime(1970, 1, 15, 12), false},
        {"Europe/Dublin", ChartDateTime(1971, 7, 15, 12), false},
        {"Europe/Dublin", ChartDateTime(1971, 12, 15, 12), false},
        {"Europe/Dublin", ChartDateTime(1972, 7, 15, 12), true},
        {"Europe/Dublin", ChartDateTime(2026, 1, 15, 12), false},
        {"Europe/Dublin", ChartDateTime(2026, 7, 15, 12), true},
        {"Europe/Dublin", ChartDateTime(2040, 7, 15, 12), true}, // from the zone's rule for every later year
        // Summer time broken by Ramadan; from October 2018 +1 all year, Ramadan a month of -1.
        {"Africa/Casablanca", ChartDateTime(2017, 1, 15, 12), false},
        {"Africa/Casablanca", ChartDateTime(2017, 6, 15, 12), false},
        {"Africa/Casablanca", ChartDateTime(2017, 7, 15, 12), true},
        {"Africa/Casablanca", ChartDateTime(2018, 12, 15, 12), false},
        {"Africa/Casablanca", ChartDateTime(2019, 5, 15, 12), false},
        {"Africa/Casablanca", ChartDateTime(2019, 7, 15, 12), false},
        {"Africa/Casablanca", ChartDateTime(2026, 2, 28, 12), false},
        // Summer time to 2010, +4 all year 2011-2014, +3 since.
        {"Europe/Moscow", ChartDateTime(1991, 7, 15, 12), true},
        {"Europe/Moscow", ChartDateTime(1991, 12, 15, 12), false},
        {"Europe/Moscow", ChartDateTime(2010, 1, 15, 12), false},
        {"Europe/Moscow", ChartDateTime(2010, 7, 15, 12), true},
        {"Europe/Moscow", ChartDateTime(2012, 1, 15, 12), false},
        {"Europe/Moscow", ChartDateTime(2012, 7, 15, 12), false},
        {"Europe/Moscow", ChartDateTime(2015, 7, 15, 12), false},
    };
    // Asked in both orders, the answers kept for each stretch between two changes of the clocks
    // agree with those found.
    std::vector<const Case*> again;
    for (const Case& c : cases)
        again.insert(again.begin(), &c);
    for (const Case* c : again) {
        SCOPED_TRACE(std::string("backwards: ") + c->zone + " " + c->reading.toIsoString().toStdString());
        EXPECT_EQ(DateTimeExtension::toGMT(c->reading, TimeZoneType::ZONE, std::nullopt, QString::fromLatin1(c->zone)).isDST,
                  c->isDST);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.reading.toIsoString().toStdString());
        const QString name = QString::fromLatin1(c.zone);
        EXPECT_EQ(DateTimeExtension::toGMT(c.reading, TimeZoneType::ZONE, std::nullopt, name).isDST, c.isDST);
        // Where the database's saving is not negative, its flag is the answer.
        const QTimeZone zone = TimeZones::zone(name);
        const qint64 instant = TimeZones::utcFromWallClock(zone, c.reading.toMSecsSinceEpoch());
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
        const bool negative = zone.isDaylightTime(at) && zone.daylightTimeOffset(at) < 0;
        if (!negative && QByteArray(c.zone) != "Africa/Windhoek" && QByteArray(c.zone) != "Europe/Dublin") {
            EXPECT_EQ(zone.isDaylightTime(at), c.isDST);
        }
    }
}

TEST(ToGMT, SouthernSummerTimeFlagsDependOnTheRule)
{
    // With the zone name the database's flags hold: January is summer in Sydney.
    const QString sydney = QStringLiteral("Australia/Sydney");
    const auto named = [&](int month) {
        return DateTimeExtension::toGMT(ChartDateTime(2023, month, 15, 12), TimeZoneType::ZONE, std::nullopt, sydney).isDST;
    };
    EXPECT_TRUE(named(1));
    EXPECT_FALSE(named(7));
    // From coordinates the reference is 1 January, so the months that differ from it count.
    const auto fromCoordinates = [&](int month) { return TimeZoneInfo::fromZoneReference(ChartDateTime(2023, month, 15, 12), sydney).isDST; };
    EXPECT_FALSE(fromCoordinates(1));
    EXPECT_TRUE(fromCoordinates(7));
    // Without a zone name the coordinates give it, and the 1 January reference applies.
    const GeoPosition sydneyPosition(151.2093, -33.8688);
    const auto located = [&](int month) {
        return DateTimeExtension::toGMT(ChartDateTime(2023, month, 15, 12), TimeZoneType::ZONE, sydneyPosition, std::nullopt);
    };
    EXPECT_EQ(located(7).timezone, sydney);
    EXPECT_TRUE(located(7).isDST);
    EXPECT_FALSE(located(1).isDST);
    EXPECT_EQ(located(1).time, ChartDateTime(2023, 1, 15, 1)); // +11 in southern summer
    const TimeZoneInfo info = TimeZoneInfo::geoPosition(2023, -33.8688, 151.2093, 7, 15, 12);
    EXPECT_EQ(info, located(7));
    // In the north both rules agree.
    EXPECT_TRUE(TimeZoneInfo::fromZoneReference(ChartDateTime(2023, 7, 15, 12), budapest).isDST);
    EXPECT_FALSE(TimeZoneInfo::fromZoneReference(ChartDateTime(2023, 1, 15, 12), budapest).isDST);
    EXPECT_EQ(TimeZoneInfo::fromZoneReference(ChartDateTime(2023, 7, 15, 12), budapest).time, ChartDateTime(2023, 7, 15, 10));
    EXPECT_TRUE(TimeZoneInfo::geoPosition(1944, 47.4983, 19.0403, 6, 10, 12).isDST);
    EXPECT_EQ(TimeZoneInfo::geoPosition(1944, 47.4983, 19.0403, 6, 10, 12).timezone, budapest);
}

TEST(ToGMT, BadInputIsAnError)
{
    const ChartDateTime reading(2024, 5, 1, 10, 0);
    EXPECT_THROW(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, QStringLiteral("Europe/Atlantis")), Error);
    EXPECT_THROW(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, std::nullopt), Error);
    EXPECT_THROW(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, QString()), Error);
    EXPECT_THROW(DateTimeExtension::toGMT(reading, TimeZoneType::LMT, std::nullopt, budapest), Error);
    EXPECT_THROW(DateTimeExtension::toGMT(reading, TimeZoneType::LAT, std::nullopt, std::nullopt), Error);
    for (const char* name : {"Nowhere", "EST-3", "../zoneinfo/UTC", "Europe/Budapest/"})
        EXPECT_THROW(DateTimeExtension::toLocalTime(reading, QString::fromUtf8(name)), Error) << name;
    for (const char* name : {"UTC", "Etc/GMT-1", "Europe/Kiev", "America/Indiana/Indianapolis"})
        EXPECT_NO_THROW(DateTimeExtension::toLocalTime(reading, QString::fromUtf8(name))) << name;
}

TEST(ToLocalTime, GivesTheWallClockOfTheZone)
{
    EXPECT_EQ(DateTimeExtension::toLocalTime(ChartDateTime(2024, 7, 1, 22, 30), budapest),
              ChartDateTime(2024, 7, 2, 0, 30, 0, 0, CalendarType::Gregorian, false));
    // Ancient dates keep the zone's local mean time.
    EXPECT_EQ(DateTimeExtension::toLocalTime(ChartDateTime(-44, 3, 15, 10, 43, 40), budapest),
              ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Gregorian, false));
}

TEST(FromGMT, GivesTheReadingThatEachRuleTurnsIntoTheInstant)
{
    // 09:10:21 UTC in winter and in summer: the reading under each rule, and back to the instant.
    const GeoPosition newYork(-74.006, 40.7128);
    struct Case {
        ChartDateTime utc;
        TimeZoneType type;
        std::optional<GeoPosition> position;
        std::optional<QString> zone;
        int offset;
        ChartDateTime reading;
    };
    const Case cases[] = {
        {ChartDateTime(2024, 3, 5, 9, 10, 21), TimeZoneType::ZONE, std::nullopt, budapest, 0, ChartDateTime(2024, 3, 5, 10, 10, 21)},
        {ChartDateTime(2024, 7, 5, 9, 10, 21), TimeZoneType::ZONE, std::nullopt, budapest, 0, ChartDateTime(2024, 7, 5, 11, 10, 21)},
        {ChartDateTime(2024, 3, 5, 2, 10, 21), TimeZoneType::ZONE, newYork, QString(), 0, ChartDateTime(2024, 3, 4, 21, 10, 21)},
        {ChartDateTime(2024, 3, 5, 9, 10, 21), TimeZoneType::GMT, budapestPosition, budapest, 3600, ChartDateTime(2024, 3, 5, 9, 10, 21)},
        {ChartDateTime(2024, 3, 5, 9, 10, 21), TimeZoneType::MANUAL, std::nullopt, budapest, -5400, ChartDateTime(2024, 3, 5, 7, 40, 21)},
        {ChartDateTime(2024, 5, 1, 8, 42), TimeZoneType::LMT, GeoPosition(19.5, 47.0), std::nullopt, 0, ChartDateTime(2024, 5, 1, 10, 0)},
        {ChartDateTime(2024, 5, 1, 11, 18), TimeZoneType::LAT, GeoPosition(-19.5, 47.0), budapest, 0, ChartDateTime(2024, 5, 1, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading.toIsoString().toStdString());
        const ChartDateTime reading = DateTimeExtension::fromGMT(c.utc, c.type, c.position, c.zone, c.offset);
        EXPECT_EQ(reading, c.reading);
        EXPECT_EQ(DateTimeExtension::toGMT(reading, c.type, c.position, c.zone, c.offset).time, c.utc);
    }
    EXPECT_THROW(DateTimeExtension::fromGMT(ChartDateTime(2024, 1, 1), TimeZoneType::ZONE, std::nullopt, std::nullopt), Error);
    EXPECT_THROW(DateTimeExtension::fromGMT(ChartDateTime(2024, 1, 1), TimeZoneType::LMT, std::nullopt, budapest), Error);
}
