// A saved chart comes back as saved: its reading's fields in its own calendar, and under zone time
// the instant it stood for, whichever of a repeated hour's two readings it was.
#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "core/time/time_zones.h"
#include "storage/derived_rows.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/quick_search_query.h"
#include "support/chart_database.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <random>

using namespace orvelle;

namespace {

struct StoredRow {
    double dateTime = 0;
    bool dst = false;
    int offset = 0;
};

StoredRow storedRowOf(qint64 id)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT date_time, dst, time_zone_offset FROM horoscopes WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    EXPECT_TRUE(q.executeStep());
    return {q.getColumn(0).getDouble(), q.getColumn(1).getInt() != 0, q.getColumn(2).getInt()};
}

RadixHoroscopePtr readingChart(const QString& name, const ChartDateTime& reading, TimeZoneType rule,
                               const QString& zone = QStringLiteral("Europe/Budapest"))
{
    RadixHoroscope::Options o;
    o.name = name;
    o.calendarType = reading.calendar();
    o.timeZoneType = rule;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"), zone);
    return std::make_shared<RadixHoroscope>(reading, o);
}

ChartDateTime instantOf(const RadixHoroscope& h)
{
    return Calc::radixFromHoroscope(h.chartFields(), false, false).gmt.time;
}

// The stored number as the store has always written a reading that came back right: its fields
// as a proleptic Gregorian date, the historical year taken as it stands.
double wholeSecondsOf(int year, int month, int day, int hour, int minute, int second)
{
    return double((julianDayNumber(year, month, day, CalendarType::Gregorian) - 2440588) * 86400 +
                  (hour * 60 + minute) * 60 + second);
}

class SavedReadings : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        test::freshChartDatabase();
    }
};

} // namespace

TEST_F(SavedReadings, LeapDaysOfEitherCalendarComeBackAndTheirNeighboursKeepTheirNumbers)
{
    using C = CalendarType;
    const ChartDateTime leapDays[] = {
        ChartDateTime(1500, 2, 29, 12, 0, 0, 0, C::Julian),   ChartDateTime(1300, 2, 29, 23, 59, 59, 0, C::Julian),
        ChartDateTime(100, 2, 29, 0, 0, 0, 0, C::Julian),     ChartDateTime(-1, 2, 29, 6, 0, 0, 0, C::Julian),
        ChartDateTime(-45, 2, 29, 12, 0, 0, 0, C::Julian),    ChartDateTime(-101, 2, 29, 18, 30, 5, 0, C::Julian),
        ChartDateTime(-4401, 2, 29, 12, 0, 0, 0, C::Julian),  ChartDateTime(-1, 2, 29, 12, 0, 0, 0, C::Gregorian),
        ChartDateTime(-5, 2, 29, 12, 0, 0, 0, C::Gregorian),  ChartDateTime(1600, 2, 29, 12, 0, 0, 0, C::Julian),
    };
    for (const ChartDateTime& day : leapDays) {
        SCOPED_TRACE(day.toIsoString().toStdString() + (day.calendar() == C::Julian ? " Julian" : " Gregorian"));
        const RadixHoroscopePtr leap = readingChart(QStringLiteral("Szökőnap"), day, TimeZoneType::LMT);
        const ChartDateTime march1(day.year(), 3, 1, day.hour(), day.minute(), day.second(), 0, day.calendar());
        const RadixHoroscopePtr next = readingChart(QStringLiteral("Március"), march1, TimeZoneType::LMT);
        const ChartDateTime feb28 = day.addDays(-1);
        const RadixHoroscopePtr before = readingChart(QStringLiteral("Február"), feb28, TimeZoneType::LMT);
        RadixHoroscope::saveAll({leap, next, before});

        const RadixHoroscopePtr again = RadixHoroscope::open(*leap->id);
        EXPECT_EQ(again->dateTime, day);
        EXPECT_EQ(instantOf(*again), instantOf(*leap));
        EXPECT_EQ(RadixHoroscope::open(*next->id)->dateTime, march1);
        EXPECT_EQ(RadixHoroscope::open(*before->id)->dateTime, feb28);
        EXPECT_EQ(storedRowOf(*next->id).dateTime, wholeSecondsOf(day.year(), 3, 1, day.hour(), day.minute(), day.second()));
        EXPECT_EQ(storedRowOf(*before->id).dateTime, wholeSecondsOf(day.year(), 2, 28, day.hour(), day.minute(), day.second()));
        // Whatever cuts the stored number to whole seconds reads the day before, not 1 March,
        // where the proleptic Gregorian calendar has no such day (every case but 1600).
        const double stored = storedRowOf(*leap->id).dateTime;
        EXPECT_EQ(std::trunc(stored), day.year() == 1600 ? stored : storedRowOf(*before->id).dateTime);
    }

    // The quick search and the chart list read it as the chart does.
    const QList<Json> found = QuickSearchQuery::fetchSuggestions(QStringLiteral("Szökőnap"));
    ASSERT_FALSE(found.isEmpty());
    for (const Json& row : found)
        EXPECT_EQ(QuickSearchQuery::readingOf(row)->day(), 29);
}

TEST_F(SavedReadings, RandomJulianReadingsFromFiveThousandBCComeBackAsSaved)
{
    std::mt19937 random(20261217);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < 120; ++i) {
        int year = between(-5000, 1582);
        if (year == 0)
            year = 1;
        const int month = between(1, 12);
        // Every fourth reading on the last day of February, so that leap days are many.
        const bool leap = (year < 0 ? -year - 1 : year) % 4 == 0;
        const int day = i % 4 == 0 ? (leap ? 29 : 28) : between(1, 28);
        charts << readingChart(QStringLiteral("J%1").arg(i),
                               ChartDateTime(year, i % 4 == 0 ? 2 : month, day, between(0, 23), between(0, 59),
                                             between(0, 59), 0, CalendarType::Julian),
                               TimeZoneType::LMT);
    }
    RadixHoroscope::saveAll(charts);
    for (const RadixHoroscopePtr& h : charts) {
        SCOPED_TRACE(h->dateTime.toIsoString().toStdString());
        EXPECT_EQ(RadixHoroscope::open(*h->id)->dateTime, h->dateTime);
    }
}

namespace {

// The hour after the first time a zone's clocks went back in [from, to): its middle reading, the
// instants of its two readings.
struct RepeatedHour {
    ChartDateTime reading;
    ChartDateTime first;
    ChartDateTime second;
};

std::optional<RepeatedHour> firstRepeatedHour(const QString& zoneName, int from, int to)
{
    const QTimeZone zone(zoneName.toUtf8());
    const auto transitions = zone.transitions(QDateTime(QDate(from, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                              QDateTime(QDate(to, 1, 1), QTime(0, 0), QTimeZone::utc()));
    for (const QTimeZone::OffsetData& t : transitions) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        const int before = TimeZones::offsetSeconds(zone, at - 1000);
        const int after = t.offsetFromUtc;
        if (after >= before)
            continue;
        // The wall clock read (before + after) / 2 seconds after the instant of the change, twice.
        const qint64 wall = at + qint64(after) * 1000 + qint64(before - after) / 2 * 1000;
        const ChartDateTime reading = ChartDateTime::fromMSecsSinceEpoch(wall);
        return RepeatedHour{reading, ChartDateTime::fromMSecsSinceEpoch(wall - qint64(before) * 1000),
                            ChartDateTime::fromMSecsSinceEpoch(wall - qint64(after) * 1000)};
    }
    return std::nullopt;
}

struct RepeatedHourZone {
    const char* zone;
    int from, to;
};

// Zones whose clocks went back in the years given: east and west, north and south, half hours,
// Lord Howe's half-hour saving, negative savings (Dublin, Windhoek), a standard offset that
// changed (Moscow 2014).
constexpr RepeatedHourZone kRepeatedHourZones[] = {
    {"Europe/Moscow", 2014, 2015},    {"Europe/London", 1971, 1972},     {"Asia/Kathmandu", 1919, 1921},
    {"Europe/Dublin", 2026, 2027},    {"Africa/Casablanca", 2026, 2027}, {"Europe/Budapest", 2026, 2027},
    {"America/New_York", 2026, 2027}, {"Australia/Lord_Howe", 2026, 2027}, {"Australia/Sydney", 2026, 2027},
    {"America/Sao_Paulo", 2018, 2019}, {"Africa/Windhoek", 2000, 2001}, {"Europe/Prague", 1946, 1947},
    {"Pacific/Apia", 2011, 2012},     {"Asia/Tehran", 2021, 2022},       {"America/Santiago", 2026, 2027},
};

} // namespace

TEST_F(SavedReadings, BothReadingsOfRepeatedHoursOfManyZonesComeBackAsTheirInstants)
{
    int checked = 0;
    for (const RepeatedHourZone& c : kRepeatedHourZones) {
        const QString zone = QString::fromLatin1(c.zone);
        const std::optional<RepeatedHour> hour = firstRepeatedHour(zone, c.from, c.to);
        if (!hour)
            continue;
        for (const bool later : {false, true}) {
            SCOPED_TRACE(std::string(c.zone) + " " + hour->reading.toIsoString().toStdString() +
                         (later ? " later" : " earlier"));
            const RadixHoroscopePtr h = readingChart(zone, hour->reading.withFold(later), TimeZoneType::ZONE, zone);
            const ChartDateTime instant = later ? hour->second : hour->first;
            ASSERT_EQ(instantOf(*h), instant);
            h->result = Calc::radixFromHoroscope(h->chartFields());
            RadixHoroscope::save(h);

            const RadixHoroscopePtr again = RadixHoroscope::open(*h->id);
            EXPECT_EQ(again->dateTime, h->dateTime);
            EXPECT_EQ(instantOf(*again), instant);
            ++checked;
        }
    }
    EXPECT_GE(checked, 26) << "most zones had their repeated hour found";
}

namespace {

double cuspRow(qint64 id, int house)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT position FROM house_positions WHERE horoscope_id = ? AND house = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.bind(2, house);
    return q.executeStep() ? q.getColumn(0).getDouble() : -1.0;
}

} // namespace

// The chart list (the browser's rows and tiles, the recent list), the records read by id and the
// fill of the search's rows read a stored chart as its open does: as the reading of a repeated
// hour that it was saved as.
TEST_F(SavedReadings, TheListsAndTheFillOfRowsReadTheReadingTheChartWasSavedAs)
{
    struct Saved {
        RadixHoroscopePtr computed; // saved with its rows
        RadixHoroscopePtr bare;     // saved without them, as imports once stored charts
        ChartDateTime instant;
        std::string label;
    };
    std::vector<Saved> saved;
    for (const RepeatedHourZone& c : kRepeatedHourZones) {
        const QString zone = QString::fromLatin1(c.zone);
        const std::optional<RepeatedHour> hour = firstRepeatedHour(zone, c.from, c.to);
        if (!hour)
            continue;
        for (const bool later : {false, true}) {
            const ChartDateTime reading = hour->reading.withFold(later);
            Saved s{readingChart(zone, reading, TimeZoneType::ZONE, zone),
                    readingChart(zone, reading, TimeZoneType::ZONE, zone), later ? hour->second : hour->first,
                    std::string(c.zone) + " " + reading.toIsoString().toStdString() + (later ? " later" : " earlier")};
            s.computed->result = Calc::radixFromHoroscope(s.computed->chartFields());
            RadixHoroscope::saveAll({s.computed, s.bare});
            saved.push_back(std::move(s));
        }
    }
    ASSERT_GE(saved.size(), 26u);
    QList<qint64> bareIds;
    for (const Saved& s : saved)
        bareIds << *s.bare->id;
    EXPECT_EQ(DerivedRows::fill(bareIds), bareIds.size());

    QHash<qint64, RadixHoroscopePtr> listed;
    for (const RadixHoroscopePtr& h : HoroscopeManager::all())
        listed.insert(*h->id, h);
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.label);
        ASSERT_EQ(instantOf(*s.computed), s.instant);
        for (const RadixHoroscopePtr& h : {s.computed, s.bare}) {
            ASSERT_TRUE(listed.contains(*h->id));
            EXPECT_EQ(listed[*h->id]->dateTime, h->dateTime) << "the chart list";
            EXPECT_EQ(instantOf(*listed[*h->id]), s.instant) << "the chart list";
            const QList<RadixHoroscopePtr> byId = HoroscopeManager::records({*h->id});
            ASSERT_TRUE(byId.value(0));
            EXPECT_EQ(instantOf(*byId[0]), s.instant) << "the records by id";
        }
        // The ascendant and the midheaven the fill wrote are those the save of the same reading wrote.
        for (const int house : {1, 10})
            EXPECT_NEAR(cuspRow(*s.bare->id, house), cuspRow(*s.computed->id, house), 1e-9) << "house " << house;
    }
}

// A result may belong to another reading (a tool gave many charts one result): the stored offset
// and daylight saving come from the chart's own reading, and the row opens again.
TEST_F(SavedReadings, TheStoredClockComesFromTheReadingNotFromAStaleResult)
{
    const RadixHoroscopePtr old = readingChart(QStringLiteral("Régi"), ChartDateTime(1931, 5, 1, 12, 0, 0),
                                               TimeZoneType::ZONE);
    const CalculationResult shared = Calc::radixFromHoroscope(old->chartFields());
    struct Case {
        ChartDateTime reading;
        bool dst;
        int offset;
    } const cases[] = {
        {ChartDateTime(2014, 1, 10, 12, 0, 0), false, 3600},
        {ChartDateTime(2014, 7, 10, 12, 0, 0), true, 3600},
        {ChartDateTime(2026, 10, 25, 2, 30, 0), true, 3600},
        {ChartDateTime(2026, 10, 25, 2, 30, 0).withFold(true), false, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading.toIsoString().toStdString());
        const RadixHoroscopePtr h = readingChart(QStringLiteral("Közös"), c.reading, TimeZoneType::ZONE);
        h->result = shared;
        RadixHoroscope::save(h);
        const StoredRow row = storedRowOf(*h->id);
        EXPECT_EQ(row.dst, c.dst);
        EXPECT_EQ(row.offset, c.offset);
        const RadixHoroscopePtr again = RadixHoroscope::open(*h->id);
        EXPECT_EQ(again->dateTime, c.reading);
    }
}

// Irish winter time has a negative saving in the zone database: it is no daylight saving, the
// summer clock above it is, as in London.
TEST_F(SavedReadings, DaylightSavingIsAClockAheadOfTheZonesWinterTime)
{
    struct Case {
        const char* zone;
        ChartDateTime reading;
        bool dst;
        int offset;
    } const cases[] = {
        {"Europe/Dublin", ChartDateTime(2026, 1, 15, 12, 0, 0), false, 0},
        {"Europe/Dublin", ChartDateTime(2026, 7, 15, 12, 0, 0), true, 0},
        {"Europe/London", ChartDateTime(2026, 1, 15, 12, 0, 0), false, 0},
        {"Europe/London", ChartDateTime(2026, 7, 15, 12, 0, 0), true, 0},
        {"Africa/Windhoek", ChartDateTime(2000, 7, 15, 12, 0, 0), false, 3600},
        {"Africa/Windhoek", ChartDateTime(2000, 1, 15, 12, 0, 0), true, 3600},
        // The same clock before Namibia's first winter time and after its last was plain standard time.
        {"Africa/Windhoek", ChartDateTime(1994, 1, 15, 12, 0, 0), false, 7200},
        {"Africa/Windhoek", ChartDateTime(1994, 3, 15, 12, 0, 0), false, 7200},
        {"Africa/Windhoek", ChartDateTime(2017, 12, 15, 12, 0, 0), false, 7200},
        {"Europe/Moscow", ChartDateTime(2014, 7, 15, 12, 0, 0), false, 14400},
        // Morocco's month of Ramadan is no winter: the rest of the year saves nothing.
        {"Africa/Casablanca", ChartDateTime(2026, 7, 15, 12, 0, 0), false, 3600},
        {"Africa/Casablanca", ChartDateTime(2029, 7, 15, 12, 0, 0), false, 3600},
    };
    for (const Case& c : cases) {
        const QString zone = QString::fromLatin1(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.reading.toIsoString().toStdString());
        const RadixHoroscopePtr h = readingChart(zone, c.reading, TimeZoneType::ZONE, zone);
        EXPECT_EQ(Calc::radixFromHoroscope(h->chartFields(), false, false).gmt.isDST, c.dst);
        RadixHoroscope::save(h);
        const StoredRow row = storedRowOf(*h->id);
        EXPECT_EQ(row.dst, c.dst);
        EXPECT_EQ(row.offset, c.offset);
    }
}

// A life event's date is a reading in its chart's calendar and comes back as the chart's own
// date does: a Julian 29 February the stored numbers lack included, beside its 28th and 1 March.
TEST_F(SavedReadings, LifeEventsOnLeapDaysComeBackInTheChartsCalendar)
{
    using C = CalendarType;
    const ChartDateTime days[] = {
        ChartDateTime(-45, 2, 29, 12, 0, 0, 0, C::Julian), ChartDateTime(-41, 2, 29, 12, 0, 0, 0, C::Julian),
        ChartDateTime(-1, 2, 29, 0, 0, 0, 0, C::Julian),   ChartDateTime(1500, 2, 29, 23, 59, 59, 0, C::Julian),
        ChartDateTime(2100, 2, 29, 6, 0, 0, 0, C::Julian),
    };
    const GeoLocation rome(QStringLiteral("Roma"), GeoPosition(12.48, 41.89), QStringLiteral("IT"));
    QList<ChartDateTime> expected;
    QList<LifeEventPtr> events;
    for (const ChartDateTime& day : days) {
        // The same houses on the 28th and 1 March at the same clock: three rows of their own.
        for (const ChartDateTime& d : {day.addDays(-1), day, day.addDays(1)}) {
            LifeEvent::Options o;
            o.name = d.toIsoString();
            o.analogies = {1};
            events.prepend(std::make_shared<LifeEvent>(d, rome, o));
            expected << d;
        }
    }
    const RadixHoroscopePtr chart = readingChart(QStringLiteral("Caesar"), ChartDateTime(-44, 3, 15, 12, 0, 0, 0, C::Julian),
                                                 TimeZoneType::LMT);
    chart->lifeEvents = events;
    RadixHoroscope::save(chart);

    const RadixHoroscopePtr again = RadixHoroscope::open(*chart->id);
    QList<ChartDateTime> read;
    for (const LifeEventPtr& e : again->lifeEvents)
        read << e->dateTime;
    EXPECT_EQ(read, expected) << "in the calendar's order, each in the chart's calendar";

    // A row stored before keeps its reading: the whole seconds of its fields.
    const qint64 before = HoroscopeStore::storedSecondsFloor(ChartDateTime(-41, 3, 1, 12, 0, 0, 0, C::Julian));
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement insert(db, "INSERT INTO life_events (horoscope_id, event, analogies, datetime) "
                                     "VALUES (?, 'Régi', '2', ?)");
        insert.bind(1, static_cast<int64_t>(*chart->id));
        insert.bind(2, static_cast<int64_t>(before));
        insert.exec();
        SQLite::Statement kinds(db, "SELECT COUNT(*) FROM life_events WHERE typeof(datetime) = 'integer'");
        ASSERT_TRUE(kinds.executeStep());
        EXPECT_EQ(kinds.getColumn(0).getInt(), 1 + 2 * int(std::size(days)))
            << "only the marked days are reals; every other row stays a whole number";
    }
    const RadixHoroscopePtr withOld = RadixHoroscope::open(*chart->id);
    const auto old = std::find_if(withOld->lifeEvents.begin(), withOld->lifeEvents.end(),
                                  [](const LifeEventPtr& e) { return e->name == QStringLiteral("Régi"); });
    ASSERT_NE(old, withOld->lifeEvents.end());
    EXPECT_EQ((*old)->dateTime, ChartDateTime(-41, 3, 1, 12, 0, 0, 0, C::Julian));
}
