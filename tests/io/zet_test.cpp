// ZET 9 database files, written here from the format's description.
#include "byte_writer.h"
#include "io/import/formats/zet/zet_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"
#include "storage/life_event.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Zet = ZetHoroscopeImporter;

// The eight fields a record must have: name, date, time, offset, place, latitude, longitude and
// gender. Dates are day first, and F is expected as gender 2.
const QString kChart = QStringLiteral("Kovács Anna;5.3.1975;14:30;+1:00;Budapest;47N30;19E02:30;F");

} // namespace

TEST(Zet, ReadsTheChartAndItsEvents)
{
    const QString text = kChart + QStringLiteral(";első;a;b;\r\n"
                                                 "\n"
                                                 "- Anna's wedding;1.6.2000;10:00:30;;Szeged;46N15;20E09;x\n"
                                                 "-Költözés;2.7.2001;9:00;+5:00;;0N;0E;x\n"
                                                 "Nincs kötőjel;1.1.2002;0:00;;;0N;0E;x\n"
                                                 "-Rossz;31.4.2000;12:00;;;0N;0E;x\n"
                                                 "-Rövid;1.1.2003\n"
                                                 "-Utolsó;3.3.2003;3:03;;Pécs;46N05;18E14;x\n");
    QStringList problems;
    const QList<ImportedChart> charts =
        Zet::parse(ByteWriter().latin2(text), QStringLiteral("/x/x.zbs"), problems, fixedZone());
    ASSERT_EQ(charts.size(), 1);
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Kovács Anna"));
    EXPECT_EQ(h.dateTime, ChartDateTime(1975, 3, 5, 14, 30));
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    EXPECT_NEAR(h.location.position.longitude, 19 + 2 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.description, QStringLiteral("első;a;b"));
    EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(h.tags, QStringList{"zet9"});

    const QString dot = QStringLiteral(" \u00B7 ");
    EXPECT_EQ(problems, (QStringList{"x.zbs" + dot + "5. rekord: nem kötőjellel jelölt életesemény, kihagyva.",
                                     "x.zbs" + dot + "6. életesemény: Érvénytelen ZET életesemény-dátum vagy -idő.",
                                     "x.zbs" + dot + "7. életesemény: Hiányos ZET adatbázisrekord."}));
    ASSERT_EQ(h.lifeEvents.size(), 3);
    QHash<QString, LifeEventPtr> byName;
    for (const LifeEventPtr& e : h.lifeEvents)
        byName.insert(e->name, e);
    // Checked first because operator[] would insert an empty pointer for a missing key, and the
    // next line dereferences it. The part of the name up to "'s" has been removed.
    ASSERT_TRUE(byName.contains(QStringLiteral("wedding")));
    const LifeEvent& wedding = *byName[QStringLiteral("wedding")];
    EXPECT_EQ(wedding.dateTime, ChartDateTime(2000, 6, 1, 10, 0, 30));
    EXPECT_EQ(wedding.location.city, QStringLiteral("Szeged"));
    // The event's own offset field is empty, so the chart's hour applies.
    EXPECT_EQ(wedding.location.timezoneOffset, 3600);
    EXPECT_EQ(wedding.priority, 1);
    // No place and a zero position: the chart's place and offset, whatever the event's field says.
    const LifeEvent& moving = *byName[QStringLiteral("Költözés")];
    EXPECT_EQ(moving.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(moving.location.timezoneOffset, 3600);
    EXPECT_DOUBLE_EQ(moving.location.position.latitude, 47.5);
    EXPECT_TRUE(byName.contains(QStringLiteral("Utolsó")));
}

TEST(Zet, OffsetsCoordinatesAndComments)
{
    // The sign covers the whole value: "-5:30" is -(5 * 3600 + 30 * 60) = -19800, and "- 2:00:30"
    // is -7230 despite the space. An empty field means zero, and a bare number is hours with an
    // optional decimal comma.
    const struct {
        const char* text;
        int seconds;
    } offsets[] = {{"+1:00", 3600}, {"-5:30", -19800}, {"1,5", 5400}, {"", 0}, {"- 2:00:30", -7230}, {"24", 86400}};
    for (const auto& o : offsets)
        EXPECT_EQ(Zet::parseTimezone(QString::fromUtf8(o.text)), o.seconds) << o.text;
    // Both 25:00 and "24,5" are past the limit of 24 hours, and 60 minutes is not carried over
    // into an hour.
    for (const char* bad : {"25:00", "24,5", "1:60", "abc"})
        EXPECT_EQ(formatErrorOf([&] { Zet::parseTimezone(QString::fromUtf8(bad)); }), QStringLiteral("Érvénytelen ZET GMT-eltérés."))
            << bad;

    // The direction letter may stand between degrees and minutes or at the end. With a space after
    // the degrees, seconds may follow with or without their mark. South and west give negative
    // values.
    const struct {
        const char* text;
        bool latitude;
        double value;
    } coordinates[] = {
        {"47N30", true, 47.5},
        {"19e02:30", false, 19 + 2 / 60.0 + 30 / 3600.0},
        {"47 30'15N", true, 47 + 30 / 60.0 + 15 / 3600.0},
        {"47 30'15\"N", true, 47 + 30 / 60.0 + 15 / 3600.0},
        {"47°30'N", true, 47.5},
        {"47,5S", true, -47.5},
        {" 122 W 25 ", false, -(122 + 25 / 60.0)},
    };
    for (const auto& c : coordinates)
        EXPECT_NEAR(Zet::parseCoordinate(QString::fromUtf8(c.text), c.latitude), c.value, 1e-9) << c.text;
    // With a degree sign the form ends at the minutes, so seconds are refused there, marked or
    // not. A letter of the wrong axis is reported apart from bad numbers.
    const struct {
        const char* text;
        bool latitude;
        const char* message;
    } bad[] = {
        {"47°30'15N", true, "Érvénytelen ZET földrajzi koordináta."},
        {"47°30'15\"N", true, "Érvénytelen ZET földrajzi koordináta."},
        {"47N60", true, "Érvénytelen ZET földrajzi koordináta."},
        {"91N00", true, "Érvénytelen ZET földrajzi koordináta."},
        {"", true, "Érvénytelen ZET földrajzi koordináta."},
        {"47N30", false, "A koordináta iránya nem illik a mezőhöz."},
    };
    for (const auto& b : bad)
        EXPECT_EQ(formatErrorOf([&] { Zet::parseCoordinate(QString::fromUtf8(b.text), b.latitude); }),
                  QString::fromUtf8(b.message))
            << b.text;

    // Eight fields make a complete record without a comment; whatever follows is joined with
    // semicolons again, less a blank one at the end.
    EXPECT_EQ(Zet::parseComment(QStringList(8, QStringLiteral("x"))), QString());
    EXPECT_EQ(Zet::parseComment(QStringList(8, QStringLiteral("x")) << "a" << "b" << " "), QStringLiteral("a;b"));
    EXPECT_EQ(formatErrorOf([] { Zet::parseDate(QStringLiteral("1975.03.05")); }), QStringLiteral("Érvénytelen ZET dátum."));
    EXPECT_EQ(formatErrorOf([] { Zet::parseTime(QStringLiteral("14.30")); }), QStringLiteral("Érvénytelen ZET időpont."));
    // The text has the right shape but 24:00 is no time of day, and this call reports it with the
    // message for events.
    EXPECT_EQ(formatErrorOf([] { Zet::parseDateTime(QStringLiteral("1.1.2000"), QStringLiteral("24:00")); }),
              QStringLiteral("Érvénytelen ZET életesemény-dátum vagy -idő."));
}

TEST(Zet, BadChartRecordsLoseTheFile)
{
    FixtureFolder folder;
    // A damaged event costs that event, but a damaged chart record costs the whole file. The two
    // blank lines count, so the chart is record 3, and its 31 April is refused, not moved to 1
    // May.
    folder.write(QStringLiteral("a.zbs"), ByteWriter().latin2(QStringLiteral("\n\nA;31.4.2000;12:00;1;X;47N30;19E02;M\n")));
    folder.write(QStringLiteral("b.zbs"), ByteWriter().latin2(QStringLiteral("B;1.1.2000;12:00;25:00;X;47N30;19E02;M\n")));
    // No record to blame, so the framework's line stands alone, where a, b and d have their own
    // reason before it.
    folder.write(QStringLiteral("c.zbs"), ByteWriter().latin2(QStringLiteral(" \r\n\r\n")));
    folder.write(QStringLiteral("d.zbs"), ByteWriter().latin2(QStringLiteral("D;1.1.2000;12:00\n")));
    // The good file is in UTF-16, so the encoding has to be recognised before the line is split.
    // With no lines after the chart, it is imported without events.
    folder.write(QStringLiteral("e.zbs"), ByteWriter().utf16le(kChart + u'\n'));
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), Zet(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_TRUE(r.charts[0].horoscope->lifeEvents.isEmpty());
    EXPECT_EQ(r.charts[0].horoscope->genderId, 2);
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString none = QStringLiteral(": a fájl nem tartalmaz felismerhető képletet.");
    EXPECT_EQ(r.problems, (QStringList{"a.zbs" + dot + "3. rekord: Érvénytelen naptári dátum.", "a.zbs" + none,
                                       "b.zbs" + dot + "1. rekord: Érvénytelen ZET GMT-eltérés.", "b.zbs" + none,
                                       "c.zbs" + none, "d.zbs" + dot + "1. rekord: Hiányos ZET adatbázisrekord.",
                                       "d.zbs" + none}));
}
