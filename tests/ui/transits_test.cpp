// The transit views on real charts: the transits frame (carry fields, zones, the silent
// recomputation, chart switches, export), the royal-transit frame with its hour view and day
// view (worker messages, placement, zoom, the hour column) and the "/transit" page.
#include "ui_support.h"
#include "chart_places.h"

#include "support/chart_database.h"
#include "support/full_disk.h"
#include "support/xlsx_reader.h"

#include "calc/calc.h"
#include "calc/transits.h"
#include "core/json.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/app_router.h"
#include "ui/window/my_app.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "ui/transits/daily_view_page.h"
#include "ui/transits/hour_label_column.h"
#include "ui/transits/hourly_view_page.h"
#include "ui/transits/royal_transit_page.h"
#include "ui/frames/frame_support.h"
#include "ui/transits/transit_page.h"
#include "ui/transits/transits_page.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/dates/date_pickers.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QCalendarWidget>
#include <QProgressBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Opens a chart for 14 March 1984, 9:30, in Budapest under the given zone rule and calendar.
// Opening it makes it the chart the pages work with, and settle() lets the events of that run
// before the caller builds a page. The offset is in seconds, 3600 for one hour east, and counts in
// the MANUAL tests; the ZONE ones leave it at 0.
RadixHoroscopePtr openChartInZone(const QString& name, TimeZoneType zone = TimeZoneType::ZONE,
                                  CalendarType calendar = CalendarType::Gregorian, int offset = 0)
{
    RadixHoroscope::Options o;
    o.name = name;
    GeoLocation place = kBudapest;
    place.timezoneOffset = offset;
    o.location = place;
    o.timeZoneType = zone;
    o.calendarType = calendar;
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0, 0, calendar), o);
    HoroscopeManager::open(chart);
    settle();
    return chart;
}

// Gives each test a fresh chart database and a wheel of the radix type, and holds the window its
// page lives in. The chart manager and the wheel are shared by the whole process, so without the
// resets one test's chart or wheel type would reach the next.
class TransitViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        AstrogramController::instance().setType(AstrogramType::radix);
    }
    void TearDown() override
    {
        // The page goes before the charts it reads: destroying the window deletes it as a child,
        // settle() runs what that left queued, and then the charts are dropped.
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    // Puts a page into a new window and shows it there. The window owns the page from then on, and
    // a second call destroys the earlier window with its page, so pointers from the earlier call
    // must not be used after it.
    template <class W>
    W* hosted(W* w)
    {
        host = hostWindow(900, 800);
        w->setParent(host.get());
        w->setGeometry(0, 0, 600, 800);
        w->show();
        settle();
        return w;
    }
    std::unique_ptr<QWidget> host;
};

// The hour is a decimal in UT, so 11.5 would be 11:30. The expected values built with it owe
// nothing to the zone rules of the pages.
double utcJd(int y, int m, int d, double hour)
{
    return julianDay(y, m, d, hour, CalendarType::Gregorian);
}

} // namespace

TEST_F(TransitViews, TransitsFrameListsContactsAndSetsTheWheelUp)
{
    const auto chart = openChartInZone(QStringLiteral("Anna"));
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9))));
    EXPECT_EQ(page->dateFields()->box(DateCarryFields::Year)->value(), 2024);
    EXPECT_EQ(page->dateFields()->box(DateCarryFields::Second)->value(), 9);
    EXPECT_EQ(page->table()->rowCount(), int(page->transits().items.size()));
    ASSERT_FALSE(page->transits().items.isEmpty());
    EXPECT_EQ(page->table()->headers().value(2), QStringLiteral("EGZAKT FÉNYSZÖG"));
    const TransitsResultItem& first = page->transits().items.first();
    EXPECT_TRUE(page->table()->cellText(0, 0).endsWith(first.natal->toString()));

    page->show();
    settle();
    AstrogramController& wheel = AstrogramController::instance();
    EXPECT_EQ(wheel.type(), AstrogramType::synastry);
    EXPECT_EQ(wheel.synastryPaintMode(), SynastryPaintMode::outerInner);
    EXPECT_EQ(wheel.title(), QStringLiteral("TRANZIT"));
    ASSERT_TRUE(wheel.outerResult());
    // The outer ring and the list must come from the same moment; equal Julian days show that the
    // wheel was not left at an earlier one.
    EXPECT_DOUBLE_EQ(wheel.outerResult()->julianDay, page->transits().transitChart.julianDay);
    EXPECT_EQ(page->exportTitle(), QStringLiteral("Tranzitok - 2024. 03. 05. 14:07:09 - Budapest, HU"));
}

TEST_F(TransitViews, CarryFieldsStepAcrossMonthsAndYears)
{
    struct Case {
        ChartDateTime from;
        DateCarryFields::Part part;
        Qt::Key key;
        ChartDateTime expected;
    };
    // A month step keeps the day number and lets the surplus run on instead of stopping at the
    // month's end: 31 January 2023 becomes 31 February, which is 3 days past the 28th, so 3 March.
    // In 2024 February has 29 days and the result is 2 March. The other rows carry through the
    // larger parts: 0:30 less one hour on 1 January is 23:30 on 31 December.
    const Case cases[] = {
        {ChartDateTime(2023, 1, 31, 12, 0, 0), DateCarryFields::Month, Qt::Key_Up, ChartDateTime(2023, 3, 3, 12, 0, 0)},
        {ChartDateTime(2024, 1, 31, 12, 0, 0), DateCarryFields::Month, Qt::Key_Up, ChartDateTime(2024, 3, 2, 12, 0, 0)},
        {ChartDateTime(2024, 1, 1, 0, 30, 0), DateCarryFields::Hour, Qt::Key_Down, ChartDateTime(2023, 12, 31, 23, 30, 0)},
        {ChartDateTime(2024, 12, 15, 8, 0, 0), DateCarryFields::Month, Qt::Key_Up, ChartDateTime(2025, 1, 15, 8, 0, 0)},
        {ChartDateTime(2024, 3, 1, 8, 0, 0), DateCarryFields::Day, Qt::Key_Down, ChartDateTime(2024, 2, 29, 8, 0, 0)},
        {ChartDateTime(2024, 3, 5, 10, 59, 0), DateCarryFields::Minute, Qt::Key_Up, ChartDateTime(2024, 3, 5, 11, 0, 0)},
    };
    host = hostWindow(600, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toIsoString().toStdString());
        DateCarryFields fields(c.from, true, host.get());
        fields.show();
        QSignalSpy changed(&fields, &DateCarryFields::changed);
        QTest::keyClick(fields.box(c.part), c.key);
        // One key press may rewrite several boxes, as when the month step changes the day too.
        // Filling them must not announce itself, or the count would be above 1.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(fields.value(), c.expected);
        EXPECT_EQ(fields.box(DateCarryFields::Year)->value(), c.expected.year());
        EXPECT_EQ(fields.box(c.part)->value(), c.part == DateCarryFields::Month ? c.expected.month()
                                                 : c.part == DateCarryFields::Day  ? c.expected.day()
                                                 : c.part == DateCarryFields::Hour ? c.expected.hour()
                                                                                   : c.expected.minute());
    }
    // The arrangement follows the width.
    DateCarryFields fields(ChartDateTime(2024, 1, 1), true, host.get());
    // A narrower widget gets a higher arrangement number; the widths are chosen to fall one in
    // each of the three.
    fields.show();
    fields.resize(500, 200);
    EXPECT_EQ(fields.arrangement(), 0);
    fields.resize(400, 200);
    EXPECT_EQ(fields.arrangement(), 1);
    fields.resize(300, 300);
    EXPECT_EQ(fields.arrangement(), 2);
}

TEST_F(TransitViews, TransitMomentFollowsTheChartsZoneRuleAndCalendar)
{
    // MANUAL +1 h: 12:00 is 11:00 UT wherever the person stays.
    openChartInZone(QStringLiteral("Manual"), TimeZoneType::MANUAL, CalendarType::Gregorian, 3600);
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 2, 1, 12, 0, 0))));
    // Moving the person to New York changes the result's location but not the moment, because a
    // MANUAL chart uses its own fixed offset: 12:00 less 3600 seconds is 11:00 UT.
    page->setLocation(kNewYork);
    page->calculate(true);
    // A Julian day near 2.46 million has steps of about 5e-10 in a double, so 1e-9 of a day, less
    // than a tenth of a millisecond, is near the finest tolerance that can hold.
    EXPECT_NEAR(page->transits().transitChart.julianDay, utcJd(2024, 2, 1, 11.0), 1e-9);
    EXPECT_EQ(page->transits().transitChart.location.city, QStringLiteral("New York"));

    // ZONE: the clock is read in the zone of the place of stay.
    host.reset();
    // The earlier page is gone by now, so it does not react to this chart being opened.
    openChartInZone(QStringLiteral("Zone"));
    page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 2, 1, 12, 0, 0))));
    EXPECT_NEAR(page->transits().transitChart.julianDay, utcJd(2024, 2, 1, 11.0), 1e-9);
    page->setLocation(kNewYork);
    page->calculate(true);
    // In February Budapest is an hour ahead of UT and New York five hours behind, so the same
    // 12:00 on the clock moves from 11:00 to 17:00 UT.
    EXPECT_NEAR(page->transits().transitChart.julianDay, utcJd(2024, 2, 1, 17.0), 1e-9);

    // A Julian-calendar chart: the transits read the moment in its calendar, the hour view in
    // the Gregorian one.
    host.reset();
    // With an offset of 0 the clock time is UT, which leaves the calendar as the one difference. 1
    // February 2024 in the Julian calendar is 14 February in the Gregorian one, so the two results
    // below lie 13 days apart.
    const auto julian = openChartInZone(QStringLiteral("Julian"), TimeZoneType::MANUAL, CalendarType::Julian, 0);
    page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 2, 1, 12, 0, 0))));
    EXPECT_NEAR(page->transits().transitChart.julianDay, julianDay(2024, 2, 1, 12.0, CalendarType::Julian), 1e-9);
    EXPECT_NEAR(HourlyViewPage::julianDayOf(ChartDateTime(2024, 2, 1, 12, 0, 0), *julian), utcJd(2024, 2, 1, 12.0), 1e-9);
}

TEST_F(TransitViews, OnlyANonSilentAnnouncementIsFollowedByASilentRecomputation)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 12, 0, 0))));
    settle();
    const int start = page->calculations();
    Json loud = Json::object();
    loud["silent"] = false;
    Json quiet = Json::object();
    quiet["silent"] = true;
    // These three must start nothing: an announcement without data, one marked silent, and another
    // event whose data is an array and not an object.
    Events::trigger(QStringLiteral("astrogram.changed"));
    Events::trigger(QStringLiteral("astrogram.changed"), quiet);
    Events::trigger(QStringLiteral("frame.closed"), Json::array());
    settle();
    EXPECT_EQ(page->calculations(), start);
    Events::trigger(QStringLiteral("astrogram.changed"), loud);
    settle();
    EXPECT_EQ(page->calculations(), start + 1) << "one silent recomputation, which does not echo";
}

TEST_F(TransitViews, AChartSwitchRecomputesForTheNewChart)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 12, 0, 0))));
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Béla");
    o.location = kNewYork;
    auto bela = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 8, 1, 6, 0, 0), o);
    // Both places are New York, so the page's location tells a real switch from Anna's Budapest
    // whichever of the two it reads.
    bela->currentLocation = kNewYork;
    const int before = page->calculations();
    HoroscopeManager::open(bela);
    settle();
    EXPECT_GT(page->calculations(), before);
    EXPECT_EQ(page->location().city, QStringLiteral("New York"));
    ASSERT_FALSE(page->transits().items.isEmpty());
    // The natal points now are Béla's.
    for (const TransitsResultItem& item : page->transits().items) {
        // Compares pointers, not names or positions: an item left from Anna's chart would have the
        // same planet but another object, and would fail.
        bool his = item.natal == bela->result->ASC || item.natal == bela->result->MC;
        for (const PlanetInfoPtr& p : bela->result->planets)
            his = his || item.natal == p;
        EXPECT_TRUE(his) << item.natal->glyph.toStdString();
    }
}

TEST_F(TransitViews, ExportSavesAWorkbookAndSaysSoOnlyAfterTheWrite)
{
    openChartInZone(QStringLiteral("Anna"));
    QTemporaryDir dir;
    // The chooser captures this by reference, so assigning a new path later makes the same chooser
    // answer with it.
    QString target = dir.filePath(QStringLiteral("out.xlsx"));
    QString askedTitle, proposed;
    // Stands in for the file dialog: it records what it was asked and answers at once with the
    // target path.
    const SavePathChooser chooser = [&](QWidget*, const QString& title, const QString& name) -> std::optional<QString> {
        askedTitle = title;
        proposed = name;
        return target;
    };
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9)), nullptr, chooser));
    ManualToastTimer toasts(page);
    // The button is found by its Hungarian tooltip, which holds because SetUp chose that language.
    // If none matched, the title check below would fail, as the chooser was not asked.
    for (const FrameToolbarItem& item : page->buildToolbar())
        if (item.tooltip == QStringLiteral("Exportálás"))
            item.action();
    settle();
    EXPECT_EQ(askedTitle, QStringLiteral("Kimeneti fájl kiválasztása"));
    // Named after the chart and the view, as one file name.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Anna - Tranzitok - 2024. 03. 05. 14_07_09 - "))) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".xlsx")));
    EXPECT_FALSE(proposed.contains(QLatin1Char('/')) || proposed.contains(QLatin1Char(':')));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const XlsxBook book = readXlsx(file.readAll());
    // A sheet name holds at most 31 characters and no colon. The text up to 14-07 is exactly 31
    // long, so the seconds and the place are cut off and the colon becomes a hyphen; cell H1 keeps
    // them.
    EXPECT_EQ(book.sheetName, QStringLiteral("Tranzitok - 2024. 03. 05. 14-07"));
    EXPECT_TRUE(book.text(QStringLiteral("H1")).startsWith(QStringLiteral("Tranzitok - 2024. 03. 05. 14:07:09 - ")))
        << "the title the sheet's name cuts short: " << book.text(QStringLiteral("H1")).toStdString();
    EXPECT_EQ(SaveExportedFile::startFolder(), dir.path()) << "the next dialog opens where this one saved";
    EXPECT_EQ(book.rowCount(), int(page->transits().items.size()) + 1);
    auto toastTitles = [&] {
        QStringList t;
        for (Toast* toast : host->findChildren<Toast*>())
            t << toast->title();
        return t;
    };
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("Mentve!")));

    // A folder that is not there: an error, no "Mentve!" and nothing written.
    for (Toast* t : host->findChildren<Toast*>())
        delete t;
    // The first save's toasts were deleted just above; otherwise its message would still be found
    // and the checks on the toasts below would fail.
    target = dir.filePath(QStringLiteral("missing/out.xlsx"));
    EXPECT_FALSE(SaveExportedFile::save(page, [page] { return page->exportBytes(); }, QStringLiteral("export.xlsx"),
                                        ExportFileType::xlsx(), {}, chooser));
    EXPECT_FALSE(toastTitles().contains(QStringLiteral("Mentve!")));
    ASSERT_EQ(host->findChildren<Toast*>().size(), 1);
    EXPECT_EQ(host->findChildren<Toast*>().first()->type(), ToastType::error);
    EXPECT_FALSE(QFile::exists(target));
}

// A small export below Qt's write buffer once reported "Mentve!" on a full disk and left an
// empty file in place of the earlier one.
TEST_F(TransitViews, AnExportOntoAFullDiskSaysSoAndKeepsTheEarlierFile)
{
    const QByteArray earlier("an earlier workbook");
    const test::FullDisk disk({{QStringLiteral("out.xlsx"), earlier}});
    if (!disk.skipReason().isEmpty())
        GTEST_SKIP() << disk.skipReason().toStdString();
    openChartInZone(QStringLiteral("Anna"));
    const SavePathChooser chooser = [&](QWidget*, const QString&, const QString&) -> std::optional<QString> {
        return disk.path(QStringLiteral("out.xlsx"));
    };
    auto* page = hosted(new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9)), nullptr, chooser));
    ManualToastTimer toasts(page);
    // With so little data a write can seem to succeed, as the bytes stay in memory; the lack of
    // space shows when they are flushed. A larger export would fail earlier and miss that case.
    ASSERT_LT(page->exportBytes().size(), 16 * 1024) << "small enough to sit in Qt's buffer";
    for (const FrameToolbarItem& item : page->buildToolbar())
        if (item.tooltip == QStringLiteral("Exportálás"))
            item.action();
    settle();
    QStringList titles;
    for (Toast* t : host->findChildren<Toast*>())
        titles << t->title();
    EXPECT_FALSE(titles.contains(QStringLiteral("Mentve!")));
    ASSERT_EQ(host->findChildren<Toast*>().size(), 1) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(host->findChildren<Toast*>().first()->type(), ToastType::error);
    // This holds only if the old file is left alone until the new one is complete, so opening the
    // target for writing straight away would break it.
    EXPECT_EQ(test::fileBytes(disk.path(QStringLiteral("out.xlsx"))), earlier) << "byte for byte";
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("out.xlsx")});
}

TEST_F(TransitViews, RoyalTransitFrameTogglesItsViewsAndSetsTheWheelUp)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* frame = hosted(new RoyalTransitPage(std::any(ChartDateTime(2024, 3, 5, 10, 59, 0))));
    std::vector<std::any> messages;
    // Set once the frame is hosted, so the list holds what the frame sends from here on. The size
    // of 1 checked further down means that the minute step sent nothing and the toggle sent one
    // message.
    frame->setMessageCallback([&](const std::any& m) { messages.push_back(m); });
    frame->show();
    settle();
    AstrogramController& wheel = AstrogramController::instance();
    EXPECT_EQ(wheel.type(), AstrogramType::royalTransit);
    EXPECT_EQ(wheel.title(), QStringLiteral("KIRÁLY-TRANZIT"));
    ASSERT_TRUE(wheel.settings()->allowedPlanets);
    EXPECT_EQ(wheel.settings()->allowedPlanets->size(), 10);

    ASSERT_NE(frame->hourlyView(), nullptr);
    // In the hour view the day view's accessor gives null. Fetch a view again after toggling and
    // do not keep the earlier pointer.
    EXPECT_EQ(frame->dailyView(), nullptr);
    HourlyViewPage* hourly = frame->hourlyView();
    EXPECT_EQ(wheel.outerPlanets().size(), 10);
    // 10:59 and one minute more: 11:00, reported to the frame.
    QTest::keyClick(hourly->dateFields()->box(DateCarryFields::Minute), Qt::Key_Up);
    EXPECT_EQ(frame->transitDate(), ChartDateTime(2024, 3, 5, 11, 0, 0));
    EXPECT_EQ(hourly->dateFields()->box(DateCarryFields::Hour)->value(), 11);
    EXPECT_EQ(hourly->table()->rowCount(), int(hourly->result().items.size()));

    const QString hourIcon = frame->buildToolbar()[1].tooltip;
    frame->toggleViewMode();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(frame->viewMode(), RoyalTransitPage::ViewMode::daily);
    ASSERT_NE(frame->dailyView(), nullptr);
    // The day is computed by a worker, so its answer comes later; calcId() counts requests and
    // isLoading() falls when the latest one is answered.
    EXPECT_TRUE(waitFor([&] { return frame->dailyView()->calcId() >= 1 && !frame->dailyView()->isLoading(); }, 20000));
    // Moving a day on and back to the hour view shows 00:00 of that day.
    QTest::mouseClick(frame->dailyView()->nextButton(), Qt::LeftButton);
    // A day step drops the 11:00 set before: the day view counts in whole days, which it reports
    // as 00:00.
    EXPECT_EQ(frame->transitDate(), ChartDateTime(2024, 3, 6));
    frame->toggleViewMode();
    ASSERT_NE(frame->hourlyView(), nullptr);
    EXPECT_EQ(frame->hourlyView()->transitDate(), ChartDateTime(2024, 3, 6));
    EXPECT_EQ(frame->exportTitle(), QStringLiteral("Király-tranzit - 2024. 03. 06. 00:00:00"));
    const XlsxBook book = readXlsx(frame->exportBytes());
    EXPECT_EQ(book.text(QStringLiteral("D1")), QStringLiteral("Állócsillag"));
    EXPECT_EQ(book.rowCount(), int(frame->hourlyView()->result().items.size()) + 1);
}

// A year past the ephemeris files typed into the hour view: a sentence in the UI's language says
// so (the engine's English words and file paths go to the log), and the fields, the table, the
// wheel and the export's title all keep the moment last computed.
TEST_F(TransitViews, HourViewRefusesAYearBeyondTheEphemerisAndKeepsOneMoment)
{
    const LogCapture quiet;
    struct Case {
        const char* language;
        QString sentence;
    };
    const Case cases[] = {
        {"hu", QStringLiteral("Ez az időpont kívül esik az efemerisz adatain, ezért nem számolható.")},
        {"en", QStringLiteral("This moment lies beyond the ephemeris data and cannot be computed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(QString::fromLatin1(c.language));
        openChartInZone(QStringLiteral("Anna"));
        const ChartDateTime start(2024, 3, 5, 10, 59, 0);
        auto* frame = hosted(new RoyalTransitPage(std::any(start)));
        ManualToastTimer toasts(frame);
        HourlyViewPage* hourly = frame->hourlyView();
        ASSERT_NE(hourly, nullptr);
        const QString title = frame->exportTitle();
        const int rows = hourly->table()->rowCount();
        const double moon = AstrogramController::instance().outerPlanets().at(1)->longitude;

        QSpinBox* year = hourly->dateFields()->box(DateCarryFields::Year);
        year->setFocus();
        year->selectAll();
        // The old number is selected, so typing replaces 2024, and Return ends the edit. Typing
        // passes through 9, 90 and 900; the start moment expected below leaves no room for one of
        // these having been taken over.
        QTest::keyClicks(year, QStringLiteral("9000"));
        QTest::keyClick(year, Qt::Key_Return);
        settle();

        QStringList said;
        for (Toast* t : host->findChildren<Toast*>())
            said << t->title();
        // Compared as a whole list: one toast with exactly this sentence, so a second toast or the
        // engine's wording would fail.
        EXPECT_EQ(said, QStringList{c.sentence});
        EXPECT_EQ(year->value(), 2024);
        EXPECT_EQ(hourly->transitDate(), start);
        EXPECT_EQ(frame->transitDate(), start);
        EXPECT_EQ(frame->exportTitle(), title);
        EXPECT_EQ(hourly->table()->rowCount(), rows);
        EXPECT_DOUBLE_EQ(AstrogramController::instance().outerPlanets().at(1)->longitude, moon);
        host.reset();
        HoroscopeManager::reset();
    }
}

TEST_F(TransitViews, DayViewAppliesOnlyTheNewestAnswer)
{
    openChartInZone(QStringLiteral("Anna"));
    QList<ChartDateTime> reported;
    auto* view = hosted(new DailyViewPage(ChartDateTime(2024, 5, 3, 15, 0, 0), [&](const ChartDateTime& d) { reported << d; }));
    QSignalSpy shown(view, &DailyViewPage::dayShown);
    // Waits for the worker's start and for the first answer together; the first request has the id
    // 1.
    ASSERT_TRUE(waitFor([&] { return view->isWorkerReady() && view->calcId() == 1 && !view->isLoading(); }, 20000));
    // The first day may be shown while the view is being hosted, before the spy listens.
    EXPECT_EQ(view->transitDate(), ChartDateTime(2024, 5, 3));
    EXPECT_EQ(view->chips().size(), view->allDay().size());
    EXPECT_EQ(view->allDaySection()->isVisible(), !view->allDay().isEmpty());
    EXPECT_EQ(view->noon().transitPlanets.size(), 10);
    EXPECT_EQ(AstrogramController::instance().outerPlanets().size(), 10);

    // Two requests at once: the first answer is dropped, the loading mark stays until the second.
    const int shownBefore = int(shown.count());
    // These take the ids 2 and 3. The answer to 2 no longer matches the newest id and is ignored,
    // so the day is shown once, not twice.
    view->calculateDay();
    view->calculateDay();
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(view->progressBar()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }, 20000));
    settle();
    EXPECT_EQ(shown.count() - shownBefore, 1);
    EXPECT_EQ(view->calcId(), 3);

    // The header's next day reports the day and requests it.
    QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), ChartDateTime(2024, 5, 4));
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }, 20000));
    const XlsxBook book = readXlsx(view->exportBytes());
    EXPECT_EQ(book.sheetName, QStringLiteral("2024-05-04"));
    EXPECT_EQ(book.rowCount(), int(view->allDay().size() + view->timed().size()) + 1);
}

// A tap on an event shows its moment on the wheel and it stays there: the moment coming back from
// the frame is another time of the same day, which computes no new day (whose noon would replace
// it). Only a new day is computed again.
TEST_F(TransitViews, DayViewTapKeepsItsMomentOnTheWheel)
{
    const auto chart = openChartInZone(QStringLiteral("Anna"));
    auto* frame = hosted(new RoyalTransitPage(std::any(ChartDateTime(2024, 3, 5, 10, 59, 0))));
    frame->show();
    frame->toggleViewMode();
    DailyViewPage* day = frame->dailyView();
    ASSERT_NE(day, nullptr);
    ASSERT_TRUE(waitFor([&] { return day->calcId() >= 1 && !day->isLoading(); }, 20000));
    ASSERT_FALSE(day->timed().isEmpty());
    const qint64 requests = day->calcId();

    const DailyTransitEvent event = day->timed().first();
    // Blocks start 8 pixels below the grid's top, so at 30 pixels an hour an event at 09:30,
    // minute 570, has its top at 285 + 8 = 293. The click goes 3 pixels lower, inside the block.
    const double top = DailyViewPage::minutesOf(event).first / 60.0 * day->hourHeight() + 8;
    QTest::mouseClick(day->grid(), Qt::LeftButton, {}, QPoint(20, int(top) + 3));
    ASSERT_TRUE(day->selectedKey());
    EXPECT_TRUE(*day->selectedKey() == event.key);
    settle();
    EXPECT_EQ(day->calcId(), requests) << "the tap's moment asks for no new day";
    ASSERT_TRUE(waitFor([&] { return !day->isLoading(); }, 20000));
    settle();
    // The expected planets are computed here apart from the view, for the start of the event, and
    // compared with those the wheel draws.
    const RoyalTransitResult atTap = getRoyalTransit(chart->result->fixedStars, chart->result->planets,
                                                     HourlyViewPage::julianDayOf(event.start, *chart));
    const QList<PlanetInfoPtr> drawn = AstrogramController::instance().outerPlanets();
    ASSERT_EQ(drawn.size(), atTap.transitPlanets.size());
    for (qsizetype i = 0; i < drawn.size(); ++i)
        EXPECT_DOUBLE_EQ(drawn[i]->longitude, atTap.transitPlanets[i]->longitude) << i;

    // Another time of the shown day computes nothing; another day does.
    frame->setTransitDate(ChartDateTime(2024, 3, 5, 18, 30, 0));
    EXPECT_EQ(day->calcId(), requests);
    frame->setTransitDate(ChartDateTime(2024, 3, 6, 18, 30, 0));
    // The id rises when a day is requested, so this need not wait for the answer.
    EXPECT_EQ(day->calcId(), requests + 1);
}

// A language switch saves the settings, and every open chart is computed again: the day came
// back with its noon on the wheel while the tapped block stayed selected.
TEST_F(TransitViews, DayViewKeepsTheTappedMomentOnTheWheelThroughALanguageSwitch)
{
    HoroscopeManager::init(); // computes the open charts again on "settings.changed"
    const auto chart = openChartInZone(QStringLiteral("Anna"));
    auto* frame = hosted(new RoyalTransitPage(std::any(ChartDateTime(2024, 3, 5, 10, 59, 0))));
    frame->show();
    frame->toggleViewMode();
    DailyViewPage* day = frame->dailyView();
    ASSERT_NE(day, nullptr);
    ASSERT_TRUE(waitFor([&] { return day->calcId() >= 1 && !day->isLoading(); }, 20000));
    ASSERT_FALSE(day->timed().isEmpty());
    const DailyTransitEvent event = day->timed().first();
    const double top = DailyViewPage::minutesOf(event).first / 60.0 * day->hourHeight() + 8;
    QTest::mouseClick(day->grid(), Qt::LeftButton, {}, QPoint(20, int(top) + 3));
    ASSERT_TRUE(day->selectedKey());
    const RoyalTransitResult atTap = getRoyalTransit(chart->result->fixedStars, chart->result->planets,
                                                     HourlyViewPage::julianDayOf(event.start, *chart));
    // Doubles are compared exactly: the same calculation for the same moment gives the same
    // values, so a difference means another moment.
    auto wheelAtTap = [&] {
        const QList<PlanetInfoPtr> drawn = AstrogramController::instance().outerPlanets();
        if (drawn.size() != atTap.transitPlanets.size())
            return false;
        for (qsizetype i = 0; i < drawn.size(); ++i)
            if (drawn[i]->longitude != atTap.transitPlanets[i]->longitude)
                return false;
        return true;
    };
    ASSERT_TRUE(wheelAtTap());

    // The settings are shared by the process and the flags write to them, so the code is put back
    // after the loop.
    const QString language = App::settings().languageCode;
    LanguageSelector selector(host.get());
    // Begins at 610, to the right of the 600 pixel wide page, so it covers nothing of it.
    selector.setGeometry(610, 0, 120, 50);
    selector.show();
    // English comes first because the test runs in Hungarian: in this order both clicks are real
    // switches.
    for (FlagButton* flag : {selector.english(), selector.hungarian()}) {
        SCOPED_TRACE(flag->code().toStdString());
        const qint64 requests = day->calcId();
        QTest::mouseClick(flag, Qt::LeftButton);
        // Asks for a higher id, not for exactly one more, as a switch may cause several requests;
        // the one that counts is the newest.
        ASSERT_TRUE(waitFor([&] { return day->calcId() > requests && !day->isLoading(); }, 20000));
        settle();
        ASSERT_TRUE(day->selectedKey());
        EXPECT_TRUE(*day->selectedKey() == event.key);
        EXPECT_TRUE(wheelAtTap()) << "the wheel shows the tapped moment, not the noon";
    }
    App::settings().languageCode = language;
    useLanguage(QStringLiteral("hu"));

    // Without a selection the day's answer draws its noon again.
    frame->setCurrentTime();
    // setCurrentTime() moves to today first, so coming back to 5 March is a change of day and
    // computes it anew; another time on the shown day would not.
    frame->setTransitDate(ChartDateTime(2024, 3, 5, 10, 59, 0));
    ASSERT_TRUE(waitFor([&] { return !day->isLoading() && !day->selectedKey(); }, 20000));
    settle();
    EXPECT_FALSE(wheelAtTap());
}

TEST_F(TransitViews, DayViewShowsAComputationErrorAndStopsLoading)
{
    const auto chart = openChartInZone(QStringLiteral("Anna"));
    // Changed after the chart was opened, so the chart itself is computed and the unknown zone is
    // met by the day view.
    chart->location.timezone = QStringLiteral("Nowhere/Atall");
    auto* view = hosted(new DailyViewPage(ChartDateTime(2024, 5, 3), {}));
    // A failed calculation has to answer the request too, or the view would go on loading and this
    // wait would run out.
    ASSERT_TRUE(waitFor([&] { return view->calcId() == 1 && !view->isLoading(); }, 20000));
    EXPECT_FALSE(view->errorText().isEmpty());
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("dayError"))->isVisible());
    EXPECT_FALSE(view->progressBar()->isVisible());
}

TEST_F(TransitViews, TimedEventsArePlacedInColumnsAndFadeByTimeAndSelection)
{
    const auto natal = std::make_shared<PlanetInfo>(Planet::SUN, 1, 125.0, 1.0);
    const auto transit = std::make_shared<PlanetInfo>(Planet::MOON, 1, 125.5, 13.0);
    const RoyalTransitResultItem item{natal, {}, transit, {}, Calc::aspect(natal, transit)};
    // Takes start and end as hours and minutes counted from 00:00 of 3 May. An end of 1:00 after a
    // start of 22:00 therefore lies before its start, which the placement takes as running past
    // midnight.
    auto event = [&](int sh, int sm, int eh, int em, const char* tag) {
        const ChartDateTime day(2024, 5, 3);
        return DailyTransitEvent{{QString::fromLatin1(tag), QStringLiteral("eB"), QStringLiteral("M")},
                                 day.addSecs(sh * 3600 + sm * 60), day.addSecs(eh * 3600 + em * 60), item, false};
    };
    struct Case {
        QList<DailyTransitEvent> events;
        QList<int> columns;
        int count;
    };
    // A column is free again at the very minute its event ends: in the first row the 10:00 event
    // has column 0 until 11:00 and the 10:30 one takes column 1, so the one at 11:00 returns to 0.
    // In the second row 14:07 follows 14:05 and one column will do. In the third the first event
    // lasts to the end of the day, so the other lies beside it. An empty day still has a count of
    // 1, not 0.
    const Case cases[] = {
        {{event(10, 0, 11, 0, "a"), event(10, 30, 12, 0, "b"), event(11, 0, 11, 30, "c")}, {0, 1, 0}, 2},
        {{event(14, 0, 14, 5, "a"), event(14, 7, 15, 0, "b")}, {0, 0}, 1},
        {{event(22, 0, 1, 0, "a"), event(23, 0, 23, 30, "b")}, {0, 1}, 2},
        {{}, {}, 1},
    };
    for (const Case& c : cases) {
        const DailyViewPage::Placement p = DailyViewPage::placeColumns(c.events);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.count, c.count);
    }
    // Cut at the end of the day, 24 x 60 = 1440, and not 60 as the end's clock time would give.
    EXPECT_EQ(DailyViewPage::minutesOf(event(22, 0, 1, 0, "a")).second, 1440);
    const QString tip = DailyViewPage::tooltipFor(event(9, 37, 11, 13, "a"));
    EXPECT_TRUE(tip.contains(QStringLiteral("09:37 \u2013 11:13")));
}

TEST_F(TransitViews, CtrlWheelAndPinchZoomTheHoursWithinBounds)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* view = hosted(new DailyViewPage(ChartDateTime(2024, 5, 3), {}));
    QWidget* viewport = view->timeArea()->viewport();
    // Sends one wheel event straight to the viewport, where a scroll area takes them; 120 is one
    // notch of a usual mouse wheel.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &e);
    };
    for (int i = 0; i < 22; ++i)
        wheel(120, Qt::ControlModifier);
    // The hours start 30 pixels high and a notch adds 4: 30 + 22 x 4 = 118. The next would reach
    // 122 and is held at the upper bound of 120.
    EXPECT_DOUBLE_EQ(view->hourHeight(), 118);
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 120);
    view->pinchStarted();
    // The scale applies to the height at pinchStarted(), here 120, and not to the last update: 120
    // x 0.5 = 60.
    view->pinchUpdated(0.5, 50, 2);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 60);
    view->pinchUpdated(0.1, 50, 1);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 60) << "one pointer is no pinch";
    // Each new pinch takes the present height as its base: 60 x 0.1 = 6 is raised to the lower
    // bound 20, then 20 x 5 = 100, then 100 x 5 = 500 is held at 120.
    view->pinchStarted();
    view->pinchUpdated(0.1, 50, 2);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 20);
    view->pinchStarted();
    view->pinchUpdated(5, 50, 2);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 100);
    view->pinchStarted();
    view->pinchUpdated(5, 50, 2);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 120);
    for (int i = 0; i < 3; ++i)
        wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 108);
    wheel(-120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view->hourHeight(), 108) << "without Ctrl the wheel only scrolls";
    // 24 x 108 = 2592, and 8 pixels of margin above and below make 2608.
    EXPECT_EQ(view->hourColumn()->height(), int(std::ceil(24 * 108.0)) + 16);
}

// The transit frames' forms scroll, but their scroll areas show no focus: Tab goes round the
// fields and the table inside and never rests on the area.
TEST_F(TransitViews, TabInTheTransitFormsNeverRestsOnTheirScrollArea)
{
    openChartInZone(QStringLiteral("Anna"));
    // Functions and not ready pages, so that each page is built in its own round, just before it
    // is hosted.
    const std::function<QWidget*()> pages[] = {
        [] { return new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9))); },
        [] { return new HourlyViewPage(ChartDateTime(2024, 3, 5, 14, 7, 9), {}); },
    };
    for (const auto& make : pages) {
        QWidget* page = hosted(make());
        SCOPED_TRACE(page->objectName().toStdString());
        // Qt reports a focus widget for the active window, and the loop below sends its keys to
        // that widget.
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        QLineEdit* first = page->findChild<QLineEdit*>();
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 30; ++i) {
            // Sent to whichever widget has the focus now, so the presses walk on through the form
            // and do not repeat the first step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(qobject_cast<QScrollArea*>(QApplication::focusWidget()), nullptr) << "Tab " << i;
        }
    }
}

// The time area's arrow keys scroll it, so Tab stops there; a line round it shows the focus then,
// and leaving it with Shift+Tab gives back the area exactly as it was.
TEST_F(TransitViews, DayViewTimeAreaShowsTheFocusTabGaveIt)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* view = hosted(new DailyViewPage(ChartDateTime(2024, 5, 3), {}));
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QScrollArea* area = view->timeArea();
    const QImage plain = area->grab().toImage();
    view->nextButton()->setFocus(Qt::MouseFocusReason);
    // Walks on until the area is reached, whatever number of stops lies before it; 20 presses
    // bound the loop and the check after it reports a miss.
    for (int i = 0; i < 20 && QApplication::focusWidget() != area; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), area);
    const QImage focused = area->grab().toImage();
    const QColor line = ThemeData::current().primaryColor;
    // One point near the left edge and one near the bottom, so the line is seen on an upright and
    // on a level side.
    EXPECT_EQ(focused.pixelColor(1, focused.height() / 2), line);
    EXPECT_EQ(focused.pixelColor(focused.width() / 2, focused.height() - 2), line);
    QTest::keyClick(area, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NE(QApplication::focusWidget(), area);
    EXPECT_EQ(area->grab().toImage(), plain);
}

TEST_F(TransitViews, HourColumnPicksATimeOfDay)
{
    openChartInZone(QStringLiteral("Anna"));
    auto* view = hosted(new DailyViewPage(ChartDateTime(2024, 5, 3), {}));
    HourLabelColumn* column = view->hourColumn();
    // Time is (y - 8) / 30 hours: 8 gives 0, 23 gives half an hour, 728 gives 24. Further down the
    // result stays at 24:00.
    EXPECT_EQ(column->compute(8).text, QStringLiteral("00:00"));
    EXPECT_EQ(column->compute(23).text, QStringLiteral("00:30"));
    EXPECT_EQ(column->compute(8 + 30 * 24).text, QStringLiteral("24:00"));
    EXPECT_EQ(column->compute(2000).text, QStringLiteral("24:00"));

    QTest::mouseMove(column, QPoint(20, 8 + 30 * 10));
    EXPECT_EQ(column->hoverText(), QStringLiteral("10:00"));
    const int repaints = column->repaints();
    QTest::mouseMove(column, QPoint(25, 8 + 30 * 10));
    EXPECT_EQ(column->repaints(), repaints) << "the same text and top change nothing";

    QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(20, 8 + 30 * 10 + 15));
    ASSERT_TRUE(view->clickedTime());
    EXPECT_EQ(view->clickedTime()->hour(), 10);
    EXPECT_EQ(view->clickedTime()->minute(), 30);
    EXPECT_EQ(column->clickedText(), QStringLiteral("10:30"));
    // A tap on the empty grid clears the pick in both.
    view->tapEmptyGrid();
    EXPECT_FALSE(view->clickedTime());
    EXPECT_FALSE(column->clickedText());

    // The very bottom: 24:00 in the chip, midnight of the next day reported.
    QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(20, column->height() - 1));
    // The last pixel, y = 735, would be past 24 hours and is held there. The view reports hour 0,
    // while the column keeps 1440 minutes to tell this pick from the start of the day.
    ASSERT_TRUE(view->clickedTime());
    EXPECT_EQ(view->clickedTime()->hour(), 0);
    EXPECT_EQ(column->clickedText(), QStringLiteral("24:00"));
    EXPECT_EQ(column->clickedMinutes(), 1440);
    // Tapping the chip clears the pick.
    QTest::mouseClick(column, Qt::LeftButton, {}, column->clickedChipRect().center().toPoint());
    // The chip lies over the column, but a click on it must not pick the time under it again.
    EXPECT_FALSE(view->clickedTime());
}

TEST_F(TransitViews, NewTransitPageOpensAChartAtTheChosenMomentAndPlace)
{
    // The router is shared by the process, so the page registered here is taken out again at the
    // end.
    TransitPage::registerPage();
    MyAppOptions options;
    options.systemColorScheme = std::make_unique<LightDesktopScheme>();
    options.checkForUpdates = false;
    auto root = std::make_unique<MyApp>(ThemeMode::light, std::move(options));
    root->resize(1200, 800);
    root->show();
    settle();
    Navigator* nav = root->navigator();
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/transit")));
    AppDialog* dialog = nav->topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->box()->width(), 400);
    auto* page = dialog->findChild<TransitPage*>();
    ASSERT_NE(page, nullptr);
    // Today is read at the default place, whose date may differ from the computer's own near
    // midnight.
    const ChartDateTime today = FrameSupport::nowAtPlace(App::settings().defaultLocation);
    EXPECT_EQ(page->dateText(), QDate(today.year(), today.month(), today.day()).toString(QStringLiteral("yyyy-MM-dd")));

    // The date picker offers 2000 to 2100 only.
    QTest::mouseClick(page->dateField(), Qt::LeftButton);
    settle();
    auto* picker = root->findChild<DatePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
    // The date and the time are asked one after the other: accepting this dialog brings up the
    // time picker.
    picker->calendar()->setSelectedDate(QDate(2024, 3, 5));
    QTest::mouseClick(picker->button(QStringLiteral("OK")), Qt::LeftButton);
    settle();
    auto* timePicker = root->findChild<TimePickerDialog*>();
    ASSERT_NE(timePicker, nullptr);
    timePicker->timeEdit()->setTime(QTime(14, 30));
    QTest::mouseClick(timePicker->button(QStringLiteral("OK")), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->dateText(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(page->transitDate(), ChartDateTime(2024, 3, 5, 14, 30, 0));

    // Without coordinates no chart is opened.
    page->setPlace(Place{});
    QPushButton* open = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Megnyitás"))
            open = b;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    EXPECT_FALSE(HoroscopeManager::current());
    // The dialog stays on top after the refusal, so the place can be put right and the same button
    // used again, as the next steps do.
    EXPECT_EQ(nav->topDialog(), dialog);

    // The place carries coordinates, name and country but no time zone, so the zone checked at the
    // end has to be worked out.
    Place szeged;
    szeged.lng = 20.15;
    szeged.lat = 46.25;
    szeged.name = QStringLiteral("Szeged");
    szeged.country = QStringLiteral("HU");
    page->setPlace(szeged);
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->name(), QStringLiteral("Tranzit - 2024. 03. 05."));
    // The picked 14:30 stays as it is: it is the clock time at the chosen place, not converted
    // from the default one.
    EXPECT_EQ(chart->dateTime, ChartDateTime(2024, 3, 5, 14, 30, 0));
    EXPECT_EQ(chart->location.city, QStringLiteral("Szeged"));
    EXPECT_EQ(chart->location.timezone, QStringLiteral("Europe/Budapest")) << "from the coordinates";
    AppRouter::unregisterPage(QStringLiteral("TransitPage"));
}
