// The imported-chart factory: the checks every chart of every format passes.
#include "byte_writer.h"
#include "io/import/import_error.h"
#include "io/import/imported_chart_factory.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// A complete, valid input that the tests alter a field or two at a time. The file name kepletek
// matters as well: it stands in for a blank chart name and opens the notices.
ImportedChartFactory::Input base()
{
    ImportedChartFactory::Input in;
    in.name = QStringLiteral("Anna");
    in.year = 1980;
    in.month = 5;
    in.day = 17;
    in.hour = 8;
    in.minute = 30;
    in.sourcePath = QStringLiteral("/data/charts/kepletek.ast");
    in.formatTag = QStringLiteral("zet9");
    in.zoneOffset = 3600;
    return in;
}

// Turns the outcome into text. A chart that is created without an error yields the last string,
// which matches no expected message, so a missing refusal shows up as a plain mismatch.
QString creationFailure(const ImportedChartFactory::Input& in)
{
    try {
        ImportedChartFactory::create(in, fixedZone());
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(ImportedChartFactory, RefusesClockFieldsAndDaysThatDoNotExist)
{
    struct Case {
        const char* what;
        std::function<void(ImportedChartFactory::Input&)> change;
        QString message;
    };
    const QString invalid = QStringLiteral("Érvénytelen dátum vagy idő.");
    const QString noSuchDay = QStringLiteral("Érvénytelen naptári dátum.");
    // Two checks are told apart. A field outside its general range gives the first message, and
    // one that is in range but not in that month gives the second: 31 April has a valid day
    // number, yet April ends at 30. The month of 2^32 + 5 would become 5 if cut to 32 bits, a
    // valid May, so the range has to be judged on the full 64-bit value.
    const Case cases[] = {
        {"29 Feb 2023", [](auto& i) { i.year = 2023, i.month = 2, i.day = 29; }, noSuchDay},
        {"29 Feb 1500 Gregorian", [](auto& i) { i.year = 1500, i.month = 2, i.day = 29; }, noSuchDay},
        {"29 Feb 46 B.C. Julian",
         [](auto& i) { i.year = -46, i.month = 2, i.day = 29, i.calendarType = CalendarType::Julian; }, noSuchDay},
        {"31 April", [](auto& i) { i.month = 4, i.day = 31; }, noSuchDay},
        {"hour 24", [](auto& i) { i.hour = 24; }, invalid},
        {"minute 60", [](auto& i) { i.minute = 60; }, invalid},
        {"second 60", [](auto& i) { i.second = 60; }, invalid},
        {"month 0", [](auto& i) { i.month = 0; }, invalid},
        {"day 0", [](auto& i) { i.day = 0; }, invalid},
        {"month beyond int", [](auto& i) { i.month = (qint64(1) << 32) + 5; }, invalid},
        {"year 0", [](auto& i) { i.year = 0; }, QStringLiteral("Érvénytelen évszám.")},
        {"year beyond a date-time", [](auto& i) { i.year = qint64(1) << 33; }, QStringLiteral("Érvénytelen évszám.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that one case's bad field cannot cause the next one's
        // failure.
        ImportedChartFactory::Input in = base();
        c.change(in);
        EXPECT_EQ(creationFailure(in), c.message);
    }
    // The counterpart of the refusals: 2024 is a leap year, so the same day passes.
    ImportedChartFactory::Input leap = base();
    leap.year = 2024, leap.month = 2, leap.day = 29;
    EXPECT_EQ(ImportedChartFactory::create(leap, fixedZone()).horoscope->dateTime.day(), 29);
}

TEST(ImportedChartFactory, BuildsTheChartFromTheFields)
{
    ImportedChartFactory::Input in = base();
    // Spaces and a no-break space count as no name, and the chart is then called after its source
    // file without the extension.
    in.name = QStringLiteral("  \u00A0");
    in.genderId = 5;
    // Empty, blank and repeated tags drop out, the rest keep their order and the format tag is
    // added at the end.
    in.tags = {QStringLiteral("a"), QString(), QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("b")};
    in.city = QStringLiteral(" Győr ");
    in.description = QStringLiteral("  leírás \n");
    in.longitudeDegree = 17, in.longitudeMinute = 38;
    // With 0 whole degrees the sign can only sit on the minutes: 0 + -30/60 gives -0.5, south of
    // the equator.
    in.latitudeDegree = 0, in.latitudeMinute = -30;
    in.second = 15;
    in.calendarType = CalendarType::Julian;
    const ImportedChart c = ImportedChartFactory::create(in, fixedZone(QStringLiteral("Europe/Vienna")));
    const RadixHoroscope& h = *c.horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("kepletek"));
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.tags, (QStringList{"a", "b", "zet9"}));
    EXPECT_EQ(h.location.city, QStringLiteral("Győr"));
    EXPECT_EQ(h.description, QStringLiteral("leírás"));
    EXPECT_DOUBLE_EQ(h.location.position.longitude, 17 + 38 / 60.0);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, -0.5);
    // The zone's name comes from the lookup, while the offset of 3600 seconds is the one the input
    // gave.
    EXPECT_EQ(h.location.timezone, QStringLiteral("Europe/Vienna"));
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.dateTime, ChartDateTime(1980, 5, 17, 8, 30, 15, 0, CalendarType::Julian));
    EXPECT_EQ(h.calendarType, CalendarType::Julian);
    EXPECT_EQ(h.houseSystem, 80);
    EXPECT_FALSE(h.id.has_value());
    EXPECT_FALSE(h.result.has_value());
    EXPECT_FALSE(h.isModified);
    EXPECT_TRUE(h.note.isEmpty());
    EXPECT_TRUE(c.importable);
    EXPECT_EQ(c.sourcePath, in.sourcePath);

    // The gender is held to the range 0 to 2: 5 became 2 above, and -1 becomes 0 here. A format
    // tag already in the list stays where it is and is not added again.
    in.genderId = -1;
    in.tags = {QStringLiteral("zet9"), QStringLiteral("x")};
    EXPECT_EQ(ImportedChartFactory::create(in, fixedZone()).horoscope->genderId, 0);
    EXPECT_EQ(ImportedChartFactory::create(in, fixedZone()).horoscope->tags, (QStringList{"zet9", "x"}));
}

TEST(ImportedChartFactory, AFailedZoneLookupGivesBudapestAndKeepsTheOffset)
{
    ImportedChartFactory::Input in = base();
    // Five and a half hours west, which is no Budapest clock, so the test can tell the file's own
    // offset from one derived from the fallback zone.
    in.zoneOffset = -19800;
    const ImportedChart c = ImportedChartFactory::create(in, failingZone());
    EXPECT_EQ(c.horoscope->location.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(c.horoscope->location.timezoneOffset, -19800);
    EXPECT_TRUE(c.importable);
}

TEST(ImportedChartFactory, APlaceTheStoreWouldRefuseMarksTheChartInsteadOfFailing)
{
    ImportedChartFactory::Input in = base();
    // A bad date throws, but a bad place only marks the chart and gives a reason. The latitude
    // stays 95 and is not pulled back to 90.
    in.latitudeDegree = 95;
    ImportedChart c = ImportedChartFactory::create(in, fixedZone());
    EXPECT_FALSE(c.importable);
    EXPECT_EQ(c.problem, QStringLiteral("Érvénytelen földrajzi koordináta."));
    EXPECT_EQ(c.horoscope->location.position.latitude, 95);

    in = base();
    // 90000 seconds are 25 hours, more than a whole day.
    in.zoneOffset = 90000;
    c = ImportedChartFactory::create(in, fixedZone());
    EXPECT_FALSE(c.importable);
    EXPECT_EQ(c.problem, QStringLiteral("Érvénytelen időzóna-eltolás."));

    in = base();
    // The place and offset are valid here, so the factory has no complaint of its own, and the
    // format's verdict and reason must come through unchanged.
    in.importable = false;
    in.problem = QStringLiteral("A format's own reason.");
    c = ImportedChartFactory::create(in, fixedZone());
    EXPECT_FALSE(c.importable);
    EXPECT_EQ(c.problem, in.problem);
}

TEST(ImportedChartFactory, KeepsTheFirstOfTwoLifeEventsOnOneStoredKey)
{
    const GeoLocation place(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QString(), QStringLiteral("Europe/Budapest"));
    auto event = [&](const char* name, int second, QList<int> houses) {
        LifeEvent::Options o;
        o.name = QString::fromUtf8(name);
        o.analogies = houses;
        return std::make_shared<LifeEvent>(ChartDateTime(2001, 3, 4, 5, 6, second), place, o);
    };
    ImportedChartFactory::Input in = base();
    // The first two events share their time and house and differ only in name, so the second is
    // dropped. Költözês survives by its house 4 and Diploma by its second 8.
    in.lifeEvents = {event("Házasság", 7, {7}), event("Esküvő", 7, {7}), event("Költözés", 7, {4}),
                     event("Diploma", 8, {7})};
    const ImportedChart c = ImportedChartFactory::create(in, fixedZone());
    QStringList names;
    for (const LifeEventPtr& e : c.horoscope->lifeEvents)
        names << e->name;
    EXPECT_EQ(names, (QStringList{"Házasság", "Költözés", "Diploma"}));
    // A dropped event is not lost silently: one notice names the file, the chart and the event
    // left out.
    ASSERT_EQ(c.notices.size(), 1);
    EXPECT_TRUE(c.notices[0].startsWith(QStringLiteral("kepletek.ast · Anna: ")));
    EXPECT_TRUE(c.notices[0].contains(QStringLiteral("Esküvő")));
}
