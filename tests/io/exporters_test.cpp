// The five spreadsheet exporters, read back from the bytes they return: sheet names, header
// rows and merges, the cell kinds (glyph font, wrapped text, real dates) and the row contents.
#include "support/xlsx_reader.h"

#include "calc/calc.h"
#include "calc/transits.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "io/exporters/daily_view_exporter.h"
#include "io/exporters/personars_exporter.h"
#include "io/exporters/revolutions_exporter.h"
#include "io/exporters/royal_transit_exporter.h"
#include "io/exporters/transits_exporter.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

const GeoLocation kBudapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                            QStringLiteral("Europe/Budapest"), 3600);

// Settings, language and texts are state shared by the whole program, so they are set again before
// each test. A test that switches to English therefore leaves nothing behind for the next one,
// which expects Hungarian headers.
class Exporters : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        App::setCurrentLanguageCode(QStringLiteral("hu"));
        // Comes after the language code is set; a test that changes the language later has to call
        // it again, as the royal transit test does.
        Texts::init();
    }
};

// The sign of the speed matters to the glyph text: the tests pass -0.0001 to get a planet that is
// both slow and retrograde, written with "sr" after its letter.
PlanetInfoPtr planet(Planet p, double longitude, double speed = 0.5)
{
    return std::make_shared<PlanetInfo>(p, 1, longitude, speed);
}

FixedStarObjectPtr star(const char* name, double longitude)
{
    return std::make_shared<FixedStarObject>(QString::fromLatin1(name), QStringList(), QString(), longitude);
}

RoyalTransitResultItem contact(PlanetInfoPtr natal, PlanetInfoPtr transit, QList<FixedStarObjectPtr> natalStars,
                               QList<FixedStarObjectPtr> transitStars)
{
    return {natal, natalStars, transit, transitStars, Calc::aspect(natal, transit)};
}

// Serial day number of a spreadsheet date-time.
double serial(int y, int m, int d, int h, int min)
{
    // Day zero is 30 December 1899, which makes 1 March 1900 day 61, and the time is a fraction of
    // 1440 minutes. For 5 March 2024 at 14:30 the result is 45356 + 870 / 1440, about 45356.604.
    return QDate(1899, 12, 30).daysTo(QDate(y, m, d)) + (h * 60 + min) / 1440.0;
}

} // namespace

TEST_F(Exporters, TransitsWriteHousesSignsAndPointsUnderMergedHeaders)
{
    const double natalJd = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
    const CuspCollection natalCusps = Calc::houses(natalJd, 47.5, 19.04);
    const QList<PlanetInfoPtr> natalPlanets = Calc::planetPositions(natalJd, natalCusps.houses);
    const ChartDateTime moment(2024, 3, 5, 14, 7, 9);
    // The chart moment is local time and the Julian day is in UT: 14:07 in Budapest in early March
    // is 13:07 UT.
    TransitsResult transits = getTransits(natalCusps, moment, 80, natalPlanets, kBudapest,
                                          julianDay(2024, 3, 5, 13.0 + 7 / 60.0, CalendarType::Gregorian), {});
    // Checked before a row is added by hand, so that the first row examined below is one that
    // getTransits found.
    ASSERT_FALSE(transits.items.isEmpty());
    // A transit planet on the natal ascendant.
    transits.items.append({natalCusps.ASC, planet(Planet::MARS, natalCusps.ASC->longitude + 0.3, -0.0001), Aspect::CONJUNCTION});

    const QString title = QStringLiteral("Tranzitok - 2024. 03. 05. 14:07:09 - Budapest, Hungary");
    const XlsxBook book = readXlsx(TransitsExporter::exportToXLSX(transits, title, natalCusps.houses));
    EXPECT_EQ(book.sheetName, StringExtension::sanitizeXls(title));
    // The colons become hyphens and the name is cut at 31 characters, the longest a sheet name may
    // be, so the seconds and the place are lost here. H1 carries the title uncut.
    EXPECT_EQ(book.sheetName, QStringLiteral("Tranzitok - 2024. 03. 05. 14-07"));
    // Three columns belong to each side: house, sign and point of the natal chart in A to C, the
    // same for the transit in D to F. The aspect stands alone in G.
    EXPECT_TRUE(book.merges.contains(QStringLiteral("A1:C1")));
    EXPECT_TRUE(book.merges.contains(QStringLiteral("D1:F1")));
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("Radix"));
    EXPECT_EQ(book.text(QStringLiteral("D1")), QStringLiteral("Tranzit"));
    EXPECT_EQ(book.text(QStringLiteral("G1")), QStringLiteral("Egzakt fényszög"));
    EXPECT_EQ(book.text(QStringLiteral("H1")), title) << "the whole title, moment and place, beside the header";
    EXPECT_TRUE(book.style(QStringLiteral("A1")).bold);
    EXPECT_EQ(book.style(QStringLiteral("A1")).font, QStringLiteral("Calibri"));
    // One header row, then one row for each item.
    EXPECT_EQ(book.rowCount(), int(transits.items.size()) + 1);

    const TransitsResultItem& first = transits.items.first();
    // The house is worked out from the item's longitude and the natal cusps handed to the
    // exporter, so the expected text is built the same way.
    EXPECT_EQ(book.text(QStringLiteral("A2")),
              NumExtension::toHouseString(NumExtension::toHouse(first.natal->longitude, natalCusps.houses)));
    EXPECT_EQ(book.text(QStringLiteral("B2")), NumExtension::toZodiac(first.natal->longitude).value());
    EXPECT_EQ(book.text(QStringLiteral("C2")), first.natal->toString());
    EXPECT_EQ(book.text(QStringLiteral("G2")), first.aspect.value());
    // Points are written as letters that turn into symbols in the glyph font; in an ordinary font
    // the cell would show the bare letter. The house beside it stays in the text font.
    EXPECT_EQ(book.style(QStringLiteral("C2")).font, QStringLiteral("Orvel"));
    EXPECT_EQ(book.style(QStringLiteral("A2")).font, QStringLiteral("Calibri"));
    EXPECT_EQ(book.style(QStringLiteral("C2")).hAlign, QStringLiteral("center"));
    EXPECT_EQ(book.style(QStringLiteral("C2")).vAlign, QStringLiteral("center"));

    // The header takes row 1, so item number n is in row n + 1 and the appended item, being last,
    // is in row size + 1.
    const QString last = QString::number(transits.items.size() + 1);
    EXPECT_EQ(book.text(QStringLiteral("C") + last), QStringLiteral("n")) << "the ascendant's glyph";
    EXPECT_EQ(book.text(QStringLiteral("F") + last), QStringLiteral("Esr")) << "slow, then retrograde";
    EXPECT_EQ(book.text(QStringLiteral("G") + last), QStringLiteral("M"));
}

TEST_F(Exporters, EmptyListsGiveTheHeaderRowOnly)
{
    const double jd = julianDay(2024, 3, 5, 12, CalendarType::Gregorian);
    TransitsResult none;
    // The exporter takes the cusps as an argument even when there are no items to place in them.
    none.transitChart.houses = Calc::houses(jd, 47.5, 19.04).houses;
    const XlsxBook transits = readXlsx(TransitsExporter::exportToXLSX(none, QStringLiteral("Tranzitok"), none.transitChart.houses));
    EXPECT_EQ(transits.rowCount(), 1);
    EXPECT_EQ(transits.sheetName, QStringLiteral("Tranzitok"));

    const XlsxBook royal = readXlsx(RoyalTransitExporter::exportToXLSX({}, QString()));
    EXPECT_EQ(royal.rowCount(), 1);
    // A workbook sheet cannot go without a name, so an empty title falls back to a fixed one.
    EXPECT_EQ(royal.sheetName, QStringLiteral("Sheet"));
    EXPECT_FALSE(royal.has(QStringLiteral("F1"))) << "no title, no title cell";

    const XlsxBook day = readXlsx(DailyViewExporter::exportToXLSX({}, {}, ChartDateTime(2024, 3, 5, 17, 0, 0)));
    EXPECT_EQ(day.rowCount(), 1);
    // This exporter gets no title; the sheet is named after the date of the day passed in, without
    // its time.
    EXPECT_EQ(day.sheetName, QStringLiteral("2024-03-05"));
    // The star header spans two columns, one for the stars at the natal planet and one for those
    // at the transiting planet.
    EXPECT_TRUE(day.merges.contains(QStringLiteral("E1:F1")));
    EXPECT_EQ(day.text(QStringLiteral("E1")), QStringLiteral("Állócsillag"));
}

TEST_F(Exporters, RoyalTransitWritesSignAndPlanetGlyphsAndStarLists)
{
    RoyalTransitResult result;
    // The sign letter follows from the longitude, 30 degrees to a sign counted from "a": 125.2 /
    // 30 is 4 and a remainder, giving "e", and with the Sun's "A" the cell reads "eA". Mars at
    // 125.6 falls in the same sign.
    result.items << contact(planet(Planet::SUN, 125.2), planet(Planet::MARS, 125.6, -0.0001),
                            {star("Regulus", 125.0), star("Alphard", 125.9)}, {});
    // The stars are on the transit side this time, so the dash for an empty list is seen in D and
    // the name in E, the reverse of the row above. The Moon at 10.0 is in the first sign, hence
    // "aB".
    result.items << contact(planet(Planet::MOON, 10.0, 13.0), planet(Planet::JUPITER, 190.4), {}, {star("Spica", 190.0)});
    App::setCurrentLanguageCode(QStringLiteral("en"));
    // The headers checked below are English because the texts are loaded again after the language
    // change.
    Texts::init();
    const XlsxBook book = readXlsx(RoyalTransitExporter::exportToXLSX(
        result, QStringLiteral("Royal transit - 2024. 03. 05. 14:07:09 with a long tail")));
    // The title is longer than a sheet name may be and contains colons, so both the cut and the
    // replacement are exercised.
    EXPECT_EQ(book.sheetName.size(), 31);
    EXPECT_FALSE(book.sheetName.contains(QLatin1Char(':')));
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("Radix"));
    EXPECT_EQ(book.text(QStringLiteral("B1")), QStringLiteral("Transit"));
    EXPECT_EQ(book.text(QStringLiteral("C1")), QStringLiteral("Aspect"));
    EXPECT_EQ(book.text(QStringLiteral("D1")), QStringLiteral("Fixed Star"));
    EXPECT_TRUE(book.merges.contains(QStringLiteral("D1:E1")));

    EXPECT_EQ(book.text(QStringLiteral("A2")), QStringLiteral("eA"));
    EXPECT_EQ(book.text(QStringLiteral("B2")), QStringLiteral("eEsr"));
    EXPECT_EQ(book.text(QStringLiteral("C2")), QStringLiteral("M"));
    // Several stars share one cell, in the order of the list, parted by line breaks. Without
    // wrapping in the cell style a spreadsheet would show them on a single line.
    EXPECT_EQ(book.text(QStringLiteral("D2")), QStringLiteral("Regulus\nAlphard"));
    EXPECT_EQ(book.text(QStringLiteral("E2")), QStringLiteral("-"));
    EXPECT_TRUE(book.style(QStringLiteral("D2")).wrap);
    EXPECT_EQ(book.style(QStringLiteral("A2")).font, QStringLiteral("Orvel"));
    EXPECT_EQ(book.text(QStringLiteral("A3")), QStringLiteral("aB"));
    EXPECT_EQ(book.text(QStringLiteral("C3")), QStringLiteral("W"));
    EXPECT_EQ(book.text(QStringLiteral("D3")), QStringLiteral("-"));
    EXPECT_EQ(book.text(QStringLiteral("E3")), QStringLiteral("Spica"));
}

TEST_F(Exporters, DayViewWritesAllDayRowsFirstThenTimedOnes)
{
    const RoyalTransitResultItem a = contact(planet(Planet::SUN, 125.2), planet(Planet::PLUTO, 125.3), {star("Regulus", 125.0)}, {});
    // Venus at 40.0 and the Moon at 220.5 are 180.5 degrees apart, an opposition. Divided by 30
    // they fall in signs 1 and 7 counted from zero, which gives the letters "b" and "h" in row 3.
    const RoyalTransitResultItem b = contact(planet(Planet::VENUS, 40.0), planet(Planet::MOON, 220.5, 13.0), {}, {star("Antares", 220.0)});
    const ChartDateTime day(2024, 3, 5);
    // From 00:00:00 to 23:59:59, since 86399 is one second less than a day. The last field marks
    // the event as lasting all day, and the time cell then holds words in place of the two times.
    QList<DailyTransitEvent> allDay{{RoyalTransitActiveKey::of(a), day, day.addSecs(86399), a, true}};
    // The offsets in seconds from midnight are 9:37 and 11:13, the two times expected in D3.
    QList<DailyTransitEvent> timed{{RoyalTransitActiveKey::of(b), day.addSecs(9 * 3600 + 37 * 60),
                                    day.addSecs(11 * 3600 + 13 * 60), b, false}};
    const XlsxBook book = readXlsx(DailyViewExporter::exportToXLSX(allDay, timed, day));
    EXPECT_EQ(book.sheetName, QStringLiteral("2024-03-05"));
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("Radix"));
    // The aspect stands between the two planets here, while the royal transit sheet puts it after
    // them.
    EXPECT_EQ(book.text(QStringLiteral("B1")), QStringLiteral("Fényszög"));
    EXPECT_EQ(book.text(QStringLiteral("C1")), QStringLiteral("Tranzit"));
    EXPECT_EQ(book.text(QStringLiteral("D1")), QStringLiteral("Idő"));
    EXPECT_EQ(book.rowCount(), 3);
    EXPECT_EQ(book.text(QStringLiteral("A2")), QStringLiteral("eA"));
    EXPECT_EQ(book.text(QStringLiteral("D2")), QStringLiteral("Egész nap"));
    // Stars of the natal planet go to E and those of the transiting planet to F, as the row of the
    // second event shows with Antares.
    EXPECT_EQ(book.text(QStringLiteral("E2")), QStringLiteral("Regulus"));
    EXPECT_EQ(book.text(QStringLiteral("A3")), QStringLiteral("bD"));
    EXPECT_EQ(book.text(QStringLiteral("B3")), QStringLiteral("W"));
    EXPECT_EQ(book.text(QStringLiteral("C3")), QStringLiteral("hB"));
    EXPECT_EQ(book.text(QStringLiteral("D3")), QStringLiteral("09:37 \u2013 11:13"));
    EXPECT_EQ(book.text(QStringLiteral("F3")), QStringLiteral("Antares"));
}

TEST_F(Exporters, RevolutionsWriteRealDatesHousesAndPlaces)
{
    // With an empty country the place cell must hold the city alone, with no comma after it.
    const GeoLocation noCountry(QStringLiteral("Szeged"), GeoPosition(20.15, 46.25), QString(), QStringLiteral("Europe/Budapest"));
    QList<RevolutionResult> returns;
    returns << RevolutionResult{julianDay(2024, 3, 5, 13.5, CalendarType::Gregorian), 4, false, false, kBudapest};
    // 6:00 UT in July is 8:00 in this zone, while 13:30 UT in March is 14:30: the offset has to
    // come from the zone's rules at the date of each return, since one fixed hour would fail the
    // second row.
    returns << RevolutionResult{julianDay(2024, 7, 5, 6.0, CalendarType::Gregorian), 11, false, false, noCountry};
    const XlsxBook book = readXlsx(RevolutionsExporter::exportToXLSX(returns, QStringLiteral("Nap revolúció"), CalendarType::Gregorian));
    EXPECT_EQ(book.sheetName, QStringLiteral("Nap revolúció"));
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("Időpont"));
    EXPECT_EQ(book.text(QStringLiteral("B1")), QStringLiteral("Házpozíció"));
    EXPECT_EQ(book.text(QStringLiteral("C1")), QStringLiteral("Település"));
    EXPECT_TRUE(book.style(QStringLiteral("A1")).bold);
    // In the sheet's XML a cell without a type attribute is numeric; text cells carry a type.
    EXPECT_EQ(book.cells.value(QStringLiteral("A2")).type, QString()) << "a number, not text";
    // The number format is what makes a spreadsheet show the number as a date and time.
    EXPECT_EQ(book.style(QStringLiteral("A2")).numFmt, 22);
    // The tolerance of 1e-6 day is a little under a tenth of a second, enough for rounding in the
    // Julian day.
    EXPECT_NEAR(book.text(QStringLiteral("A2")).toDouble(), serial(2024, 3, 5, 14, 30), 1e-6) << "local to the place";
    EXPECT_NEAR(book.text(QStringLiteral("A3")).toDouble(), serial(2024, 7, 5, 8, 0), 1e-6) << "summer time";
    // House 4 is written as a Roman numeral and house 11 in digits.
    EXPECT_EQ(book.text(QStringLiteral("B2")), QStringLiteral("IV"));
    EXPECT_EQ(book.text(QStringLiteral("B3")), QStringLiteral("11"));
    EXPECT_EQ(book.text(QStringLiteral("C2")), QStringLiteral("Budapest, Hungary"));
    EXPECT_EQ(book.text(QStringLiteral("C3")), QStringLiteral("Szeged"));

    // A single result left at its default values fails the whole export, even with two good rows
    // before it; no partial sheet is returned.
    returns << RevolutionResult{};
    EXPECT_THROW(RevolutionsExporter::exportToXLSX(returns, QStringLiteral("x"), CalendarType::Gregorian), Error);
}

// A cell holds a date as a date only where every spreadsheet reads its number as that day
// (Gregorian, from March 1900 to 9999); any other moment is the text the program shows.
TEST_F(Exporters, RevolutionsWriteADateTheSheetCannotHoldAsTheTextShown)
{
    const auto G = CalendarType::Gregorian, J = CalendarType::Julian;
    const GeoLocation utc(QStringLiteral("Greenwich"), GeoPosition(0, 51.48), QStringLiteral("UK"), QStringLiteral("UTC"));
    // Each case expects one of two outcomes: with a text given the cell must be that text and the
    // serial number is not looked at; with a null text the cell must be a date with that number.
    struct Case {
        const char* what;
        CalendarType calendar;
        double julianDay; // UT
        GeoLocation place;
        const char* text;  // the text cell, or none for a date cell
        double serialDays; // the date cell's number
    };
    // The limit applies to the local date, not to UT. In Budapest, an hour ahead, 22:00 UT on 28
    // February 1900 is still that day and becomes text, while 23:30 UT is 00:30 on 1 March and
    // becomes a date. Years before the era are counted with a zero in the Julian day, so -43 is
    // shown as 44.
    const Case cases[] = {
        {"a leap year before 1900", G, julianDay(1892, 5, 14, 19 + 45 / 60.0 + 2 / 3600.0, G), kBudapest,
         "1892. 05. 14. 20:45:02", 0},
        {"1896", G, julianDay(1896, 5, 14, 3.0, G), kBudapest, "1896. 05. 14. 04:00:00", 0},
        {"February 1900, read as another day by some", G, julianDay(1900, 2, 28, 22.0, G), kBudapest,
         "1900. 02. 28. 23:00:00", 0},
        {"the first of March 1900", G, julianDay(1900, 2, 28, 23.5, G), kBudapest, nullptr, serial(1900, 3, 1, 0, 30)},
        {"a modern return", G, julianDay(2024, 3, 5, 13.5, G), kBudapest, nullptr, serial(2024, 3, 5, 14, 30)},
        {"past the sheet's last year", G, julianDay(10000, 1, 1, 12.0, G), utc, "10000. 01. 01. 12:00:00", 0},
        {"a Julian chart's return after 1582", J, julianDay(2026, 2, 28, 0.5, J), utc,
         "2026. 02. 28. 00:30:00 (Julián)", 0},
        {"a Julian chart's return before the era", J, julianDay(-43, 3, 15, 11.0, J), utc,
         "i.e. 44. 03. 15. 11:00:00", 0},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, as the checks below are the same lines for all
        // cases.
        SCOPED_TRACE(c.what);
        const XlsxBook book = readXlsx(RevolutionsExporter::exportToXLSX(
            {RevolutionResult{c.julianDay, 4, false, false, c.place}}, QStringLiteral("Nap revolúció"), c.calendar));
        const XlsxCell cell = book.cells.value(QStringLiteral("A2"));
        if (c.text) {
            // "s" is the type of a shared string; the reader has already put the text itself in
            // the cell's value.
            EXPECT_EQ(cell.type, QStringLiteral("s")) << "text, never a number of another day";
            EXPECT_EQ(cell.value, QString::fromUtf8(c.text));
        }
        else {
            EXPECT_EQ(cell.type, QString()) << "a date";
            EXPECT_EQ(book.style(QStringLiteral("A2")).numFmt, 22);
            EXPECT_NEAR(cell.value.toDouble(), c.serialDays, 1e-6);
        }
        // The house column does not depend on which kind of cell the moment became.
        EXPECT_EQ(book.text(QStringLiteral("B2")), QStringLiteral("IV"));
    }
}

TEST_F(Exporters, PersonarsWriteThirteenRowsInKeyOrder)
{
    OrderedMap<QString, PersonarResult> personars;
    // The keys are inserted out of the order expected in the sheet, with "A" before "n" and "o",
    // so a sheet that followed insertion would fail. "L" is a fourteenth key that gets no row.
    const QStringList keys = {QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("B"),
                              QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                              QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"),
                              QStringLiteral("K"), QStringLiteral("L")};
    int house = 1;
    // The remainder keeps the houses within 1 to 12: the first key gets 1 % 12 + 1 = 2, "n" gets
    // 3, and the twelfth key wraps to 1.
    for (const QString& k : keys)
        personars.insert(k, PersonarResult{julianDay(2024, 3, 5, 11.0, CalendarType::Gregorian), house++ % 12 + 1, false});
    const XlsxBook book = readXlsx(
        PersonarsExporter::exportToXLSX(personars, QStringLiteral("Perszonárok"), CalendarType::Gregorian, QStringLiteral("Europe/Budapest")));
    // A header and thirteen rows: "n", "o" and the eleven keys from "A" to "K".
    EXPECT_EQ(book.rowCount(), 14);
    EXPECT_EQ(book.text(QStringLiteral("A1")), QStringLiteral("Perszonár"));
    EXPECT_EQ(book.text(QStringLiteral("A2")), QStringLiteral("n"));
    EXPECT_EQ(book.text(QStringLiteral("A3")), QStringLiteral("o"));
    EXPECT_EQ(book.text(QStringLiteral("A4")), QStringLiteral("A"));
    EXPECT_EQ(book.text(QStringLiteral("A14")), QStringLiteral("K"));
    EXPECT_EQ(book.style(QStringLiteral("A2")).font, QStringLiteral("Orvel"));
    EXPECT_EQ(book.text(QStringLiteral("B2")), NumExtension::toHouseString(personars.value(QStringLiteral("n")).house));
    // 11:00 UT becomes 12:00 through the zone name passed to the exporter, as the results
    // themselves hold no place.
    EXPECT_NEAR(book.text(QStringLiteral("C2")).toDouble(), serial(2024, 3, 5, 12, 0), 1e-6);
    EXPECT_EQ(book.style(QStringLiteral("C2")).numFmt, 22);

    // "K" is one of the thirteen keys that get a row. When it is missing the export throws and
    // does not return a shorter sheet.
    personars.remove(QStringLiteral("K"));
    EXPECT_THROW(PersonarsExporter::exportToXLSX(personars, QStringLiteral("x"), CalendarType::Gregorian, QString()), Error);
}
