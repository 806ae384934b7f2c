// The main page: the strip column by width and chart count, the tab bar with its chart and
// table menus, frames shown, replaced, maximised and restored with their bus events, and a
// switch to a pair that closes the frame.
#include "open_charts_support.h"

#include "calc/calc.h"
#include "calc/directions.h"
#include "core/errors.h"
#include "core/time/date_time_extension.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/navigation/navigator.h"
#include "ui/rectification/primary_directions_grid.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/settings/directions_settings_page.h"
#include "ui/frames/frame_support.h"
#include "ui/transits/daily_view_page.h"
#include "ui/transits/royal_transit_page.h"
#include "ui/transits/transits_page.h"
#include "ui/returns/personars_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/returns/return_frame_support.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/solar_ingress_page.h"
#include "ui/returns/synodic_lunations_page.h"
#include "ui/rectification/glahn_directions_page.h"
#include "ui/rectification/life_event_list.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/search_tab.h"
#include "ui/rectification/tertiary_directions_page.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/frames/frame_container.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/controls/language_switch.h"
#include "ui/widgets/controls/vertical_split_view.h"
#include "ui/views/astrogram_page.h"
#include "ui/views/synastry_switcher.h"
#include "ui/views/tables/positions_table.h"
#include "ui/widgets/places/location_box.h"
#include "core/num_extension.h"
#include "ui/window/app_window_caption.h"
#include "ui/widgets/controls/table_container.h"

#include <QCheckBox>
#include <QDateTime>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Drives the main page through its window: a test opens charts, asks for a frame or a menu entry,
// lets the event loop settle, then reads the widgets, the shared wheel controller and the frame
// events. BusLog records those events from the moment it is made, so a test makes it after any
// setup whose events must not count. The chart list, the wheel controller and the registered frame
// pages outlive a single page; tests that register a page class directly therefore add its id to
// `registered`. Content is judged against the same frame opened afresh or against figures computed
// from the calc code.
struct BusLog {
    QStringList names;
    QList<Json> payloads;
    // Members are built in the order declared and destroyed in reverse, so the subscription starts
    // after both lists exist and ends before they go. The handler holds `this`, so a log has to
    // stay where it was made.
    ScopedSubscription sub = Events::on([this](const Event& e) {
        // Other events on the bus, such as settings.changed, would upset the tests that compare
        // the whole list of names.
        if (!e.name.startsWith(QLatin1String("frame.")))
            return;
        names << e.name;
        // The pointer form of any_cast gives null for data of another type instead of throwing. A
        // null Json then takes the place, so that payloads[i] still belongs to names[i].
        const Json* j = std::any_cast<Json>(&e.data);
        payloads << (j ? *j : Json());
    });
    // Both lists are emptied together, since tests read a payload by the index of its name.
    void clear()
    {
        names.clear();
        payloads.clear();
    }
};

using MainPageTest = MainPageWindow;

TEST_F(MainPageTest, TheStripColumnNeedsAThousandPixelsAndTwoCharts)
{
    // Set before the window starts, because the checks below read the animation that opens the
    // strip column.
    App::settings().animationsEnabled = true;
    start(1200, 800);
    openChart(QStringLiteral("A"));
    settle();
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->isStripShown());
    EXPECT_EQ(page()->stripColumn()->width(), 0);
    EXPECT_EQ(page()->strip(), nullptr);

    const RadixHoroscopePtr b = openChart(QStringLiteral("B"));
    settle();
    EXPECT_TRUE(page()->isStripShown());
    ASSERT_NE(page()->strip(), nullptr);
    // The opening itself, not the machine's speed: the animation runs 0 to 110 over 250 ms.
    QVariantAnimation* opening = page()->stripAnimation();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->duration(), 250);
    EXPECT_EQ(opening->startValue().toInt(), 0);
    EXPECT_EQ(opening->endValue().toInt(), 110);
    // The limit of 5000 ms is twenty times the 250 ms run, so a slow machine passes while a column
    // that stops short of 110 still fails.
    EXPECT_TRUE(waitFor([&] { return page()->stripColumn()->width() == 110; }, 5000));

    HoroscopeManager::close(b, true);
    settle();
    // isStripShown() tells what the page wants and is already false here, while strip() and
    // isStripPresent() may last until the column has closed. The three must not be taken for one
    // another.
    EXPECT_FALSE(page()->isStripShown());
    // However slow the machine, the strip never leaves before the column has closed.
    bool leftEarly = false;
    EXPECT_TRUE(waitFor(
        [&] {
            // Looked at on each poll, and before the return, so the poll that finds the strip gone
            // is checked as well: a strip missing while the column still has width sets the flag,
            // and nothing clears it again.
            if (page()->stripColumn()->width() > 0 && (!page()->isStripPresent() || !page()->strip()))
                leftEarly = true;
            return page()->strip() == nullptr;
        },
        5000));
    EXPECT_FALSE(leftEarly) << "the strip stays while the column closes";
    EXPECT_EQ(page()->stripColumn()->width(), 0);
    EXPECT_FALSE(page()->isStripPresent());
}

TEST_F(MainPageTest, NineHundredNinetyNinePixelsHideTheStripAndAThousandShowIt)
{
    start(999, 800);
    for (int i = 0; i < 5; ++i)
        openChart(QStringLiteral("C%1").arg(i), i + 1);
    settle();
    EXPECT_FALSE(page()->isStripShown());
    // Only the width changes. The five charts already meet the rule for the chart count, so the
    // one pixel from 999 to 1000 is what opens the column.
    root->resize(1000, 800);
    settle();
    EXPECT_TRUE(page()->isStripShown());
    EXPECT_EQ(page()->stripColumn()->width(), 110);
    EXPECT_EQ(page()->strip()->displayed().size(), 5);
}

TEST_F(MainPageTest, TheTableMenuListsItsTablesAndPicksTheTableTab)
{
    useLanguage(QStringLiteral("en"));
    start();
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    QStringList entries;
    for (QAction* a : p->tableMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(a->data().toInt()).arg(a->text()));
    // Each entry is the action's data, the table's index, followed by its text. The indexes are
    // not positions: there is no 8, and the separators take up places of their own.
    EXPECT_EQ(entries, (QStringList{"0 Aspects", "1 Scores", "2 House rulers", "3 Positions", "4 Fixed stars positions",
                                    "5 Fixed stars aspects", "6 Horoscope details", "-", "7 Activations", "-",
                                    "9 Astro zig-zag"}));
    EXPECT_EQ(p->tabs()->currentIndex(), 0);
    EXPECT_EQ(p->tabBar()->tableMenuButton()->toolTip(), QStringLiteral("More tables"));

    // at(3) counts actions, separators included. It equals the table index only ahead of the first
    // separator: position 3 holds table 3, but position 7 is a separator and position 8 holds
    // table 7.
    p->tableMenu()->actions().at(3)->trigger();
    settle();
    EXPECT_EQ(p->tabs()->currentIndex(), 1) << "the Table tab is selected";
    EXPECT_EQ(p->tabBar()->current(), 1);
    // Compared in capitals, so the check is on the wording and not on the letter case the tab bar
    // keeps.
    EXPECT_EQ(p->tabBar()->title(1).toUpper(), QStringLiteral("POSITIONS"));
    EXPECT_EQ(screen->mainController()->currentTableIndex(), 3);
    // The positions table stands inside a ResponsiveContainer, whereas the aspect grid picked
    // below is shown by the table container directly; tableContent() is whichever of the two fills
    // the tab.
    EXPECT_NE(qobject_cast<ResponsiveContainer*>(p->tableContent()), nullptr);
    EXPECT_EQ(p->tableContainer()->index(), 3);
    EXPECT_TRUE(p->tableMenu()->actions().at(3)->isChecked());

    p->tableMenu()->actions().at(0)->trigger();
    settle();
    EXPECT_EQ(p->tableContent(), p->tableContainer()) << "the aspect grid takes the whole area";
    EXPECT_EQ(p->tabBar()->title(1).toUpper(), QStringLiteral("ASPECTS"));
    useLanguage(QStringLiteral("hu"));
    // The new language alone does not tell the page anything. sendEvent delivers the change at
    // once, so the title can be read on the next line without settling.
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(p, &languageChange);
    EXPECT_EQ(p->tabBar()->title(1).toUpper(), QStringLiteral("FÉNYSZÖGEK")) << "the label follows the language";

    // The tab bar's own tabs switch without the menus.
    QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(0).center() - QPoint(20, 0));
    EXPECT_EQ(p->tabs()->currentIndex(), 0);
}

TEST_F(MainPageTest, TheChartMenuPicksTheDecanWheelAndHidesForOtherWheels)
{
    start();
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    AstrogramController& wheel = AstrogramController::instance();
    EXPECT_FALSE(p->tabBar()->chartMenuButton()->isHidden());
    EXPECT_EQ(p->tabBar()->chartMenuButton()->toolTip(), QStringLiteral("További ábrák"));
    // Picking a table first moves the page to the Table tab. Without it the check for tab 0 below
    // would pass even if the chart menu never switched tabs.
    p->tableMenu()->actions().at(1)->trigger();
    p->chartMenu()->actions().at(1)->trigger();
    settle();
    EXPECT_EQ(wheel.type(), AstrogramType::decades);
    EXPECT_EQ(wheel.title(), QStringLiteral("DEKÁDOK"));
    EXPECT_EQ(screen->mainController()->currentDiagramIndex(), 1);
    EXPECT_EQ(p->tabs()->currentIndex(), 0) << "the Chart tab is selected";
    EXPECT_EQ(p->tabBar()->title(0), QStringLiteral("DEKÁDOK"));

    p->chartMenu()->actions().at(0)->trigger();
    settle();
    EXPECT_EQ(wheel.type(), AstrogramType::radix);
    EXPECT_EQ(p->tabBar()->title(0).toUpper(), QStringLiteral("RADIX"));

    // The type is set on the controller and not through the menu, so the page is rebuilt by hand
    // before the button is read.
    wheel.setType(AstrogramType::synastry);
    p->rebuild();
    EXPECT_TRUE(p->tabBar()->chartMenuButton()->isHidden()) << "a two-chart wheel has no diagram menu";
}

TEST_F(MainPageTest, TheTabBarBlursTheWheelsLastFrameWithoutDrawingTheWheelAgain)
{
    start();
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    auto* wheelPage = p->findChild<AstrogramPage*>();
    ASSERT_NE(wheelPage, nullptr);
    Astrogram* view = wheelPage->view();
    // The blur left over from opening the chart has to finish and be painted before the count is
    // taken, or its work would be counted with the zoom's.
    waitFor([&] { return !p->tabBar()->isBackdropPending(); });
    root->repaint();
    const int drawn = view->wheelDraws();

    // The zoom is a real change to the wheel, so it costs exactly one drawing. repaint() paints at
    // once, which lets the counter be read on the next line.
    QTest::mouseClick(wheelPage->zoomInButton(), Qt::LeftButton);
    root->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn + 1);
    // A blur must really be waiting here. If none were, the unchanged count at the end would say
    // nothing about how the blur gets its picture.
    ASSERT_TRUE(p->tabBar()->isBackdropPending());
    waitFor([&] { return !p->tabBar()->isBackdropPending(); });
    root->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn + 1) << "the blur and the bar's repaint read the last frame";
}

TEST_F(MainPageTest, AnAnnouncedWheelChangeBuildsTheWheelAgainOnlyWhereItsPainterIsBehind)
{
    start();
    openChart(QStringLiteral("A"));
    settle();
    Astrogram* view = page()->wheelPage()->view();
    AstrogramController& wheel = AstrogramController::instance();
    // The painter's identity is the measure in this test: the same pointer after an event means
    // that the wheel was not built again.
    const AstrogramPainterPtr built = view->painter();
    ASSERT_NE(built, nullptr);

    // Nothing the painter draws has changed, or the view has built one for the change already.
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(view->painter(), built);
    // The view builds the new painter within setType, since it is read here with no turn of the
    // loop in between. The event that follows then finds it up to date and must leave it alone.
    wheel.setType(AstrogramType::decades);
    const AstrogramPainterPtr decades = view->painter();
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(view->painter(), decades);

    // A change the painter was not built with, and one from outside the wheel's state.
    wheel.settings()->highlightedPlanets = QList<Planet>{Planet::SUN};
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_NE(view->painter(), decades);
    const AstrogramPainterPtr highlighted = view->painter();
    // The wheel's own state is the same as before, yet this event must build again, because
    // application settings can alter the drawing without showing in that state.
    Events::trigger(QStringLiteral("settings.changed"));
    settle();
    EXPECT_NE(view->painter(), highlighted);
    // The controller is one shared instance, so the highlight and the wheel type are put back for
    // whatever uses it next.
    wheel.settings()->highlightedPlanets.reset();
    wheel.setType(AstrogramType::radix);
}

TEST_F(MainPageTest, OpeningReplacingAndClosingFramesRaiseTheirEvents)
{
    registerFrame(QStringLiteral("transits"));
    registerFrame(QStringLiteral("revolutions"));
    start();
    openChart(QStringLiteral("A"));
    settle();
    // Made once the chart has settled, so only what showFrame raises is in the log.
    BusLog bus;
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    // An opening reports the frame before it first, even when there was none: frame.closed then
    // carries a null id and a null title. Listeners have to accept a closing that names no frame.
    ASSERT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened"}));
    EXPECT_EQ(jsonText(bus.payloads[0]), QStringLiteral(R"({"id":null,"title":null})"));
    EXPECT_EQ(jsonText(bus.payloads[1]), QStringLiteral(R"({"id":"transits","title":"Tranzitok"})"));
    MainPage* p = page();
    ASSERT_NE(p->frameContainer(), nullptr);
    EXPECT_EQ(p->currentFrameId(), QStringLiteral("transits"));
    // The ratio is the wheel's share of the split: 0.6 leaves the frame 0.4, 1.0 means that no
    // frame shows and 0.0 that the frame has the whole page.
    EXPECT_EQ(p->splitController()->ratio(), 0.6);
    EXPECT_EQ(p->wheelPage()->frameId(), QStringLiteral("transits"));

    bus.clear();
    // Asking for the id that already shows raises no frame.closed, so a listener can't count on
    // the two events coming in pairs.
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    EXPECT_EQ(bus.names, QStringList{"frame.opened"}) << "the same id again";

    bus.clear();
    screen->mainController()->showFrame(QStringLiteral("revolutions"), QStringLiteral("Revolúciók"));
    settle();
    ASSERT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened"}));
    // The closing carries the id and title of the frame being replaced, not those of the one that
    // comes.
    EXPECT_EQ(jsonText(bus.payloads[0]), QStringLiteral(R"({"id":"transits","title":"Tranzitok"})"));

    bus.clear();
    QTest::mouseClick(p->frameContainer()->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(bus.names, QStringList{"frame.closed"});
    EXPECT_EQ(p->frameContainer(), nullptr);
    EXPECT_EQ(p->splitController()->ratio(), 1.0);

    bus.clear();
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    ASSERT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened"}));
    // The id is null as on a fresh page, but the title is now an empty string instead of null, so
    // a test for null on the title alone would tell the two states apart.
    EXPECT_EQ(jsonText(bus.payloads[0]), QStringLiteral(R"({"id":null,"title":""})")) << "empty after a close";
}

// A chart opened while the transits frame shows (a new transit chart, a quarter chart) keeps the
// transit ring on the wheel, now around the new chart.
TEST_F(MainPageTest, TheTransitsRingStaysWhenAChartOpensWhileTheFrameShows)
{
    TransitsPage::registerFrame();
    registered << QStringLiteral("transits");
    start();
    openChart(QStringLiteral("A"));
    settle();
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    AstrogramController& wheel = AstrogramController::instance();
    // The frame puts its ring on the wheel in its own time, so the test waits for the two-chart
    // type before it takes the calculation count.
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::synastry; }));
    auto* frame = page()->findChild<TransitsPage*>();
    ASSERT_NE(frame, nullptr);
    // Taken after the first ring is up. A higher count later can then only come from a calculation
    // made after this point, not from the opening.
    const int before = frame->calculations();

    HoroscopeManager::newTransit(ChartDateTime(2020, 1, 1, 12, 0, 0));
    settle();
    ASSERT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Tranzit - 2020. 01. 01."));
    EXPECT_EQ(page()->currentFrameId(), QStringLiteral("transits"));
    EXPECT_GT(frame->calculations(), before);
    EXPECT_EQ(wheel.type(), AstrogramType::synastry) << "the ring is still drawn";
    EXPECT_EQ(wheel.title(), QStringLiteral("TRANZIT"));
    ASSERT_TRUE(wheel.outerResult());
    // The ring must be the very chart the frame holds, and the check further down holds the inner
    // wheel to the new chart. Together they rule out a ring that was merely left over on the
    // wheel.
    EXPECT_DOUBLE_EQ(wheel.outerResult()->julianDay, frame->transits().transitChart.julianDay);
    const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(radix && radix->result && wheel.result());
    EXPECT_DOUBLE_EQ(wheel.result()->julianDay, radix->result->julianDay) << "around the new chart";
}

// A language switch while the transits frame shows puts its place box in the new language too.
TEST_F(MainPageTest, ALanguageSwitchRewordsTheFramesPlaceBox)
{
    TransitsPage::registerFrame();
    registered << QStringLiteral("transits");
    start();
    openChart(QStringLiteral("A"));
    settle();
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    // The same box is read through both switches, so it must be reworded in place; a page that
    // made a new box would fail here.
    auto* box = page()->findChild<LocationBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->titleText(), QStringLiteral("TARTÓZKODÁSI HELY"));
    // The text opens with the letter for the latitude, É in Hungarian and N in English. After the
    // dash comes the letter for the longitude, K or E, which the later checks look for.
    ASSERT_TRUE(box->positionText().startsWith(QStringLiteral("É "))) << box->positionText().toStdString();

    switchLanguage(root.get(), QLocale(QLocale::English));
    settle();
    EXPECT_EQ(box->titleText(), QStringLiteral("PLACE"));
    EXPECT_TRUE(box->positionText().startsWith(QStringLiteral("N "))) << box->positionText().toStdString();
    EXPECT_TRUE(box->positionText().contains(QStringLiteral(" - E "))) << box->positionText().toStdString();

    switchLanguage(root.get(), QLocale(QLocale::Hungarian));
    settle();
    EXPECT_EQ(box->titleText(), QStringLiteral("TARTÓZKODÁSI HELY"));
    EXPECT_TRUE(box->positionText().contains(QStringLiteral(" - K "))) << box->positionText().toStdString();
}

namespace {

// What the wheel and a frame's tables show, to hold one moment of a frame against another.
struct FrameView {
    AstrogramType type = AstrogramType::radix;
    std::optional<QString> title;
    // Unset while the wheel has no result, which sameView keeps apart from any real day.
    std::optional<double> natalDay;
    std::optional<double> outerDay;
    QList<double> outerPlanets;
    QStringList cells;
};

// The wheel's part comes from the shared controller and only the cells come from the widget given,
// so passing the whole page reads every grid under it.
FrameView viewOf(QWidget* frame)
{
    const AstrogramController& wheel = AstrogramController::instance();
    FrameView v;
    v.type = wheel.type();
    v.title = wheel.title();
    if (wheel.result())
        v.natalDay = wheel.result()->julianDay;
    // A radix wheel has no ring, so its outer day and planets are left out. Whatever the
    // controller holds for them can then not make two radix views differ.
    if (wheel.type() != AstrogramType::radix && wheel.outerResult())
        v.outerDay = wheel.outerResult()->julianDay;
    if (wheel.type() != AstrogramType::radix)
        for (const PlanetInfoPtr& p : wheel.outerPlanets())
            v.outerPlanets << p->longitude;
    // The cells of all the grids go into one list, row by row, and are compared by position. An
    // extra row or column in any grid shifts the rest and changes the count.
    for (const GlyphGrid* grid : frame->findChildren<GlyphGrid*>())
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                v.cells << grid->cellText(r, c);
    return v;
}

// Words a view for failure messages only; no comparison uses it. Days get five decimals, a step of
// 0.864 seconds, so two moments a second apart can be told apart in the message, and of the cells
// only the first twelve are written out beside their full number.
QString describe(const FrameView& v)
{
    QStringList planets;
    for (double l : v.outerPlanets)
        planets << QString::number(l, 'f', 4);
    return QStringLiteral("type %1, title %2, natal %3, outer %4, ring [%5], %6 cells: %7")
        .arg(int(v.type))
        .arg(v.title.value_or(QStringLiteral("-")))
        .arg(v.natalDay ? QString::number(*v.natalDay, 'f', 5) : QStringLiteral("-"))
        .arg(v.outerDay ? QString::number(*v.outerDay, 'f', 5) : QStringLiteral("-"))
        .arg(planets.join(QLatin1Char(' ')))
        .arg(v.cells.size())
        .arg(v.cells.mid(0, 12).join(QLatin1Char('|')));
}

// The revolutions list is searched from the clock's present moment, each return to the second of
// a walk that starts there: two lists made a few seconds apart may differ by one second, and the
// drawn return with them. Such a pair is the same view.
constexpr double kOneSecond = 1.0 / 86400;

// Equal texts are the same cell. Otherwise both must hold a moment, the text around it must match,
// and the moments may be one second apart: 10:59:59 and 11:00:00 differ in every field but count
// as the same.
bool sameCell(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Static, so the pattern is compiled once and not for each of the many cells compared. Groups
    // 1 to 6 are year, month, day, hour, minute and second.
    static const QRegularExpression moment(QStringLiteral("(\\d{4})\\. (\\d\\d)\\. (\\d\\d)\\. (\\d\\d):(\\d\\d):(\\d\\d)"));
    const QRegularExpressionMatch x = moment.match(a);
    const QRegularExpressionMatch y = moment.match(b);
    // remove() changes the string it is called on, hence the copies. What is left without the
    // moment must be equal, so a cell with another planet or label is never forgiven for having a
    // close time.
    if (!x.hasMatch() || !y.hasMatch() || QString(a).remove(moment) != QString(b).remove(moment))
        return false;
    const auto at = [](const QRegularExpressionMatch& m) {
        // Both moments are read as UTC, which has no clock changes, so the difference is simply
        // that of the written times.
        return QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                         QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()), Qt::UTC);
    };
    return std::abs(at(x).secsTo(at(y))) <= 1;
}

// Type, title and the two sizes must match exactly. The sizes come first because the loops below
// index the second view by the first one's length.
bool sameView(const FrameView& a, const FrameView& b)
{
    if (a.type != b.type || a.title != b.title || a.cells.size() != b.cells.size() ||
        a.outerPlanets.size() != b.outerPlanets.size())
        return false;
    for (qsizetype i = 0; i < a.cells.size(); ++i)
        if (!sameCell(a.cells[i], b.cells[i]))
            return false;
    // Two unset days match and an unset one never matches a set one. The margin of 1.5 seconds
    // lets a difference of one second pass in spite of rounding in the day fraction, while two
    // seconds fail.
    const auto near = [](const std::optional<double>& x, const std::optional<double>& y) {
        return x.has_value() == y.has_value() && (!x || std::abs(*x - *y) <= 1.5 * kOneSecond);
    };
    if (!near(a.natalDay, b.natalDay) || !near(a.outerDay, b.outerDay))
        return false;
    // The Moon, the fastest, moves some 0.0002 degrees in a second.
    for (qsizetype i = 0; i < a.outerPlanets.size(); ++i)
        if (std::abs(a.outerPlanets[i] - b.outerPlanets[i]) > 1e-3)
            return false;
    return true;
}

} // namespace

// A chart opened while a frame shows (here a quarter chart, by a click on its tile) leaves the
// frame showing what it shows for the new chart, exactly as the frame opened afresh on it: never
// a bare radix under a table of the frame's own.
TEST_F(MainPageTest, AFrameShowsItsOwnContentForAChartOpenedWhileItShows)
{
    TransitsPage::registerFrame();
    RoyalTransitPage::registerFrame();
    RevolutionsPage::registerFrame();
    SolarIngressPage::registerFrame();
    SynodicLunationsPage::registerFrame();
    PersonarsPage::registerFrame();
    PrimaryDirectionsPage::registerFrame();
    TertiaryDirectionsPage::registerFrame();
    GlahnDirectionsPage::registerFrame();
    PrimaryCorrectionPage::registerFrame();
    QuartalsPage::registerPage();
    // The quarters page is registered with the router and not as a frame, so its id does not go
    // into `registered`. The destructor takes it off even when an ASSERT leaves the test early.
    struct Unregister {
        ~Unregister() { AppRouter::unregisterPage(QStringLiteral("QuartalsPage")); }
    } unregister;
    struct Case {
        const char* id;
        // The wheel type expected with the frame open, both before the new chart and after it.
        // Radix stands for the frames that draw no ring of their own.
        AstrogramType type;
        bool tapFirstRow; // the ring shows once a row is chosen
    };
    const Case cases[] = {
        {"transits", AstrogramType::synastry, false},
        {"royal-transit", AstrogramType::royalTransit, false},
        {"revolutions", AstrogramType::synastry, false},
        {"solar-ingress", AstrogramType::solarIngress, false},
        {"synodic-lunations", AstrogramType::synastry, true},
        {"personars", AstrogramType::synastry, true},
        {"primary-directions", AstrogramType::radix, false},
        {"tertiary-directions", AstrogramType::tertiary, false},
        {"glahn-directions", AstrogramType::glahn, false},
        {"primary-correction", AstrogramType::radix, false},
    };
    for (const Case& c : cases)
        registered << QString::fromLatin1(c.id);
    start();
    // A fixed moment, so that the transit frames show the same sky when they are opened afresh
    // later in the round.
    const ChartDateTime moment(2024, 3, 5, 10, 59, 0);
    AstrogramController& wheel = AstrogramController::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        // Each round starts from an empty chart list; the wait below for exactly two charts counts
        // A and the quarter chart.
        HoroscopeManager::reset();
        openChart(QStringLiteral("A"));
        settle();
        // A closed page goes at the next turn of the loop; it is gone before the test goes on.
        const auto close = [&] {
            // The QPointer turns null when the page is destroyed, which is what the wait looks
            // for. A plain pointer could not tell.
            QPointer<FrameWidget> shown = page()->frameController()->frame();
            page()->showFrame(std::nullopt, std::nullopt);
            ASSERT_TRUE(waitFor([&] { return !shown; }));
        };
        const auto open = [&] {
            // Only the ids transits and royal-transit contain the word, so only these two are
            // handed the moment; the others get an empty argument.
            page()->showFrame(id, id, id.contains(QLatin1String("transit")) ? std::any(moment) : std::any());
            settle();
        };
        open();
        // A frame whose ring needs a chosen row can't have its type yet, so for those the
        // condition holds at once and tapFirstRow does the waiting.
        ASSERT_TRUE(waitFor([&] { return wheel.type() == c.type || c.tapFirstRow; })) << describe(viewOf(page())).toStdString();
        // An ASSERT inside a lambda leaves the lambda and not the test. The failure is recorded,
        // but the lines after the call still run.
        const auto tapFirstRow = [&] {
            auto* grid = page()->frameController()->frame()->findChild<ReturnFrames::ReturnGrid*>();
            ASSERT_NE(grid, nullptr);
            // Rows stand before their moments are computed: a row is chosen once it has its date.
            ASSERT_TRUE(waitFor([&] { return grid->rowCount() > 0 && !grid->cellText(0, grid->columnCount() - 1).isEmpty(); }, 20000));
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, 0).center());
            ASSERT_TRUE(waitFor([&] { return wheel.type() == c.type; }, 20000));
        };
        if (c.tapFirstRow)
            tapFirstRow();

        // The quarter chart is opened from its page, by a click on the spring tile.
        ASSERT_TRUE(root->navigator()->pushNamed(QStringLiteral("/quartals")));
        settle();
        auto* quarters = root->findChild<QuartalsPage*>();
        ASSERT_NE(quarters, nullptr);
        QTest::mouseClick(quarters->tile(0), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return HoroscopeManager::horoscopes().size() == 2; }));
        const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_TRUE(chart && chart->result);
        // Three things must hold together: a frame shows, the wheel's inner chart is the new one,
        // and no progress bar is visible. The frame is looked up again on each poll, so one
        // replaced in the meantime is not read through an old pointer.
        ASSERT_TRUE(waitFor([&] {
            return page()->frameController()->frame() && wheel.result() &&
                   wheel.result()->julianDay == chart->result->julianDay &&
                   !(page()->frameController()->frame()->findChild<QProgressBar*>() &&
                     page()->frameController()->frame()->findChild<QProgressBar*>()->isVisible());
        }, 20000));
        settle();
        EXPECT_EQ(page()->currentFrameId(), id);
        // Taken without another tap, also for the frames whose ring needs a chosen row: the frame
        // itself has to carry its ring over to the new chart. Only the copy opened afresh below is
        // tapped again.
        const FrameView kept = viewOf(page()->frameController()->frame());
        EXPECT_EQ(kept.type, c.type) << describe(kept).toStdString();

        // The same frame opened afresh on the new chart shows the same.
        close();
        open();
        if (c.tapFirstRow)
            tapFirstRow();
        // Declared outside the wait, so the failure message describes the last view polled.
        FrameView fresh;
        EXPECT_TRUE(waitFor([&] {
            fresh = viewOf(page()->frameController()->frame());
            return sameView(kept, fresh);
        }, 20000)) << "kept:  " << describe(kept).toStdString() << "\nfresh: " << describe(fresh).toStdString();
        // Closed again so that the next round's reset and new chart meet no frame from this one.
        close();
    }
}

// In a 700-pixel window a frame is narrower than its table: every column keeps the width it needs
// and the frame scrolls sideways, by Shift with the wheel and by the arrow keys, to the last column.
TEST_F(MainPageTest, ANarrowFrameScrollsSidewaysToEveryColumn)
{
    RoyalTransitPage::registerFrame();
    PrimaryDirectionsPage::registerFrame();
    RevolutionsPage::registerFrame();
    GlahnDirectionsPage::registerFrame();
    const char* const ids[] = {"royal-transit", "primary-directions", "revolutions", "glahn-directions"};
    for (const char* id : ids)
        registered << QString::fromLatin1(id);
    start(700, 900);
    openChart(QStringLiteral("A"));
    settle();
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const QString frameId = QString::fromLatin1(id);
        page()->showFrame(frameId, frameId,
                          frameId == QStringLiteral("royal-transit") ? std::any(ChartDateTime(2024, 3, 5, 10, 59, 0))
                                                                     : std::any());
        FrameWidget* frame = nullptr;
        GlyphGrid* grid = nullptr;
        QScrollArea* area = nullptr;
        // The table with rows, and the scroll area around it.
        ASSERT_TRUE(waitFor([&] {
            // All of the pointers are found anew on each poll, since rows may arrive late and the
            // scroll bar later still. A frame may hold several grids; the first visible one with
            // rows is taken.
            frame = page()->frameController()->frame();
            grid = nullptr;
            for (GlyphGrid* g : frame ? frame->findChildren<GlyphGrid*>() : QList<GlyphGrid*>())
                if (g->isVisible() && g->rowCount() > 0) {
                    grid = g;
                    break;
                }
            if (!grid)
                return false;
            // Climbs from the grid to the nearest scroll area inside the frame. Where the cast
            // fails it sets `area` to null, so after a successful wait `area` is the one that
            // scrolls this grid, and its maximum above 0 means that there is something to scroll
            // to.
            for (QWidget* w = grid->parentWidget(); w && w != frame; w = w->parentWidget())
                if ((area = qobject_cast<QScrollArea*>(w)))
                    return area->horizontalScrollBar()->maximum() > 0;
            return false;
        }, 20000)) << "a table wider than its frame scrolls sideways";

        const QList<int> least = grid->leastColumnWidths();
        // Gives the index of the first column narrower than it needs, or -1 when none is, which
        // the wait below reads as any value under zero.
        const auto firstCut = [&] {
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->cellRect(0, c).width() < least[c])
                    return c;
            return -1;
        };
        // The columns take their widths a turn after the scroll bar shows (later in a slow build).
        EXPECT_TRUE(waitFor([&] { return firstCut() < 0; }, 20000)) << "column " << firstCut() << " is cut";
        // right() of a QRect is its last pixel, not the one after it: in a grid 500 pixels wide
        // the last column may end at 499.
        EXPECT_LE(grid->cellRect(0, grid->columnCount() - 1).right(), grid->width() - 1);
        const auto lastColumnShown = [&] {
            const QRect last = grid->cellRect(0, grid->columnCount() - 1);
            // The viewport is put into the grid's coordinates, so scrolling shows as a shift of
            // this rectangle while the cell's own rectangle stays put. The last column counts as
            // shown only when both its edges are inside.
            const QRect shown(grid->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
            return shown.left() <= last.left() && shown.right() >= last.right();
        };
        // If the last column were in sight from the start, the two scrolls below would prove
        // nothing.
        EXPECT_FALSE(lastColumnShown());

        // Shift with the wheel, turned towards the user, goes right.
        QScrollBar* bar = area->horizontalScrollBar();
        const QPoint at = area->viewport()->rect().center();
        // The count of 40 ends the loop when the bar does not move at all, so a fault shows as a
        // failed check and not as a hang.
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
            // A delta of 120 is one notch of an ordinary wheel, negative when turned towards the
            // user. It is given on the vertical axis, so any sideways movement comes from Shift.
            QWheelEvent turn(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &turn);
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(lastColumnShown());
        // Back to the left edge, so that the arrow keys have the whole way to cover by themselves.
        bar->setValue(0);

        // A click on the table gives the keys to the scroll area; the right arrow reaches the end.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, 0).center());
        settle();
        ASSERT_EQ(QApplication::focusWidget(), area) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
            QTest::keyClick(area, Qt::Key_Right);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(lastColumnShown());
    }
}

// A language switch while a frame shows puts the frame's title and the wheel's title in the new
// language, and the day view's tooltips too.
TEST_F(MainPageTest, ALanguageSwitchRetitlesTheOpenFrameAndTheWheel)
{
    RoyalTransitPage::registerFrame();
    registered << QStringLiteral("royal-transit");
    start();
    openChart(QStringLiteral("A"));
    settle();
    // The title passed in is Hungarian text. The English title after the switch can therefore only
    // come from the page's own wording, not from what the caller gave.
    screen->mainController()->showFrame(QStringLiteral("royal-transit"), QStringLiteral("Király-tranzit"));
    AstrogramController& wheel = AstrogramController::instance();
    ASSERT_TRUE(waitFor([&] { return wheel.title() == QStringLiteral("KIRÁLY-TRANZIT"); }));
    ASSERT_NE(page()->frameContainer(), nullptr);
    EXPECT_EQ(page()->frameContainer()->titleLabel()->fullText(), QStringLiteral("KIRÁLY-TRANZIT"));

    switchLanguage(root.get(), QLocale(QLocale::English));
    settle();
    // The controller keeps the title as written, while the panel's label and the wheel show it in
    // capitals; hence the two spellings checked here.
    EXPECT_EQ(page()->frameController()->title(), QStringLiteral("Royal transit"));
    EXPECT_EQ(page()->frameContainer()->titleLabel()->fullText(), QStringLiteral("ROYAL TRANSIT"));
    EXPECT_EQ(wheel.title(), QStringLiteral("ROYAL TRANSIT"));

    // A hand-made hit, so that the tooltip can be read without opening the day view: the natal Sun
    // at 125.0, the Moon half a degree on at 125.5, and the star at 125.4 between them.
    const auto natal = std::make_shared<PlanetInfo>(Planet::SUN, 1, 125.0, 1.0);
    const auto transit = std::make_shared<PlanetInfo>(Planet::MOON, 1, 125.5, 13.0);
    const auto star = std::make_shared<FixedStarObject>(QStringLiteral("Regulus"), QStringList(), QString(), 125.4);
    const RoyalTransitResultItem item{natal, {}, transit, {star}, Calc::aspect(natal, transit)};
    const ChartDateTime day(2024, 5, 3);
    const QString tip = DailyViewPage::tooltipFor(
        {{QStringLiteral("a"), QStringLiteral("eB"), QStringLiteral("M")}, day.addSecs(3600), day.addSecs(7200), item, false});
    EXPECT_TRUE(tip.contains(QStringLiteral("Transit: Regulus"))) << tip.toStdString();
}

// The wheels the main page and the home screen title themselves, the decans and a pair, are
// named in the new language after a switch, on the wheel and on the Chart tab.
TEST_F(MainPageTest, ALanguageSwitchRetitlesTheDecanWheelAndThePair)
{
    start();
    const RadixHoroscopePtr a = openChart(QStringLiteral("A"));
    const RadixHoroscopePtr b = openChart(QStringLiteral("B"), 2);
    settle();
    AstrogramController& wheel = AstrogramController::instance();
    page()->chartMenu()->actions().at(1)->trigger();
    settle();
    ASSERT_EQ(wheel.title(), QStringLiteral("DEKÁDOK"));
    switchLanguage(root.get(), QLocale(QLocale::English));
    settle();
    EXPECT_EQ(wheel.title(), QStringLiteral("DECADES"));
    EXPECT_EQ(page()->tabBar()->title(0), QStringLiteral("DECADES"));

    // The pair is added while English is in use and then switched to Hungarian, the decan wheel
    // above the other way round, so each direction of the switch is covered.
    HoroscopeManager::add(std::make_shared<SynastryHoroscope>(*a, *b));
    settle();
    ASSERT_EQ(wheel.title(), QStringLiteral("Synastry"));
    switchLanguage(root.get(), QLocale(QLocale::Hungarian));
    settle();
    EXPECT_EQ(wheel.title(), QStringLiteral("Összevetés"));
    EXPECT_EQ(page()->tabBar()->title(0).toUpper(), QStringLiteral("ÖSSZEVETÉS"));
}

// The idle warm-up makes the first frame's panel, so that its opening takes it rather than making
// and styling one.
TEST_F(MainPageTest, TheFirstFrameTakesThePanelMadeWhileIdle)
{
    registerFrame(QStringLiteral("transits"));
    start();
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    // Called directly, so the test need not wait for the window to fall idle.
    p->prepareSparePanel();
    const QList<FrameContainer*> made = p->findChildren<FrameContainer*>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_FALSE(made[0]->isVisible());
    // Qt sets this attribute once a widget has been styled, normally when it is first shown.
    // Finding it on a hidden panel shows that the styling is already paid for.
    EXPECT_TRUE(made[0]->testAttribute(Qt::WA_WState_Polished));
    p->prepareSparePanel();
    EXPECT_EQ(p->findChildren<FrameContainer*>().size(), 1) << "one is enough";

    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    // The same pointer shows that the opening took the prepared panel, and the count of one at the
    // end that it made no other beside it.
    EXPECT_EQ(p->frameContainer(), made[0]);
    EXPECT_TRUE(made[0]->isVisible());
    EXPECT_EQ(p->findChildren<FrameContainer*>().size(), 1);
}

// With animations on, the page is built and styled in the turn that asks for it and its panel goes
// up in the next: building, styling, laying out and painting at once made an opening's longest
// turn. A close asked for in between comes after the opening, not before it.
TEST_F(MainPageTest, WithAnimationsOnThePageIsStyledAtOnceAndItsPanelGoesUpInTheNextTurn)
{
    QPointer<QWidget> built;
    // The check box is there to be looked at: its style flag tells that the page's children were
    // styled too, not only the page. The factory writes to `built` by reference, so it must not
    // run after the test has ended.
    FrameController::registerPage(QStringLiteral("transits"), [&](const FramePageContext& c) {
        auto* page = new FrameWidget(c.parent);
        new QCheckBox(QStringLiteral("x"), page);
        built = page;
        return page;
    });
    registered << QStringLiteral("transits");
    start();
    openChart(QStringLiteral("A"));
    settle();
    // Turned on after the setup, so only the openings under test run with animations; the call at
    // the end turns them off again.
    quietUi(true);
    MainPage* p = page();
    BusLog bus;

    p->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    // No turn of the loop has passed since showFrame, so these checks see just what the asking
    // turn did: a built and styled page, and no panel.
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->findChild<QCheckBox*>()->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(p->frameContainer(), nullptr) << "the panel waits for the next turn";
    ASSERT_TRUE(waitFor([&] { return p->frameContainer() != nullptr; }));
    EXPECT_TRUE(built->isVisible());
    EXPECT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened"}));

    p->showFrame();
    settle();
    ASSERT_EQ(p->frameContainer(), nullptr);
    bus.clear();
    // Both requests fall in one turn, before the panel is up. If the close ran at once it would
    // find nothing to close, and the frame would open after it and stay.
    p->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    p->showFrame();
    settle();
    // The first frame.closed belongs to the opening, which reports the state before it; the last
    // one is the close that waited its turn.
    EXPECT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened", "frame.closed"}));
    EXPECT_EQ(p->frameContainer(), nullptr);
    EXPECT_EQ(p->currentFrameId(), std::nullopt);
    quietUi();
}

// A page that fails to build leaves the open panel with its page and no second panel behind;
// the frame then opens once it builds.
TEST_F(MainPageTest, AFrameWhosePageThrowsLeavesTheOpenPanelAsItWas)
{
    registerFrame(QStringLiteral("transits"));
    // Read by reference in the factory below, so one registered page can fail first and build
    // later.
    bool fail = true;
    QPointer<QWidget> builtIn;
    FrameController::registerPage(QStringLiteral("revolutions"), [&](const FramePageContext& c) -> FrameWidget* {
        // Noted before the throw, so the parent is known in either case. As a QPointer it turns
        // null by itself if that parent is destroyed.
        builtIn = c.parent;
        if (fail)
            throw Error(QStringLiteral("no chart"));
        return new FrameWidget(c.parent);
    });
    registered << QStringLiteral("revolutions");
    start();
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    p->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    FrameContainer* open = p->frameContainer();
    QPointer<FrameWidget> transits = p->frameController()->frame();
    ASSERT_TRUE(open && transits);

    // The error passes through showFrame to the caller. By then the page must have put everything
    // back, because nobody else can know which panel and page were showing.
    EXPECT_THROW(p->showFrame(QStringLiteral("revolutions"), QStringLiteral("Revolúciók")), Error);
    settle();
    EXPECT_EQ(p->frameContainer(), open);
    EXPECT_EQ(p->currentFrameId(), QStringLiteral("transits"));
    EXPECT_EQ(p->frameController()->frame(), transits.data());
    EXPECT_TRUE(transits && transits->isVisible());
    EXPECT_TRUE(open->isAncestorOf(transits));
    EXPECT_EQ(p->findChildren<FrameContainer*>().size(), 1) << "the panel made for the failed page is gone";

    fail = false;
    p->showFrame(QStringLiteral("revolutions"), QStringLiteral("Revolúciók"));
    settle();
    ASSERT_NE(p->frameContainer(), nullptr);
    EXPECT_EQ(p->frameContainer()->frameId(), QStringLiteral("revolutions"));
    // The page is given its panel's body as parent from the start, so it is not moved to another
    // parent once built.
    EXPECT_EQ(builtIn.data(), p->frameContainer()->body()) << "built inside the panel that shows it";
    EXPECT_TRUE(p->frameController()->frame()->isVisible());
}

// Between the narrow window, where a frame takes the page, and a wide one, the correction frame
// gets the room its page needs: no tab title, event column or search control is cut or scrolled.
// Where that would leave the wheel less than its tab bar, the frame takes the page. The user's
// split stays, and a wide window draws it again.
TEST_F(MainPageTest, TheCorrectionFrameGetsTheRoomItsPageNeeds)
{
    PrimaryCorrectionPage::registerFrame();
    registered << QStringLiteral("primary-correction");
    start(700, 900);
    RadixHoroscopePtr chart = openChart(QStringLiteral("A"));
    // Two life events fill the events tab, so its columns have real text to make room for. The
    // names are stored as UTF-8 bytes, which is why they go through fromUtf8.
    for (const auto& [name, when] : {std::pair{"Házasságkötés", ChartDateTime(2005, 6, 18, 15)},
                                     std::pair{"Költözés külföldre", ChartDateTime(2012, 11, 2, 9)}}) {
        LifeEvent::Options o;
        o.name = QString::fromUtf8(name);
        chart->lifeEvents << std::make_shared<LifeEvent>(when, chart->location, o);
    }
    settle();
    screen->mainController()->showFrame(QStringLiteral("primary-correction"), QStringLiteral("Primer pontosítás"));
    settle();
    MainPage* p = page();
    auto* frame = qobject_cast<PrimaryCorrectionPage*>(p->frameController()->frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->eventsTab(), nullptr);
    // Checks the same three needs at each window width: the page's own width, its tab bar and its
    // events tab. The search tab is selected before it is read, and tab 0 is put back so that
    // every call starts from the events.
    const auto showsWhole = [&] {
        EXPECT_GE(frame->width(), frame->neededWidth());
        EXPECT_GE(frame->tabBar()->width(), frame->tabBar()->sizeHint().width()) << "the tabs do not scroll";
        EXPECT_EQ(frame->eventsTab()->horizontalScrollBar()->maximum(), 0) << "no event column is cut";
        frame->setCurrentTab(3);
        settle();
        ASSERT_NE(frame->searchTab(), nullptr);
        EXPECT_EQ(frame->searchTab()->scrollArea()->horizontalScrollBar()->maximum(), 0) << "the search shows whole";
        frame->setCurrentTab(0);
        settle();
    };
    // What the wheel is really given, taken from the drawn width of the frame's side. The ratio
    // can't tell this, since the page may draw a split other than the one that is set.
    const auto wheelSide = [&] { return p->splitController()->maxWidth() - p->splitView()->drawnWidth2(); };
    showsWhole();
    EXPECT_EQ(wheelSide(), 0) << "no room for the wheel's tab bar beside it: the frame takes the page";
    // The drawn split and the stored one part here: the wheel gets no room at all, yet the ratio
    // still says 0.6. Writing the drawn value back would lose the user's split when the window
    // grows.
    EXPECT_EQ(p->splitController()->ratio(), 0.6);

    root->resize(900, 900);
    settle();
    showsWhole();
    EXPECT_GE(wheelSide(), MainTabBar::kMinWidth) << "the wheel beside it again";

    root->resize(1600, 900);
    settle();
    // With room for both, the stored 0.6 is drawn again and the frame has the other 0.4: of 1500
    // usable pixels, 600.
    EXPECT_NEAR(p->splitView()->drawnWidth2(), 0.4 * p->splitController()->maxWidth(), 1) << "wide, the split as set";
    HoroscopeManager::reset();
}

TEST_F(MainPageTest, AtSixHundredPixelsANewFrameFillsThePageAndRestoreGoesBack)
{
    registerFrame(QStringLiteral("transits"));
    start(600, 700);
    openChart(QStringLiteral("A"));
    settle();
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    MainPage* p = page();
    ASSERT_NE(p->frameContainer(), nullptr);
    EXPECT_EQ(p->splitController()->ratio(), 0.0);
    EXPECT_TRUE(p->isFrameMaximized());
    EXPECT_EQ(p->frameContainer()->maximizeButton()->toolTip(), QStringLiteral("Visszaállítás"));
    // A saved ratio of 0.0 stands for nothing saved. The frame filled the page from its opening,
    // so there was no earlier split to keep, and restoring falls back to 0.5.
    EXPECT_EQ(p->savedRatio(), 0.0);
    QTest::mouseClick(p->frameContainer()->maximizeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p->splitController()->ratio(), 0.5) << "nothing saved: half and half";
    EXPECT_FALSE(p->isFrameMaximized());
}

TEST_F(MainPageTest, MaximiseAndRestoreKeepTheUsersRatioAndTheDividerClearsTheState)
{
    registerFrame(QStringLiteral("transits"));
    start(601, 700);
    openChart(QStringLiteral("A"));
    settle();
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    settle();
    MainPage* p = page();
    ASSERT_NE(p->frameContainer(), nullptr);
    EXPECT_EQ(p->splitController()->ratio(), 0.6) << "601 wide keeps the split";
    // Differs both from the 0.6 a frame opens with and from the 0.5 used when nothing is saved, so
    // getting 0.45 back can only mean that it was remembered.
    p->splitController()->setRatio(0.45);
    QToolButton* toggle = p->frameContainer()->maximizeButton();
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(p->splitController()->ratio(), 0.0);
    EXPECT_TRUE(p->isFrameMaximized());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Visszaállítás"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(p->splitController()->ratio(), 0.45);
    EXPECT_FALSE(p->isFrameMaximized());

    // The divider dragged fully left maximises; dragged away again, it clears.
    p->splitView()->dragStart();
    // Far more than a window 601 pixels wide can hold, so the divider must stop at the left edge.
    // Reaching it by dragging counts as maximised just as the button does.
    p->splitView()->dragUpdate(-2000);
    p->splitView()->dragEnd();
    EXPECT_TRUE(p->isFrameMaximized());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Visszaállítás"));
    p->splitView()->dragStart();
    // A hundred pixels back from the edge is enough to leave the maximised state, without the
    // button being pressed.
    p->splitView()->dragUpdate(100);
    p->splitView()->dragEnd();
    EXPECT_FALSE(p->isFrameMaximized());
}

// A panel taken off by a close or a switch is the next frame's, in the state a new panel for
// that frame would have: its id, no other page, its own toolbar, not maximised.
TEST_F(MainPageTest, TheNextFrameReusesThePanelAsANewOneWouldBe)
{
    // A page with one toolbar button for each tip, so the tips read from the panel tell which page
    // its toolbar belongs to.
    struct Page : FrameWidget {
        // In the initialiser the name outside the brackets is the member and the one inside is the
        // parameter, so the parameter is moved into the member.
        explicit Page(QStringList tips) : tips(std::move(tips)) {}
        QList<FrameToolbarItem> buildToolbar() override
        {
            QList<FrameToolbarItem> items;
            for (const QString& tip : tips)
                items << FrameToolbarItem::button(QIcon(), tip, [] {});
            return items;
        }
        QStringList tips;
    };
    for (const auto& [id, tips] : {std::pair{QStringLiteral("transits"), QStringList{"t1", "t2"}},
                                   std::pair{QStringLiteral("revolutions"), QStringList{"r1"}}}) {
        // The tips are captured by value, because the pair they come from ends with its round of
        // the loop while the factory is called later. Page takes no parent in its constructor, so
        // the factory sets it.
        FrameController::registerPage(id, [tips](const FramePageContext& c) {
            auto* page = new Page(tips);
            page->setParent(c.parent);
            return page;
        });
        registered << id;
    }
    start(1200, 800);
    openChart(QStringLiteral("A"));
    settle();
    MainPage* p = page();
    struct Seen {
        QString title;
        QString maximizeTip;
        QStringList toolbar;
        // Counting the header's builds makes the comparison cover work as well as looks: a reused
        // panel must report the same number as a new one.
        int headerBuilds;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [&] {
        FrameContainer* panel = p->frameContainer();
        QStringList toolbar;
        // Hidden buttons are skipped, so the list is what a user would see in the header.
        for (QToolButton* b : panel->toolbarArea()->findChildren<QToolButton*>())
            if (b->isVisible())
                toolbar << b->toolTip();
        return Seen{panel->titleLabel()->text(), panel->maximizeButton()->toolTip(), toolbar, panel->headerBuilds()};
    };
    auto open = [&](const QString& id) {
        screen->mainController()->showFrame(id, id);
        settle();
        // Pages dropped with deleteLater are destroyed here, without waiting for a later turn of
        // the loop; otherwise the count of pages in the panel's body could include the one just
        // replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(p->frameContainer()->frameId(), id);
        EXPECT_TRUE(p->frameContainer()->isAncestorOf(p->frameController()->frame()));
        EXPECT_EQ(p->frameContainer()->body()->findChildren<FrameWidget*>(Qt::FindDirectChildrenOnly).size(), 1)
            << "the last page has left the panel";
    };

    open(QStringLiteral("revolutions"));
    // Taken from a panel that no other frame has used, as the measure for the reused one at the
    // end.
    const Seen fresh = seen();
    EXPECT_EQ(fresh.toolbar, QStringList{"r1"});
    // Leaves the panel maximised on purpose: the next frames take it over, and neither the restore
    // tooltip nor the other frame's toolbar may come along.
    QTest::mouseClick(p->frameContainer()->maximizeButton(), Qt::LeftButton);
    settle();
    open(QStringLiteral("transits"));
    EXPECT_EQ(seen().toolbar, (QStringList{"t1", "t2"}));
    // If the panel were destroyed on closing, this would turn null and the comparison below would
    // fail cleanly instead of reading a dead pointer.
    QPointer<FrameContainer> closed = p->frameContainer();
    QTest::mouseClick(closed->closeButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(p->frameContainer(), nullptr);

    open(QStringLiteral("revolutions"));
    EXPECT_EQ(p->frameContainer(), closed.data()) << "the closed panel is reused";
    EXPECT_EQ(p->findChildren<FrameContainer*>().size(), 1) << "one spare at most, and it is in use";
    EXPECT_EQ(seen(), fresh);
}

TEST_F(MainPageTest, ASwitchToAPairClosesTheFrameAndForgetsItsId)
{
    registerFrame(QStringLiteral("primary-directions"));
    start(1200, 800);
    const RadixHoroscopePtr a = openChart(QStringLiteral("A"));
    const RadixHoroscopePtr b = openChart(QStringLiteral("B"), 2);
    settle();
    screen->mainController()->showFrame(QStringLiteral("primary-directions"), QStringLiteral("Primer direkciók"));
    settle();
    MainPage* p = page();
    ASSERT_NE(p->frameContainer(), nullptr);
    ASSERT_EQ(p->wheelPage()->frameId(), QStringLiteral("primary-directions"));
    // Made after the frame has opened, so the empty list checked below speaks of the switch to the
    // pair alone.
    BusLog bus;

    HoroscopeManager::add(std::make_shared<SynastryHoroscope>(*a, *b));
    settle();
    EXPECT_EQ(p->frameController()->frame(), nullptr);
    EXPECT_EQ(p->frameContainer(), nullptr);
    EXPECT_EQ(p->currentFrameId(), std::nullopt);
    EXPECT_EQ(p->wheelPage()->frameId(), std::nullopt) << "no ribbon stays without its frame";
    EXPECT_FALSE(p->wheelPage()->showRibbon());
    // This closing is silent, unlike the close button. Code that follows frames only through the
    // bus does not hear of it, so the page has to clear the id on the wheel page itself, as the
    // checks above ask.
    EXPECT_TRUE(bus.names.isEmpty()) << "no frame event on this path";

    // A switch back to a radix chart opens nothing again; a new request works as from none.
    HoroscopeManager::switchTo(a);
    settle();
    EXPECT_EQ(p->frameContainer(), nullptr);
    screen->mainController()->showFrame(QStringLiteral("primary-directions"), QStringLiteral("Primer direkciók"));
    settle();
    ASSERT_EQ(bus.names, (QStringList{"frame.closed", "frame.opened"}));
    // A remembered id would show up here, because frame.closed reports the frame before; null
    // proves that the page dropped primary-directions when the pair came.
    EXPECT_TRUE(bus.payloads[0]["id"].is_null()) << "the page starts again from no frame";
}

// The frames that keep their own kind of wheel around a newly opened chart close for a pair as
// the others do, and leave the pair's wheel, its title and its charts, to the pair.
TEST_F(MainPageTest, APairOpenedOverAFrameWithItsOwnWheelShowsThePairsWheel)
{
    RoyalTransitPage::registerFrame();
    SolarIngressPage::registerFrame();
    TertiaryDirectionsPage::registerFrame();
    GlahnDirectionsPage::registerFrame();
    const std::pair<const char*, AstrogramType> cases[] = {
        {"royal-transit", AstrogramType::royalTransit},
        {"solar-ingress", AstrogramType::solarIngress},
        {"tertiary-directions", AstrogramType::tertiary},
        {"glahn-directions", AstrogramType::glahn},
    };
    for (const auto& c : cases)
        registered << QString::fromLatin1(c.first);
    start();
    AstrogramController& wheel = AstrogramController::instance();
    for (const auto& [id, type] : cases) {
        SCOPED_TRACE(id);
        // Each round begins with no charts, so the pair of the round before can't be the one whose
        // wheel is read.
        HoroscopeManager::reset();
        const RadixHoroscopePtr a = openChart(QStringLiteral("A"));
        const RadixHoroscopePtr b = openChart(QStringLiteral("B"), 2);
        settle();
        page()->showFrame(QString::fromLatin1(id), QString::fromLatin1(id));
        // The frame's own wheel must be up before the pair is added, or there would be nothing for
        // the pair to take over.
        ASSERT_TRUE(waitFor([&] { return wheel.type() == type; }));

        auto pair = std::make_shared<SynastryHoroscope>(*a, *b);
        HoroscopeManager::add(pair);
        settle();
        EXPECT_EQ(page()->frameController()->frame(), nullptr);
        EXPECT_EQ(wheel.type(), AstrogramType::synastry);
        EXPECT_EQ(wheel.title(), Texts::pick(QStringLiteral("Összevetés"), QStringLiteral("Synastry")));
        ASSERT_TRUE(wheel.result() && pair->inner->result);
        // The type and title alone could sit over the wrong chart, so the inner wheel is matched
        // to the pair's first chart by its day as well.
        EXPECT_DOUBLE_EQ(wheel.result()->julianDay, pair->inner->result->julianDay);
    }
}

// A pair left showing its second chart first, or both side by side, still steers the result the
// tables describe; a radix chart switched to afterwards must be described by its own figures.
TEST_F(MainPageTest, TablesDescribeTheRadixChartSwitchedToFromAPairShownOtherThanFirstChartFirst)
{
    start(1200, 800);
    const RadixHoroscopePtr a = openChart(QStringLiteral("A"));
    // B gets another date and another town, so both the Sun's position and the place text tell
    // which chart is being described.
    RadixHoroscope::Options elsewhere;
    elsewhere.name = QStringLiteral("B");
    elsewhere.location = GeoLocation(QStringLiteral("Debrecen"), GeoPosition(21.63, 47.53), QStringLiteral("HU"),
                                     QStringLiteral("Europe/Budapest"));
    const auto b = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 20, 12, 0), elsewhere);
    HoroscopeManager::open(b);
    settle();
    page()->tableMenu()->actions().at(3)->trigger();
    settle();
    // Words the first planet's longitude as the positions table does, its degrees in the sign
    // followed by the angle text, so the two can be compared as strings.
    const auto sunText = [](const RadixHoroscopePtr& chart) {
        const double sun = chart->result->planets.first()->longitude;
        return NumExtension::toZodiac(sun).value() + QLatin1Char(' ') + NumExtension::toZodiacAngle(sun).toString();
    };
    // If the two Suns read alike, the table could describe the wrong chart and still pass.
    ASSERT_NE(sunText(a), sunText(b));
    for (const int toggle : {1, 2}) {
        SCOPED_TRACE(toggle);
        auto pair = std::make_shared<SynastryHoroscope>(*a, *b);
        HoroscopeManager::add(pair);
        settle();
        SynastrySwitcher* switcher = page()->wheelPage()->synastrySwitcher();
        ASSERT_NE(switcher, nullptr);
        // Buttons 1 and 2 are the two ways of showing a pair other than its first chart first. The
        // switcher is left there when the radix chart is chosen, which is the state under test.
        QTest::mouseClick(switcher->button(toggle), Qt::LeftButton);
        settle();

        HoroscopeManager::switchTo(a);
        settle();
        const PositionsTable* table = page()->findChild<PositionsTable*>();
        ASSERT_NE(table, nullptr);
        // The cell at row 2, column 1 is the Sun's position. It must be A's own, whatever chart
        // the pair showed last.
        EXPECT_EQ(table->planetsGrid()->text(2, 1).toStdString(), sunText(a).toStdString());
        const HoroscopeLocation* place = root->findChild<HoroscopeLocation*>();
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(place->placeText().startsWith(QStringLiteral("Budapest"))) << place->placeText().toStdString();
        // The pair is closed before the next round, so each button is tried on a new pair over the
        // same two charts.
        HoroscopeManager::close(pair, true);
        settle();
    }
}

TEST_F(MainPageTest, TheYearEventReachesTheWheelPage)
{
    start();
    openChart(QStringLiteral("A"));
    settle();
    EXPECT_EQ(page()->year(), QDate::currentDate().year());
    // The event carries the year as a plain int. The page takes it over and hands it on to its
    // wheel page, so both are checked.
    Events::trigger(QStringLiteral("year.changed"), 2031);
    settle();
    EXPECT_EQ(page()->year(), 2031);
    EXPECT_EQ(page()->wheelPage()->year(), 2031);
}

// The frame's settings button opens the directions settings; closing them computes the year
// again with the bodies left and shows that in the table.
TEST_F(MainPageTest, ClosingThePrimaryDirectionsSettingsRedrawsTheTable)
{
    PrimaryDirectionsPage::registerFrame();
    registered << QStringLiteral("primary-directions");
    DirectionsSettingsPage::registerPages();
    start(1200, 800);
    const RadixHoroscopePtr chart = openChart(QStringLiteral("A"));
    settle();
    screen->mainController()->showFrame(QStringLiteral("primary-directions"), QStringLiteral("Primer direkciók"));
    settle();
    auto* frame = root->findChild<PrimaryDirectionsPage*>();
    ASSERT_NE(frame, nullptr);
    // A fixed year, so the rows do not depend on the day the test runs.
    frame->setYear(2010);
    // What the table shows, and what a year map would show: each row's date and its four lists.
    auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < frame->table()->rowCount(); ++row) {
            QStringList cells{frame->table()->cellText(row, 0)};
            for (int column = 2; column < 6; ++column)
                cells << frame->table()->directionItems(row, column);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    // Computes the year afresh on each call, by the calc code and not the frame, so the same
    // lambda gives the old rows before the settings change and the new ones after it.
    auto expected = [&] {
        const PrimaryYearMap map =
            Directions::allPrimaryForYear(frame->year(), chart->location.position, chart->location.position,
                                          chart->result->planets, 'P', chart->result->julianDay);
        QStringList rows;
        for (const PrimaryYearEntry& e : map.entries()) {
            QStringList cells{DateTimeExtension::YYMMDD(e.date)};
            // The order must be that of the table's columns 2 to 5: direct to ASC, direct to MC,
            // converse to ASC, converse to MC. A row only matches when all four line up.
            for (const auto* list : {&e.direction.directions.directASC, &e.direction.directions.directMC,
                                     &e.direction.directions.converseASC, &e.direction.directions.converseMC}) {
                QStringList items;
                for (const PrimaryDirectionListItem& item : *list)
                    items << item.toString();
                cells << items.join(' ');
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList before = shown();
    ASSERT_EQ(before, expected());
    // Two empty lists would also be equal, so there must be rows for the comparison to mean
    // anything.
    ASSERT_FALSE(before.isEmpty());

    QToolButton* settings = nullptr;
    // The button is found by its Hungarian tooltip, so this relies on the test running in that
    // language. Hidden buttons are passed over.
    for (QToolButton* b : page()->frameContainer()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Beállítások") && b->isVisible())
            settings = b;
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    Navigator* nav = root->navigator();
    DirectionsSettingsPage* dialog = nullptr;
    // The cast gives null while the top dialog holds anything else, so the wait ends only when
    // this settings page is there, and `dialog` is then set.
    ASSERT_TRUE(waitFor([&] {
        return nav->topDialog() && (dialog = qobject_cast<DirectionsSettingsPage*>(nav->topDialog()->content()));
    }));
    // Only the Sun stays.
    for (Planet p : Planet::values())
        if (auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("planet_") + p.value()))
            if (box->isChecked() != (p == Planet::SUN))
                box->click();
    EXPECT_EQ(shown(), before) << "nothing changes while the settings are open";
    QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
    // The settings count as left only when the navigator is back at depth 0; the table is read
    // after that.
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
    settle();

    const QStringList after = expected();
    // If dropping the bodies left the rows as they were, a table that was never redrawn would pass
    // the last check.
    ASSERT_NE(after, before) << "the change must show in the table";
    EXPECT_EQ(frame->result().size(), after.size());
    EXPECT_EQ(shown(), after);
}

TEST_F(MainPageTest, MiddleClickingAModifiedCardAsksBeforeClosing)
{
    start(1200, 800);
    openChart(QStringLiteral("A"));
    const RadixHoroscopePtr b = openChart(QStringLiteral("B"), 2, true);
    settle();
    ASSERT_NE(page()->strip(), nullptr);
    QWidget* card = page()->strip()->cardOf(b);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::MiddleButton, {}, QPoint(40, 100));
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(root.get())) != nullptr; }));
    EXPECT_NE(qobject_cast<UnsavedHoroscopeDialog*>(dialog->content()), nullptr);
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 2) << "nothing closed before the answer";
    // Ends the dialog without an answer, so that none is left open when the test is over.
    dialog->closeWith();
    settle();
}

TEST_F(MainPageTest, OpeningAFrameRepaintsNothingInTheWindowsHeader)
{
    // The header's icons set again on every rebuild drew the caption, the menu and the frame
    // menu afresh at each frame's opening.
    struct PaintCount : QObject {
        QWidget* header = nullptr;
        int inHeader = 0;
        int all = 0;
        // Installed on the application, so it sees the events of every object. `header` must be
        // set before that, since it is used without a check for null.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Paint events can also reach objects that are not widgets, and the static cast below
            // is valid only for widgets.
            if (e->type() == QEvent::Paint && o->isWidgetType()) {
                ++all;
                auto* w = static_cast<QWidget*>(o);
                // isAncestorOf() does not count the widget itself, so the header is compared
                // separately.
                if (w == header || header->isAncestorOf(w))
                    ++inHeader;
            }
            // False lets each event go on to its receiver; the filter counts and never holds back
            // a painting.
            return false;
        }
    } paints;
    // An UpdateRequest makes the top window paint whatever is marked for repainting now, instead
    // of when the platform next asks.
    auto paintPending = [&] {
        settle();
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(root.get(), &request);
    };
    registerFrame(QStringLiteral("transits"));
    start(1600, 1000);
    openChart(QStringLiteral("A"));
    // Everything still waiting from the window's start and the chart's opening is painted before
    // the filter goes in, so it is not put down to the frame.
    paintPending();
    paints.header = screen->caption()->parentWidget();
    qApp->installEventFilter(&paints);
    screen->mainController()->showFrame(QStringLiteral("transits"), QStringLiteral("Tranzit"));
    ASSERT_TRUE(waitFor([&] { return page()->frameContainer() != nullptr; }));
    paintPending();
    // A second pass catches repaints that were asked for only while the first one ran.
    paintPending();
    qApp->removeEventFilter(&paints);
    EXPECT_GT(paints.all, 0) << "the opened frame was drawn";
    EXPECT_EQ(paints.inHeader, 0);
}

} // namespace
