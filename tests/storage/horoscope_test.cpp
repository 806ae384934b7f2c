/*
 * Tests the records of charts and their life events: what a new chart holds, what a copy takes
 * over and how both are written to maps. Life events are also read back, and compared for
 * equality. A pair of charts is checked for how its paint mode decides the order of the names and
 * the chart in use. The helpers give the tests a common location, the key order of a map and a
 * text language that lasts for a scope.
 */
#include "core/app.h"
#include "core/json.h"
#include "core/text/texts.h"
#include "storage/horoscope.h"
#include "storage/notebook_entry.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Gives the keys in the map's own iteration order. The lists the tests compare it with are not
// alphabetical, so a Json type that sorted its keys would fail them.
std::vector<std::string> keys(const Json& map)
{
    std::vector<std::string> out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.push_back(it.key());
    return out;
}

GeoLocation budapest()
{
    // Longitude comes first, then latitude: 19.0402 is degrees east, 47.4979 degrees north.
    return GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("Magyarország"),
                       QStringLiteral("Europe/Budapest"));
}

// Sets the texts' language for one test and forgets it afterwards.
struct Language {
    explicit Language(const char* code)
    {
        App::setCurrentLanguageCode(QString::fromLatin1(code));
        Texts::init();
    }
    ~Language() { Texts::reset(); }
};

} // namespace

TEST(RadixHoroscope, DefaultsOfAChartBuiltFromADateTimeOnly)
{
    const RadixHoroscope chart(ChartDateTime(1990, 5, 17, 14, 30));
    EXPECT_EQ(chart.name(), QString());
    EXPECT_EQ(chart.genderId, 0);
    EXPECT_EQ(chart.houseSystem, 80);
    EXPECT_EQ(chart.timeZoneType, TimeZoneType::ZONE);
    EXPECT_EQ(chart.calendarType, CalendarType::Gregorian);
    EXPECT_EQ(chart.type, QStringLiteral("radix"));
    EXPECT_TRUE(chart.tags.isEmpty());
    EXPECT_TRUE(chart.lifeEvents.isEmpty());
    EXPECT_FALSE(chart.id.has_value());
    EXPECT_FALSE(chart.result.has_value());
    EXPECT_FALSE(chart.isModified);
    EXPECT_FALSE(chart.currentLocation.has_value());
    EXPECT_EQ(chart.originalDateTime, chart.dateTime);
    EXPECT_EQ(chart.location.city, QString());
    EXPECT_EQ(chart.location.country, QString());
    EXPECT_EQ(chart.location.position.longitude, 0.0);
    EXPECT_EQ(chart.location.position.latitude, 0.0);
    EXPECT_EQ(chart.location.timezone, QStringLiteral("GMT"));
    EXPECT_EQ(chart.location.timezoneOffset, 0);
}

TEST(RadixHoroscope, CopyWithKeepsIdentityAndSharedLifeEventsButNotTheEditorsFields)
{
    auto event = std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1), budapest(), LifeEvent::Options{.name = QStringLiteral("Házasság")});
    RadixHoroscope chart(ChartDateTime(1990, 5, 17, 14, 30),
                         {.id = 12, .remoteId = 99, .name = QStringLiteral("Anna"), .genderId = 2,
                          .description = QStringLiteral("leírás"), .note = QStringLiteral("<p>jegyzet</p>"),
                          .location = budapest(), .houseSystem = 75, .timeZoneType = TimeZoneType::LMT,
                          .calendarType = CalendarType::Julian, .tags = {QStringLiteral("család")},
                          .lifeEvents = {event}, .isModified = true});
    chart.extras.insert(QStringLiteral("glahnDirections"), 1);
    chart.currentLocation = budapest();
    // Moved from 14:30 to 15:00 so that dateTime and originalDateTime differ. If copyWith handed
    // on the original, the copy would hold 14:30 and the checks against 15:00 would fail.
    chart.dateTime = ChartDateTime(1990, 5, 17, 15, 0);

    RadixHoroscope copy = chart.copyWith();
    EXPECT_EQ(copy.id, 12);
    EXPECT_EQ(copy.remoteId, 99);
    EXPECT_EQ(copy.name(), QStringLiteral("Anna"));
    EXPECT_EQ(copy.genderId, 2);
    EXPECT_EQ(copy.houseSystem, 75);
    EXPECT_EQ(copy.timeZoneType, TimeZoneType::LMT);
    EXPECT_EQ(copy.calendarType, CalendarType::Julian);
    EXPECT_EQ(copy.location, budapest());
    EXPECT_EQ(copy.dateTime, chart.dateTime);
    EXPECT_EQ(copy.originalDateTime, chart.dateTime) << "a copy starts from its own date-time";
    EXPECT_EQ(copy.tags, chart.tags);
    ASSERT_EQ(copy.lifeEvents.size(), 1);
    // The pointers are compared, not the values: both charts hold the same LifeEvent, so a change
    // made to it through the copy shows in the original too.
    EXPECT_EQ(copy.lifeEvents[0].get(), event.get());
    EXPECT_TRUE(copy.description.isEmpty());
    EXPECT_TRUE(copy.note.isEmpty());
    EXPECT_FALSE(copy.isModified);
    EXPECT_TRUE(copy.extras.isEmpty());
    EXPECT_FALSE(copy.currentLocation.has_value());

    // New lists: adding to the copy leaves the original's lists alone.
    copy.tags << QStringLiteral("más");
    copy.lifeEvents.append(std::make_shared<LifeEvent>(ChartDateTime(2011, 1, 1), budapest()));
    EXPECT_EQ(chart.tags.size(), 1);
    EXPECT_EQ(chart.lifeEvents.size(), 1);

    const RadixHoroscope renamed = chart.copyWith({.dateTime = ChartDateTime(2000, 1, 1), .name = QStringLiteral("B")});
    EXPECT_EQ(renamed.name(), QStringLiteral("B"));
    EXPECT_EQ(renamed.dateTime, ChartDateTime(2000, 1, 1));
}

TEST(RadixHoroscope, ChartMapHasTheKeysInOrder)
{
    RadixHoroscope chart(ChartDateTime(1990, 5, 17, 14, 30), {.name = QStringLiteral("Anna"), .location = budapest(),
                                                              .calendarType = CalendarType::Julian,
                                                              .tags = {QStringLiteral("a"), QStringLiteral("b")}});
    chart.lifeEvents.append(std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 9), budapest()));
    chart.created = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    chart.description = QStringLiteral("not in the map");

    const Json map = chart.toMap();
    // This checks order as well as presence, so a key added to toMap has to be added here at the
    // same place.
    EXPECT_EQ(keys(map), (std::vector<std::string>{"id", "remoteId", "name", "genderId", "location", "createdOn",
                                                    "modifiedOn", "lastOpenedOn", "dateTime", "type", "houseSystem",
                                                    "timeZoneType", "calendarType", "lifeEvents", "tags"}));
    EXPECT_TRUE(map["id"].is_null());
    EXPECT_TRUE(map["modifiedOn"].is_null());
    // The milliseconds survive: 1700000000123 ms after the epoch is 22:13:20.123 UTC.
    EXPECT_EQ(map["createdOn"], "2023-11-14T22:13:20.123Z");
    // The reading is written as it was given. The chart's Julian calendar shifts nothing here;
    // calendarType carries it separately.
    EXPECT_EQ(map["dateTime"], "1990-05-17T14:30:00.000Z");
    EXPECT_EQ(map["houseSystem"], 80);
    EXPECT_EQ(map["timeZoneType"], 0);
    // Julian is stored as 0, while a new chart is Gregorian, so 0 must not be read as the default.
    EXPECT_EQ(map["calendarType"], 0);
    EXPECT_EQ(map["location"], budapest().toMap());
    EXPECT_EQ(map["lifeEvents"].size(), 1u);
    EXPECT_EQ(map["tags"], Json::array({"a", "b"}));
    EXPECT_EQ(parseJson(chart.toJson()), map);
}

TEST(LifeEvent, MapFormInOrderAndBack)
{
    // Priority 3 and isActive false differ from what fromMap fills in, 1 and true, so a field lost
    // on the way would show after reading back.
    const LifeEvent event(ChartDateTime(1984, 2, 29, 23, 59, 58), budapest(),
                          {.name = QStringLiteral("Költözés"), .analogies = {3, 4}, .determines = {Planet::MOON, Planet::MERCURY},
                           .aspectDirection = LifeEventAspectDirection::APPROACHING, .priority = 3, .isActive = false});
    const Json map = event.toMap();
    EXPECT_EQ(keys(map), (std::vector<std::string>{"isActive", "name", "priority", "year", "month", "day", "hour",
                                                    "minute", "second", "analogies", "determines", "location",
                                                    "aspectDirection"}));
    EXPECT_EQ(map["determines"], Json::array({"B", "C"}));
    EXPECT_EQ(map["aspectDirection"], -1);

    const LifeEvent back = LifeEvent::fromMap(map);
    EXPECT_EQ(back, event);
    // Equal events may still differ in location or priority, so the check above does not cover
    // such fields and they are compared one by one.
    EXPECT_EQ(back.location, event.location);
    EXPECT_EQ(back.analogies, event.analogies);
    EXPECT_EQ(back.determines, event.determines);
    EXPECT_EQ(back.aspectDirection, event.aspectDirection);
    EXPECT_EQ(back.priority, 3);
    EXPECT_FALSE(back.isActive);
}

TEST(LifeEvent, FromMapDefaultsAndRejections)
{
    const Json where = budapest().toMap();
    // A date and a place are enough. The missing hour becomes 12, with minute and second 0, so a
    // date alone means noon.
    const LifeEvent e = LifeEvent::fromMap(Json{{"year", 2001}, {"month", 9}, {"day", 11}, {"location", where}});
    EXPECT_TRUE(e.isActive);
    EXPECT_TRUE(e.name.isEmpty());
    EXPECT_EQ(e.dateTime, ChartDateTime(2001, 9, 11, 12, 0, 0));
    EXPECT_EQ(e.priority, 1);
    EXPECT_EQ(e.aspectDirection, LifeEventAspectDirection::ANY);
    EXPECT_TRUE(e.analogies.isEmpty());
    EXPECT_TRUE(e.determines.isEmpty());
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.primaryCorrection, nullptr);

    // Each map spoils the accepted one above in a single way. The planet list has the valid A
    // beside Z, so one bad entry rejects the whole event, and 30 February is refused rather than
    // moved into March.
    const struct {
        const char* what;
        Json map;
    } bad[] = {
        {"no day", Json{{"year", 2001}, {"month", 9}, {"location", where}}},
        {"no location", Json{{"year", 2001}, {"month", 9}, {"day", 11}}},
        {"unknown planet", Json{{"year", 2001}, {"month", 9}, {"day", 11}, {"location", where}, {"determines", {"A", "Z"}}}},
        {"no such day", Json{{"year", 2001}, {"month", 2}, {"day", 30}, {"location", where}}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(LifeEvent::fromMap(c.map), Error);
    }
}

TEST(LifeEvent, SameNameAndDateTimeIsTheSameEventWhereverItHappened)
{
    const LifeEvent a(ChartDateTime(2010, 6, 1), budapest(), {.name = QStringLiteral("Diploma")});
    const LifeEvent b(ChartDateTime(2010, 6, 1), RadixHoroscope::defaultLocation(), {.name = QStringLiteral("Diploma"), .priority = 3});
    const LifeEvent c(ChartDateTime(2010, 6, 2), budapest(), {.name = QStringLiteral("Diploma")});
    EXPECT_EQ(a, b);
    // Equal events must hash alike, or QSet could keep both a and b and the size below would be 3
    // instead of 2.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    EXPECT_EQ(QSet<LifeEvent>({a, b, c}).size(), 2);
}

TEST(SynastryHoroscope, NameComposedFromBothChartsInPaintModeOrder)
{
    const RadixHoroscope anna(ChartDateTime(1990, 1, 1), {.name = QStringLiteral("Anna")});
    const RadixHoroscope unnamed(ChartDateTime(1991, 1, 1));
    SynastryHoroscope pair(anna, unnamed);
    EXPECT_TRUE(pair.type.isEmpty());
    EXPECT_EQ(pair.paintMode, SynastryPaintMode::innerOuter);
    EXPECT_NE(pair.inner.get(), &anna) << "the pair holds copies";
    {
        // The braces end hu before en is created, so the Hungarian texts are reset before the
        // English ones are set up. The name follows the language at the time of the call: the same
        // unnamed chart is Névtelen here and Unnamed below.
        Language hu("hu");
        EXPECT_EQ(pair.name(), QStringLiteral("Anna - Névtelen"));
        pair.paintMode = SynastryPaintMode::outerInner;
        EXPECT_EQ(pair.name(), QStringLiteral("Névtelen - Anna"));
    }
    Language en("en");
    pair.paintMode = SynastryPaintMode::separated;
    EXPECT_EQ(pair.name(), QStringLiteral("Anna - Unnamed"));
    EXPECT_EQ(pair.paintMode.toString(), QStringLiteral("SynastryPaintMode.separated"));
}

TEST(RadixHoroscope, TheChartInUseFollowsThePairsPaintMode)
{
    auto first = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 1, 1), RadixHoroscope::Options{.name = QStringLiteral("A")});
    auto second = std::make_shared<RadixHoroscope>(ChartDateTime(1991, 1, 1), RadixHoroscope::Options{.name = QStringLiteral("B")});
    auto pair = std::make_shared<SynastryHoroscope>(*first, *second);

    EXPECT_EQ(RadixHoroscope::inUse(nullptr, SynastryPaintMode::innerOuter), nullptr);
    // A single chart is returned itself, even for a mode that would pick the outer chart of a
    // pair.
    EXPECT_EQ(RadixHoroscope::inUse(first, SynastryPaintMode::outerInner), first);
    EXPECT_EQ(RadixHoroscope::inUse(pair, SynastryPaintMode::innerOuter), pair->inner);
    EXPECT_EQ(RadixHoroscope::inUse(pair, SynastryPaintMode::outerInner), pair->outer);
    // In this mode the outer chart is in use, although the pair's name puts the inner one first.
    EXPECT_EQ(RadixHoroscope::inUse(pair, SynastryPaintMode::separated), pair->outer);
}
