// The return frames, the monthly ephemeris page and the quarter-charts page on real charts.
#include "ui_support.h"
#include "ui_test_support.h"
#include "chart_places.h"

#include "support/chart_database.h"
#include "support/qt_print.h"
#include "support/xlsx_reader.h"

#include "calc/calc.h"
#include "calc/monthly_ephemeris.h"
#include "calc/personars.h"
#include "calc/returns.h"
#include "calc/synodic_lunations.h"
#include "calc/threads.h"
#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/ephemeris_pdf.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/personars_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/returns/return_frame_support.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/solar_ingress_page.h"
#include "ui/returns/synodic_lunations_page.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QSignalSpy>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// The place of the first return listed; none while the list is empty.
template <typename Page>
QString firstCity(const Page& page)
{
    // Tests poll this while a list is being computed, so the empty list is answered before first()
    // is called; the null string it gives equals no city name.
    return page.results().isEmpty() ? QString() : page.results().first().location->city;
}

// Opens a chart at Budapest and returns it. The date's year, month, day, hour and minute are taken
// as they stand and read in the given calendar: 1550, 5, 10 with Julian is 10 May of the Julian
// calendar, not a converted date. Seconds are set to 0.
RadixHoroscopePtr openChartOnCalendar(const QString& name, CalendarType calendar = CalendarType::Gregorian,
                                      ChartDateTime date = ChartDateTime(1984, 3, 14, 9, 30, 0))
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = kBudapest;
    o.calendarType = calendar;
    auto chart = std::make_shared<RadixHoroscope>(
        ChartDateTime(date.year(), date.month(), date.day(), date.hour(), date.minute(), 0, 0, calendar), o);
    HoroscopeManager::open(chart);
    settle();
    return chart;
}

// The moment a chart stands for, computed afresh from its fields.
double recomputedJulianDay(const RadixHoroscope& chart)
{
    // Goes from the chart's local time, zone and place back to GMT without touching its stored
    // result. A chart opened from a row must come back to the row's moment this way, within the
    // one second (1/86400 day) the tests allow.
    const TimeZoneInfo gmt = DateTimeExtension::toGMT(chart.dateTime, chart.timeZoneType, chart.location.position,
                                                      chart.location.timezone, chart.timezoneOffset());
    // The calendar must go along with the date: in 1550 the same day, month and year read in the
    // other calendar lie ten days apart.
    return DateTimeExtension::toJulianDay(gmt.time, chart.calendarType);
}

// Fixture for the pages of this file. The open charts and the wheel are shared by the whole
// process, so each test starts with a fresh chart database, no open charts and the wheel on radix.
class ReturnViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        // Several tests check that the wheel turns to synastry or goes back to radix, which says
        // something only from a known start.
        AstrogramController::instance().setType(AstrogramType::radix);
    }
    void TearDown() override
    {
        // The host goes first and takes its page along, so that the page is gone before the charts
        // it shows are reset.
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    // Puts a page into a new host window and shows it. Assigning host destroys the previous window
    // together with the page still in it, so a pointer from an earlier call must not be used after
    // the next one. show() is needed because setParent() hides a widget.
    template <class W>
    W* hosted(W* w, int width = 600, int height = 800)
    {
        host = hostWindow(width + 300, height);
        w->setParent(host.get());
        w->setGeometry(0, 0, width, height);
        w->show();
        settle();
        return w;
    }
    // Clicks the middle of a row, in the table's own coordinates, and lets the pending events run,
    // so a test can read the new selection on the next line.
    void tap(ReturnFrames::ReturnGrid* table, int row)
    {
        QTest::mouseClick(table, Qt::LeftButton, {}, table->rowCenter(row));
        settle();
    }
    std::unique_ptr<QWidget> host;
};

} // namespace

// Checks the list around the present: rows 0 to 5 lie in the past and 6 to 10 ahead, so the
// selected row 5 is the latest return that has already happened.
TEST_F(ReturnViews, RevolutionsListElevenSunReturnsAroundNowWithTheSixthSelected)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new RevolutionsPage());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    ASSERT_EQ(page->results().size(), 11);
    const double now = DateTimeExtension::toJulianDay(FrameSupport::presentUtc(), CalendarType::Gregorian);
    EXPECT_LT(page->results()[5].julianDay, now);
    EXPECT_GT(page->results()[6].julianDay, now);
    // The Sun comes back after a tropical year of 365.2422 days on average; single returns differ
    // from that by minutes, and 0.02 day leaves about 29 of them.
    for (int i = 1; i < 11; ++i)
        EXPECT_NEAR(page->results()[i].julianDay - page->results()[i - 1].julianDay, 365.2422, 0.02);
    EXPECT_EQ(page->selectedIndex(), 5);
    ASSERT_TRUE(page->selectedResult());
    EXPECT_NEAR(page->selectedResult()->julianDay, page->results()[5].julianDay, 1e-9);
    EXPECT_EQ(page->table()->rowCount(), 11);
    EXPECT_EQ(page->table()->selectedRow(), 5);
    // The chosen row is shaded under its painted cells; the others are not.
    {
        // The colour is taken two pixels from the left edge, at the height of the row's middle, to
        // meet the row's background and not its text. Row 4 serves as the unshaded counterpart.
        const QImage shot = page->table()->grab().toImage();
        const QColor primary = ThemeData::current().colorScheme.primary;
        EXPECT_EQ(shot.pixelColor(2, page->table()->rowCenter(5).y()), primary);
        EXPECT_NE(shot.pixelColor(2, page->table()->rowCenter(4).y()), primary);
        EXPECT_TRUE(page->table()->cellText(5, 1).startsWith(NumExtension::toHouseString(page->results()[5].house)));
    }
    EXPECT_EQ(page->planetBox()->count(), 11);
    EXPECT_EQ(page->table()->headers().value(0), QStringLiteral("IDŐPONT"));
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::synastry);

    // +5 then -5 gives the same list back; the highlighted index stays a number.
    const QList<RevolutionResult> before = page->results();
    // Five steps forward turn the old row 5 into the new row 0. The selection stays at position 5,
    // which now holds what was row 10 before.
    QTest::mouseClick(page->stepButton(5), Qt::LeftButton);
    settle();
    EXPECT_NEAR(page->results()[0].julianDay, before[5].julianDay, 1e-6);
    EXPECT_EQ(page->selectedIndex(), 5);
    QTest::mouseClick(page->stepButton(-5), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->results().size(), 11);
    // The list that comes back is compared to within one second per row, not for equal doubles.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(page->results()[i].julianDay, before[i].julianDay, 1.0 / 86400);

    // Tapping a row draws it; the wheel's outer chart is that return.
    tap(page->table(), 2);
    EXPECT_EQ(page->selectedIndex(), 2);
    ASSERT_TRUE(AstrogramController::instance().outerResult());
    EXPECT_NEAR(AstrogramController::instance().outerResult()->julianDay, page->results()[2].julianDay, 1e-9);
}

// Each row's date in the sheet is the date the frame shows on that row: a date cell where the
// sheet holds that day, else the frame's own text, in the same calendar.
TEST_F(ReturnViews, RevolutionsSheetShowsEveryRowsDateAsTheFrameDoes)
{
    // One chart and how far to page back. Without backBefore the list is tested as it first comes
    // up.
    struct Case {
        const char* what;
        CalendarType calendar;
        ChartDateTime birth;
        std::optional<int> backBefore; // « (five returns back) until the list starts before this year
    };
    const Case cases[] = {
        {"a chart of 1990 listed back to the 1890s", CalendarType::Gregorian, ChartDateTime(1990, 5, 15, 14, 30), 1895},
        {"a Julian chart before the era, listed around now", CalendarType::Julian, ChartDateTime(-44, 3, 15, 12, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the previous case's chart, so the one opened next is the only chart the page can
        // take.
        HoroscopeManager::reset();
        openChartOnCalendar(QStringLiteral("Anna"), c.calendar, c.birth);
        auto* page = hosted(new RevolutionsPage());
        ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
        // Stops once the first row lies before 1895, so it falls in 1890 to 1894 and the last, ten
        // years on, in 1900 to 1904: one list with years on both sides of 1900. The 40 rounds are
        // a ceiling of 200 years that keeps a list that does not move from looping for ever.
        for (int i = 0; c.backBefore && i < 40
                        && page->results().first().julianDay > julianDay(*c.backBefore, 1, 1, 0, CalendarType::Gregorian);
             ++i)
            QTest::mouseClick(page->stepButton(-5), Qt::LeftButton);
        settle();
        ASSERT_EQ(page->results().size(), 11);
        const XlsxBook book = readXlsx(page->exportBytes());
        int texts = 0, dates = 0;
        for (int row = 0; row < 11; ++row) {
            const QString shown = page->table()->cellText(row, 0);
            // Sheet rows count from 1 and the first holds the headers, so table row 0 is cell A2
            // and row 10 is A12.
            const XlsxCell cell = book.cells.value(QStringLiteral("A%1").arg(row + 2));
            SCOPED_TRACE(shown.toStdString());
            // In a sheet a cell without a type is a number, which here means a date; a text
            // carries a type.
            if (cell.type.isEmpty()) {
                ++dates;
                // The number counts days, with the time as a fraction: .5 is 43200 seconds, or
                // 12:00:00. Rounding to whole seconds first keeps a fraction such as 43199.9999
                // from showing as 11:59:59. Counting from 30 December 1899 is right from 1 March
                // 1900 on, since spreadsheets count a 29 February 1900 that never was; the returns
                // here fall in May.
                const qint64 ms = std::llround(cell.value.toDouble() * 86400.0) * 1000;
                const QDateTime read = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(ms);
                EXPECT_TRUE(shown.startsWith(read.toString(QStringLiteral("yyyy. MM. dd. HH:mm:ss"))));
            }
            else {
                ++texts;
                // The blank or line break after the text matters: with a bare prefix check, a cell
                // cut short in the middle of the time would pass too.
                EXPECT_TRUE(shown.startsWith(cell.value + QLatin1Char(' ')) || shown.startsWith(cell.value + QLatin1Char('\n')))
                    << cell.value.toStdString();
            }
        }
        if (c.calendar == CalendarType::Julian) {
            // The whole list of the Julian chart has to be text, since a date cell would be read
            // in the Gregorian calendar.
            EXPECT_EQ(texts, 11);
            EXPECT_TRUE(page->table()->cellText(0, 0).contains(QStringLiteral("(Julián)")));
        }
        else {
            EXPECT_GT(texts, 0) << "the years before 1900";
            EXPECT_GT(dates, 0) << "the years after";
        }
        // The page goes before the next round resets the open charts it was built on.
        host.reset();
        settle();
    }
}

// The planet box's list, first opened by a click, has the font that a plain box given the same
// font shows in its list; a planet chosen there starts its list.
TEST_F(ReturnViews, RevolutionsPlanetListHasThePlainBoxsFont)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new RevolutionsPage());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    QComboBox* box = page->planetBox();
    EXPECT_EQ(box->font().family(), Fonts::glyphFamily());
    // The reference is a sibling in the same page, so both boxes inherit the same surroundings and
    // a difference can come only from the planet box's own set-up.
    auto* plain = new QComboBox(page);
    plain->setFont(box->font());
    plain->addItems({QStringLiteral("a"), QStringLiteral("b")});
    plain->show();
    plain->showPopup();
    ASSERT_TRUE(waitFor([&] { return plain->view()->isVisible(); }));
    // Read while the list is open, the same state in which the planet box's list is compared
    // below.
    const QFont expected = plain->view()->font();
    plain->hidePopup();

    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    EXPECT_EQ(list->font(), expected);
    // The Sun is current; the Moon is the next one down.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(page->selectedPlanet(), Planet::MOON);
    // The choice starts a new list; the test waits for it so that it does not end in the middle of
    // the computation.
    EXPECT_TRUE(waitFor([&] { return !page->isBusy(); }));
}

// Opens rows as charts of their own and recomputes the moment from the new chart's local time and
// zone. A wrong zone would shift it by whole hours, far beyond the one second allowed.
TEST_F(ReturnViews, AReturnOpenedAsAChartRecomputesToItsMomentAndPlace)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new RevolutionsPage());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    page->setPlanet(Planet::MARS);
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    // A place of stay in another zone: the chart is read there.
    page->setLocation(kNewYork);
    // Waits for the city and not merely for the page to be idle, as only the city proves that the
    // list shown belongs to the new place.
    ASSERT_TRUE(waitFor([&] { return firstCity(*page) == QStringLiteral("New York"); }));
    // The place of stay is also kept on the source chart, so it outlives the page.
    EXPECT_EQ(chart->currentLocation->city, QStringLiteral("New York"));
    const RevolutionResult r = page->results()[3];
    const RadixHoroscopePtr opened = page->openAsNewHoroscope(3);
    settle();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->name().startsWith(QStringLiteral("Anna :: Mars revolúció :: ")));
    // The new chart is put directly after the one it came from, while that one stays current.
    EXPECT_EQ(HoroscopeManager::horoscopes().indexOf(opened), HoroscopeManager::horoscopes().indexOf(chart) + 1);
    EXPECT_EQ(HoroscopeManager::current(), chart);
    EXPECT_EQ(opened->location.city, QStringLiteral("New York"));
    EXPECT_NEAR(recomputedJulianDay(*opened), r.julianDay, 1.0 / 86400);

    // A place without a zone name is read in the zone of its coordinates.
    page->setLocation(GeoLocation(QStringLiteral("Tokyo"), GeoPosition(139.69, 35.69), QStringLiteral("JP")));
    // The location above has no zone name, and the chart opened from it must have gained
    // "Asia/Tokyo". GeoPosition takes the longitude first: 139.69 east, 35.69 north.
    ASSERT_TRUE(waitFor([&] { return firstCity(*page) == QStringLiteral("Tokyo"); }));
    const RadixHoroscopePtr tokyo = page->openAsNewHoroscope(4);
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->location.timezone, QStringLiteral("Asia/Tokyo"));
    EXPECT_NEAR(recomputedJulianDay(*tokyo), page->results()[4].julianDay, 1.0 / 86400);
}

// The return drawn with a new list is the chart of its moment cast at the place of stay in force,
// as a tap on its row casts it.
TEST_F(ReturnViews, TheReturnDrawnWithAListIsTheOneItsRowCasts)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new RevolutionsPage());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    page->setLocation(kNewYork);
    ASSERT_TRUE(waitFor([&] { return !page->isBusy() && firstCity(*page) == QStringLiteral("New York"); }));
    ASSERT_TRUE(page->selectedResult());
    // A copy, because the taps below replace the selected result.
    const CalculationResult drawn = *page->selectedResult();
    // Row 5 is already selected, so another row is tapped first; the tap on row 5 is then a real
    // change and casts its chart anew.
    tap(page->table(), 4);
    tap(page->table(), 5);
    ASSERT_TRUE(page->selectedResult());
    const CalculationResult& cast = *page->selectedResult();
    // Compared without tolerance from here on: both ways must feed the same moment, place and
    // house system into the calculation, which then gives the very same doubles.
    EXPECT_EQ(drawn.julianDay, page->results()[5].julianDay);
    EXPECT_EQ(drawn.title, cast.title);
    EXPECT_EQ(drawn.location, cast.location);
    EXPECT_EQ(drawn.dateTime, cast.dateTime);
    EXPECT_EQ(drawn.gmt.time, cast.gmt.time);
    ASSERT_EQ(drawn.houses.size(), cast.houses.size());
    for (qsizetype i = 0; i < cast.houses.size(); ++i)
        EXPECT_EQ(drawn.houses[i]->longitude, cast.houses[i]->longitude) << i;
    ASSERT_EQ(drawn.planets.size(), cast.planets.size());
    for (qsizetype i = 0; i < cast.planets.size(); ++i) {
        EXPECT_EQ(drawn.planets[i]->planet, cast.planets[i]->planet) << i;
        EXPECT_EQ(drawn.planets[i]->longitude, cast.planets[i]->longitude) << i;
        EXPECT_EQ(drawn.planets[i]->house, cast.planets[i]->house) << i;
    }
    ASSERT_TRUE(AstrogramController::instance().outerResult());
    EXPECT_EQ(AstrogramController::instance().outerResult()->julianDay, drawn.julianDay);
}

// Compares the page with the engine called directly for the same noon, then covers the month box
// and the days that have no pairs.
TEST_F(ReturnViews, SolarIngressListsPairsAndShowsOnlyTheirPlanets)
{
    openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new SolarIngressPage());
    page->setDate(ChartDateTime(2024, 6, 1, 12, 0, 0));
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    const SolarIngressResult expected =
        solarIngress(kBudapest, radix->houseSystem, radix->result->julianDay,
                     DateTimeExtension::toJulianDay(ChartDateTime(2024, 6, 1, 12, 0, 0), CalendarType::Gregorian));
    ASSERT_EQ(page->result().items.size(), expected.items.size());
    EXPECT_EQ(page->table()->rowCount(), int(expected.items.size()));
    const auto& allowed = AstrogramController::instance().settings()->allowedPlanets;
    ASSERT_TRUE(allowed);
    // Each pair brings two planets to the wheel, so three pairs would allow six; the others are
    // kept off it.
    EXPECT_EQ(allowed->size(), 2 * expected.items.size());
    EXPECT_EQ(page->table()->headers().value(2), QStringLiteral("ANALÓGIÁK"));
    // The month box carries: 31 March stepped to month 4 is 1 May.
    page->setDate(ChartDateTime(2024, 3, 31, 12, 0, 0));
    // April has no 31st, so the surplus day runs over into the next month instead of being cut to
    // 30 April.
    page->dateFields()->box(DateCarryFields::Month)->setValue(4);
    settle();
    EXPECT_EQ(page->date().month(), 5);
    EXPECT_EQ(page->date().day(), 1);

    // A day without pairs says so in place of an empty table; a day with pairs lists them again.
    std::optional<ChartDateTime> empty, full;
    // Looks through up to 120 days from 1 June 2024 for one day without pairs and one with.
    // value_or keeps the first day found of either kind, and the loop ends as soon as both are
    // known. The days are searched for, not written down, so the test does not rest on a fixed
    // date being empty.
    for (int day = 0; day < 120 && (!empty || !full); ++day) {
        const ChartDateTime date = ChartDateTime(2024, 6, 1, 12, 0, 0).addDays(day);
        const bool none = solarIngress(kBudapest, radix->houseSystem, radix->result->julianDay,
                                       DateTimeExtension::toJulianDay(date, CalendarType::Gregorian))
                              .items.isEmpty();
        (none ? empty : full) = (none ? empty : full).value_or(date);
    }
    ASSERT_TRUE(empty && full);
    page->setDate(*empty);
    // isHidden() asks for the widget's own state, whereas isVisible() would also depend on its
    // parents being shown.
    EXPECT_FALSE(page->noPairsLabel()->isHidden());
    EXPECT_TRUE(page->noPairsLabel()->text().startsWith(QStringLiteral("Erre a napra nincs bolygópár")));
    EXPECT_TRUE(page->table()->isHidden());
    page->setDate(*full);
    EXPECT_TRUE(page->noPairsLabel()->isHidden());
    EXPECT_FALSE(page->table()->isHidden());
}

// Today's pairs come from the page's worker; a date set before it answers stays shown.
TEST_F(ReturnViews, SolarIngressOfTodayArrivesFromTheWorkerUnlessADateCameFirst)
{
    openChartOnCalendar(QStringLiteral("Anna"));
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    // Reckons for whatever date the page holds: today's moment when no date was set, otherwise 1
    // June 2024. Taking it from the page avoids a second reading of the clock, which would differ
    // slightly.
    const auto expect = [&](SolarIngressPage* page) {
        return solarIngress(page->location(), radix->houseSystem, radix->result->julianDay,
                            DateTimeExtension::toJulianDay(page->date(), CalendarType::Gregorian));
    };
    // A date set before the worker answers, or after its answer came but before it is shown.
    enum When { never, beforeTheAnswer, beforeItIsShown };
    for (When when : {never, beforeTheAnswer, beforeItIsShown}) {
        const bool dateFirst = when != never;
        auto* page = new SolarIngressPage();
        // The worker is fetched and the spy connected before the event loop runs, so the answer
        // cannot slip by unseen.
        WorkerThread* worker = page->findChild<WorkerThread*>();
        QSignalSpy answered(worker, &WorkerThread::message);
        // Called right after the page's own handler.
        bool taken = false;
        // Slots run in the order they were connected, and the page connected its own in its
        // constructor; once taken is true the page already has the answer.
        QObject::connect(worker, &WorkerThread::message, page, [&] { taken = true; });
        if (when == beforeTheAnswer)
            page->setDate(ChartDateTime(2024, 6, 1, 12, 0, 0));
        if (when == beforeItIsShown) {
            // One pass of the loop at a time: the page takes the answer in the pass that brings
            // it, and shows it in a later one.
            while (!taken)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            ASSERT_TRUE(taken);
            // Falls into the gap between the two passes: the answer is with the page but not yet
            // on show, and the date set now must win over it.
            page->setDate(ChartDateTime(2024, 6, 1, 12, 0, 0));
        }
        // Hosting runs the event loop, so it comes only after the date is set; earlier, the answer
        // could be shown before the date and the case would test nothing.
        hosted(page);
        // The answer must have arrived even where it is to be dropped. Checking sooner would pass
        // simply because nothing had come yet to overwrite the date.
        ASSERT_TRUE(waitFor([&] { return answered.count() == 1; }));
        settle();
        const SolarIngressResult expected = expect(page);
        EXPECT_NEAR(page->result().chart.julianDay, expected.chart.julianDay, 1e-9) << dateFirst;
        ASSERT_EQ(page->result().items.size(), expected.items.size()) << dateFirst;
        EXPECT_EQ(page->table()->rowCount(), int(expected.items.size())) << dateFirst;
        ASSERT_TRUE(AstrogramController::instance().settings()->allowedPlanets);
        EXPECT_EQ(AstrogramController::instance().settings()->allowedPlanets->size(), 2 * expected.items.size());
        if (dateFirst) {
            EXPECT_EQ(page->date().year(), 2024);
        }
        // Deleting the page takes it out of the host's children, so the host does not delete it a
        // second time.
        delete page;
    }
}

// The year shown first comes from the page's worker; a step taken before it answers stays shown.
TEST_F(ReturnViews, LunationsOfTheCurrentYearArriveFromTheWorkerUnlessAStepCameFirst)
{
    // A lunation here is the moment when the Moon and the Sun stand in the birth chart's relation
    // again, so both natal longitudes are needed to compute the expected list.
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    double moon = 0, sun = 0;
    for (const PlanetInfoPtr& p : chart->result->planets) {
        if (p->planet == Planet::MOON)
            moon = p->longitude;
        if (p->planet == Planet::SUN)
            sun = p->longitude;
    }
    const int year = QDate::currentDate().year();
    const QList<double> moments = synodicLunationMoments(year, moon, sun);
    auto* page = hosted(new SynodicLunationsPage());
    // The list fills only when the worker has answered, so its length serves as the signal; the
    // values are compared one by one afterwards.
    ASSERT_TRUE(waitFor([&] { return page->results().size() == moments.size(); }));
    for (int i = 0; i < moments.size(); ++i)
        EXPECT_NEAR(page->results()[i].julianDay, moments[i], 1e-9);
    EXPECT_EQ(page->table()->rowCount(), moments.size());
    EXPECT_EQ(page->yearLabel()->text(), QString::number(year));

    // Nothing reaches the page before the event loop runs: the spy sees the worker's answer.
    auto* stepped = new SynodicLunationsPage();
    QSignalSpy answered(stepped->findChild<WorkerThread*>(), &WorkerThread::message);
    stepped->setYear(1990);
    // Replaces the host and with it the first page, which is not used from here on.
    hosted(stepped);
    // Waits for the current year's answer to come in, late as it is, and only then checks that
    // 1990 is still shown.
    ASSERT_TRUE(waitFor([&] { return answered.count() == 1; }));
    EXPECT_EQ(stepped->year(), 1990);
    EXPECT_EQ(stepped->yearLabel()->text(), QStringLiteral("1990"));
    EXPECT_EQ(stepped->results().size(), synodicLunationMoments(1990, moon, sun).size());
    EXPECT_NEAR(stepped->results().first().julianDay, synodicLunationMoments(1990, moon, sun).first(), 1e-9);
}

// Checks the list of a Julian chart against the engine, then the tap that draws a row, the second
// tap that takes it away, and a row opened as a chart.
TEST_F(ReturnViews, LunationsFollowTheEngineToggleAndOpenForAJulianChart)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Julius"), CalendarType::Julian, ChartDateTime(1550, 5, 10, 12, 0, 0));
    auto* page = hosted(new SynodicLunationsPage());
    page->setYear(1560);
    const CalculationResult& natal = *chart->result;
    double moon = 0, sun = 0;
    for (const PlanetInfoPtr& p : natal.planets) {
        if (p->planet == Planet::MOON)
            moon = p->longitude;
        if (p->planet == Planet::SUN)
            sun = p->longitude;
    }
    const QList<double> moments = synodicLunationMoments(1560, moon, sun);
    ASSERT_EQ(page->results().size(), moments.size());
    // The relation recurs about every 29.53 days, which goes 12.4 times into a year: twelve
    // moments in some years, thirteen in others.
    EXPECT_TRUE(moments.size() == 12 || moments.size() == 13);
    for (int i = 0; i < moments.size(); ++i)
        EXPECT_NEAR(page->results()[i].julianDay, moments[i], 1e-9);
    // Listing alone draws nothing on the wheel; only a tap turns it to synastry.
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::radix);

    tap(page->table(), 1);
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::synastry);
    EXPECT_EQ(AstrogramController::instance().title(), QStringLiteral("HOLDFÁZIS-ISMÉTLŐDÉS"));
    // Tapping the selected row again clears the selection, which is then -1, and the wheel goes
    // back to the birth chart alone.
    tap(page->table(), 1);
    EXPECT_EQ(page->selectedIndex(), -1);
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::radix);

    const RadixHoroscopePtr opened = page->openAsNewHoroscope(2);
    ASSERT_TRUE(opened);
    // The new chart keeps the calendar of its source. With the calendar lost, the moment checked
    // next would be ten days off.
    EXPECT_EQ(opened->calendarType, CalendarType::Julian);
    EXPECT_NEAR(recomputedJulianDay(*opened), page->results()[2].julianDay, 1.0 / 86400);
}

TEST_F(ReturnViews, LunationsClearASelectionBeyondAShorterYearAndKeepTheListOnAFailedYear)
{
    openChartOnCalendar(QStringLiteral("Anna"));
    auto* page = hosted(new SynodicLunationsPage());
    // Find a year of thirteen followed by one of twelve.
    int year = 2000;
    page->setYear(year);
    // The lambda runs only when the current year has thirteen rows. It looks at the next year and
    // sets the page back before it returns, so the page always stands on year when the condition
    // is decided, and on the wanted year when the loop ends.
    while (!(page->results().size() == 13 && [&] {
        page->setYear(year + 1);
        const bool twelve = page->results().size() == 12;
        page->setYear(year);
        return twelve;
    }()))
        page->setYear(++year);
    // Index 12 is the thirteenth row, the one that a year of twelve (rows 0 to 11) does not have.
    page->showSynodicLunation(12);
    ASSERT_EQ(page->selectedIndex(), 12);
    page->setYear(year + 1);
    EXPECT_EQ(page->selectedIndex(), -1);
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::radix);

    const auto shown = page->results();
    // A year that cannot be computed must leave the page as it was, with both the year and the
    // list of the last good one.
    page->setYear(40000);
    EXPECT_EQ(page->year(), year + 1);
    EXPECT_EQ(page->results().size(), shown.size());
}

TEST_F(ReturnViews, PersonarsListThirteenPointsAndToggle)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xlsx"));
    // The save function passed in gives a path in the temporary directory without asking anyone,
    // and checks the proposed name, which is made from the chart's name.
    auto* page = hosted(new PersonarsPage(nullptr, ReturnFrames::ReturnGrid::defaultLongPressMs,
                                          [&](QWidget*, const QString&, const QString& name) -> std::optional<QString> {
                                              EXPECT_EQ(name, QStringLiteral("Anna - Perszonárok.xlsx"));
                                              return path;
                                          }));
    // The rows stand there before the worker has answered; only their results come later.
    EXPECT_EQ(page->table()->rowCount(), 13);
    // The points come from the page's worker.
    ASSERT_TRUE(waitFor([&] { return int(page->results().size()) == 14; }));
    // The point under key "A" falls one solar year after the birth, 365.24 days with 0.05 of play.
    EXPECT_NEAR(page->results().value(QStringLiteral("A")).julianDay - chart->result->julianDay, 365.24, 0.05);
    // Rows and keys do not follow the same order: row 3 belongs to key "B".
    tap(page->table(), 3); // the Moon
    ASSERT_EQ(page->selectedKey(), QStringLiteral("B"));
    ASSERT_TRUE(page->selectedResult());
    EXPECT_EQ(*page->selectedResult()->title, QStringLiteral("Hold perszonár"));
    EXPECT_EQ(AstrogramController::instance().title(), QStringLiteral("PERSZONÁR"));
    tap(page->table(), 3);
    EXPECT_FALSE(page->selectedKey());
    EXPECT_EQ(AstrogramController::instance().type(), AstrogramType::radix);

    page->exportToFile();
    EXPECT_TRUE(QFile::exists(path));
}

// Two loads started back to back show how late answers are kept out: every load takes a higher
// request number, and only the answer to the newest one may fill the table.
TEST_F(ReturnViews, EphemerisPageShowsTheEngineMonthAndDropsStaleLoads)
{
    auto* page = hosted(new EphemerisPage(), 1400, 900);
    // The page loads a month of its own when it is built; that load has to end first, so that it
    // does not mix with the requests below.
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    page->loadMonth(2024, 3);
    const qint64 stale = page->requestNumber();
    // No event runs between the two calls, so the March load is still open when February overtakes
    // it.
    page->loadMonth(2024, 2);
    EXPECT_GT(page->requestNumber(), stale);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->month(), 2);
    // February of a leap year; 31 days here would mean that the March answer had been taken.
    ASSERT_EQ(page->days().size(), 29);
    settle();
    EXPECT_EQ(page->days().size(), 29); // the March answer never lands
    const auto engine = Ephemeris::calculateMonth(2024, 2);
    // The longitudes are in degrees, so the tolerance of 1/3600 is one second of arc.
    for (int d = 0; d < 29; ++d)
        EXPECT_NEAR(page->days()[d].longitudes[0], (*engine)[d].longitudes[0], 1.0 / 3600);
    EXPECT_EQ(page->table()->rowCount(), 29);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->printButton()->isEnabled());
    EXPECT_EQ(page->table()->horizontalHeaderItem(12)->data(Qt::UserRole).toString(), QStringLiteral("y"));
    EXPECT_EQ(page->table()->horizontalHeaderItem(13)->data(Qt::UserRole).toString(), QStringLiteral("K"));
    EXPECT_EQ(page->table()->horizontalHeaderItem(13)->toolTip(), QStringLiteral("Holdcsomópont"));
    // The text of a cell is kept under Qt::UserRole. The Sun's ends in the sign for seconds of arc
    // and the Moon's in that for minutes: the Moon is shown less finely.
    const QString sun = page->table()->item(0, 2)->data(Qt::UserRole).toString();
    const QString moon = page->table()->item(0, 3)->data(Qt::UserRole).toString();
    EXPECT_TRUE(sun.endsWith(QLatin1Char('"')));
    EXPECT_TRUE(moon.endsWith(QLatin1Char('\'')));

    // The year field: 0 and empty are set back.
    page->yearField()->setText(QStringLiteral("0"));
    // An entry that is no valid year gives way to the year of the month on show, and starts no
    // load.
    QTest::keyClick(page->yearField(), Qt::Key_Return);
    EXPECT_EQ(page->yearField()->text(), QStringLiteral("2024"));
    EXPECT_FALSE(page->isLoading());
    // Years 1 and 9999 are the two ends of the range; at each the button that would lead beyond it
    // is disabled.
    page->loadMonth(1, 1);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->previousYearButton()->isEnabled());
    page->loadMonth(9999, 1);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->nextYearButton()->isEnabled());
}

// A year past the ephemeris files: a sentence in the UI's language, in the error colour, with no
// file path from the engine.
TEST_F(ReturnViews, EphemerisPageSaysAYearBeyondTheFilesInTheLanguageAndTheErrorColour)
{
    const LogCapture quiet;
    // The program's style for this test alone: its font and palette go back afterwards.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    // The style is set for the whole application, and the error colour checked below comes from
    // it.
    AppStyle::apply(LightTheme().themeData);
    for (const char* language : {"hu", "en"}) {
        SCOPED_TRACE(language);
        useLanguage(QString::fromLatin1(language));
        auto* page = hosted(new EphemerisPage(), 1400, 900);
        ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
        page->yearField()->setFocus();
        // With the old year selected, the typed digits replace it; otherwise they would be added
        // to it.
        page->yearField()->selectAll();
        QTest::keyClicks(page->yearField(), QStringLiteral("9000"));
        QTest::keyClick(page->yearField(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
        settle();
        auto* error = page->findChild<QLabel*>(QStringLiteral("ephemerisError"));
        ASSERT_NE(error, nullptr);
        ASSERT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), QString::fromLatin1(language) == QLatin1String("hu")
                                     ? QStringLiteral("Ez az időpont kívül esik az efemerisz adatain, ezért nem számolható.")
                                     : QStringLiteral("This moment lies beyond the ephemeris data and cannot be computed."));
        EXPECT_EQ(page->yearField()->text(), QStringLiteral("9000")) << "the field names the year the sentence is about";
        // The text is painted in the theme's error colour.
        const QImage image = error->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts the pixels that are clearly red: the comparison adds 1 or 0. The smoothed
                // edges of letters blend with the background, so a range of colours is accepted
                // and more than 20 hits are asked for, not one exact colour.
                red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
            }
        EXPECT_GT(red, 20);
        // The page is built anew for each language, so the sentence is tested as a fresh page
        // gives it.
        host.reset();
    }
    qApp->setStyleSheet(QString());
    QApplication::setFont(font);
    QApplication::setPalette(palette);
}

TEST_F(ReturnViews, EphemerisProgressCountsTheWeeksOfTheMonth)
{
    auto* page = hosted(new EphemerisPage(), 1400, 900);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    QStringList shown;
    // Connected after the page's first load, so that only the steps of March are collected, and
    // before loadMonth(), which shows the first of them.
    QObject::connect(page, &EphemerisPage::progressShown, page,
                     [&](int done, int total) { shown << QStringLiteral("%1 / %2").arg(done).arg(total); });
    page->loadMonth(2024, 3);
    EXPECT_EQ(page->progressText(), QStringLiteral("0 / 31"));
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    // The count moves in blocks of seven days: 7, 14, 21, 28, and then the remaining three to 31.
    EXPECT_EQ(shown, QStringList({QStringLiteral("0 / 31"), QStringLiteral("7 / 31"), QStringLiteral("14 / 31"),
                                  QStringLiteral("21 / 31"), QStringLiteral("28 / 31"), QStringLiteral("31 / 31")}));
    // The month already shown starts no load.
    const qint64 request = page->requestNumber();
    // An unchanged request number proves that no load was started, not merely that the same month
    // came back.
    page->changeMonth(3);
    EXPECT_EQ(page->requestNumber(), request);
}

TEST_F(ReturnViews, ALongPressOpensTheRowAsAChart)
{
    const auto chart = openChartOnCalendar(QStringLiteral("Anna"));
    // No wait for the real hold: the press is long at once.
    auto* page = hosted(new PersonarsPage(nullptr, 0));
    ASSERT_TRUE(waitFor([&] { return int(page->results().size()) == 14; }));
    const qsizetype before = HoroscopeManager::horoscopes().size();
    // The button is only pressed here and stays down: the chart must open while it is held,
    // without waiting for the release.
    QTest::mousePress(page->table(), Qt::LeftButton, {}, page->table()->rowCenter(3));
    ASSERT_TRUE(waitFor([&] { return HoroscopeManager::horoscopes().size() == before + 1; }));
    // The release that ends a long press must not count as a tap as well, which would select row
    // 3.
    QTest::mouseRelease(page->table(), Qt::LeftButton, {}, page->table()->rowCenter(3));
    settle();
    // The press opened the chart and selected nothing.
    EXPECT_FALSE(page->selectedKey());
    // Looked up by place in the list, directly behind the source chart, since the press gives the
    // test no pointer to the new one.
    const auto opened = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::horoscopes()[HoroscopeManager::horoscopes().indexOf(chart) + 1]);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->name().startsWith(QStringLiteral("Anna :: Hold perszonár :: ")));
    EXPECT_NEAR(recomputedJulianDay(*opened), page->results().value(QStringLiteral("B")).julianDay, 1.0 / 86400);
}

TEST_F(ReturnViews, EphemerisSaveWritesThePdfAndPrintNamesTheJob)
{
    int asked = 0;
    QString job;
    QTemporaryDir dir;
    // Two functions passed in take the place of the file and print dialogs: the first counts its
    // calls and gives a path in the temporary directory, the second notes the name of the job and
    // returns false, so nothing is printed.
    auto* page = hosted(new EphemerisPage(nullptr,
                                          [&](QWidget*, const QString&, const QString& name) -> std::optional<QString> {
                                              ++asked;
                                              EXPECT_EQ(name, QStringLiteral("ephemeris-2025-01.pdf"));
                                              return dir.filePath(name);
                                          },
                                          [&](QWidget*, const QString& name, const std::function<bool(QPrinter&)>&) {
                                              job = name;
                                              return false;
                                          }),
                        1400, 900);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    page->loadMonth(2025, 1);
    // Refused while loading.
    page->savePdf();
    // The refusal comes before the question for a file name, so the user is not asked for a file
    // that would not be written.
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    page->savePdf();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ephemeris-2025-01.pdf"))));
    EXPECT_FALSE(page->isBusy());

    page->printMonth();
    EXPECT_EQ(job, QStringLiteral("ephemeris-2025-01.pdf"));
    // A print job that did not go through must leave the page ready for the next command too.
    EXPECT_FALSE(page->isBusy());
}

// The tiles show the engine's four moments of the year as local times of the chosen place; a click
// on one opens the chart of that moment.
TEST_F(ReturnViews, QuarterTilesShowTheEngineMomentsAtThePlaceAndOpenCharts)
{
    auto* page = hosted(new QuartalsPage(), 500, 420);
    ASSERT_TRUE(page->setYear(2024));
    // The same four moments serve for both places below; only the zone they are written in
    // changes.
    const QList<double> quarters = Calc::quarters(2024);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->tileTime(i),
                  DateTimeExtension::YYMMDDHHmmss(DateTimeExtension::toLocalTime(
                      DoubleExtension::toDateTime(quarters[i]), page->place().toTimeZoneName())));
    EXPECT_TRUE(page->tile(0)->text().contains(QStringLiteral("Tavaszi")));

    Place ny;
    ny.lng = -74.0;
    ny.lat = 40.7;
    ny.name = QStringLiteral("New York");
    ny.country = QStringLiteral("US");
    // The place is given without a zone name, so New York's local time has to be found from what
    // it does hold.
    page->setPlace(ny);
    EXPECT_EQ(page->tileTime(0), DateTimeExtension::YYMMDDHHmmss(DateTimeExtension::toLocalTime(
                                     DoubleExtension::toDateTime(quarters[0]), QStringLiteral("America/New_York"))));

    page->yearBox()->setValue(2025);
    settle();
    // Tile 1 is the summer quarter, and its name follows the year set in the box.
    EXPECT_EQ(page->chartName(1), QStringLiteral("Nyári kvartál - 2025"));
    QTest::mouseClick(page->tile(1), Qt::LeftButton);
    settle();
    const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->name(), QStringLiteral("Nyári kvartál - 2025"));
    // The opened chart counts as changed, since it has not been stored yet.
    EXPECT_TRUE(chart->isModified);
    // The chart holds a local time; taken back to GMT it must meet the engine's moment for 2025,
    // not the one for 2024 shown before.
    EXPECT_NEAR(recomputedJulianDay(*chart), Calc::quarters(2025)[1], 1.0 / 86400);
}

// A settlement typed and not chosen names no place, so the tiles show no place's times: under
// "Sydney" they once kept Budapest's, named nowhere. The text showing the place again brings
// them back.
TEST_F(ReturnViews, QuarterTilesShowTimesOnlyForThePlaceTheFieldShows)
{
    auto* page = hosted(new QuartalsPage(), 500, 420);
    ASSERT_TRUE(page->setYear(2024));
    QLineEdit* line = page->placesField()->field()->lineEdit();
    const QString shown = line->text();
    const QString spring = page->tileTime(0);
    // Needed for the checks that follow: every text contains an empty string, so without a time
    // here they would prove nothing.
    ASSERT_FALSE(spring.isEmpty());
    ASSERT_TRUE(page->tile(0)->text().contains(spring));

    QTest::mouseClick(line, Qt::LeftButton);
    // Selecting the whole text first makes the typed name replace the old place.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QStringLiteral("Sydney"));
    settle();
    // Typing alone chooses nothing, so the field holds no place although it has text.
    ASSERT_FALSE(page->placesField()->place());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->tileTime(i), QString());
        // The times are written with their year, so a tile without "2024" has no old time left in
        // its text either.
        EXPECT_FALSE(page->tile(i)->text().contains(QStringLiteral("2024"))) << page->tile(i)->text().toStdString();
    }

    // The remembered text is typed in again, with nothing picked from the list, and that alone has
    // to bring back the place and its times.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    typeText(line, shown);
    settle();
    EXPECT_EQ(page->tileTime(0), spring) << "the text shows the place again";
    EXPECT_TRUE(page->tile(0)->text().contains(spring));
}
