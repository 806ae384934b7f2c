// The direction and correction frames on real charts: aspect patterns and the wheel's
// highlight, the mundane correction's tabs and tables, the primary-directions year table,
// the tertiary date boxes and the Glahn quarters.
#include "ui_support.h"
#include "chart_places.h"

#include "support/chart_database.h"

#include "calc/aspect_patterns.h"
#include "calc/glahn_directions.h"
#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/rectification/aspect_patterns_page.h"
#include "ui/rectification/glahn_directions_page.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "wheel/layers/glahn_cusps_layer.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/rectification/mundane_correction_page.h"
#include "ui/rectification/primary_directions_grid.h"
#include "ui/widgets/style/app_style.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/rectification/tertiary_directions_page.h"
#include "wheel/astrogram_tertiary_painter.h"
#include "wheel/layers/planets_layer.h"
#include "ui/frames/frame_support.h"
#include "ui/views/tables/table_support.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"
#include "wheel/themes.h"

#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include <atomic>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Drives the correction and direction frames as live widgets and compares what they show with
// direct calls to the calculation engine. A test opens a chart here, which makes it the manager's
// current one, then has the fixture host a page, sends it clicks, keys or events, and reads back
// tables, labels and the wheel's state. Chart, wheel settings and event bus are shared by the
// whole process, so the fixture resets them around a test and a log counts from the moment it is
// built. Pages may fill in later, so checks often come after settle() or waitFor().
RadixHoroscopePtr openChartAt(const QString& name, const ChartDateTime& when = ChartDateTime(1984, 3, 14, 9, 30, 0),
                              int houseSystem = 80)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = kBudapest;
    o.houseSystem = houseSystem;
    auto chart = std::make_shared<RadixHoroscope>(when, o);
    HoroscopeManager::open(chart);
    settle();
    return chart;
}

// Collects the bus events by name.
struct EventLog {
    QList<Event> events;
    // The callback holds this, so a log has to stay where it was constructed. Being declared after
    // events, the subscription is destroyed before the list it appends to.
    ScopedSubscription sub = Events::on([this](const Event& e) { events << e; });
    // Keeps the order of arrival, so a test can compare the whole sequence of announced years. The
    // payload is dereferenced unchecked: a year.changed event has to carry an int.
    QList<int> years() const
    {
        QList<int> out;
        for (const Event& e : events)
            if (e.name == QStringLiteral("year.changed"))
                out << *e.as<int>();
        return out;
    }
    // Matches the whole event name and counts from the log's construction on, so a log built after
    // the page leaves out the events of opening it.
    int count(const QString& name) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; }));
    }
};

// Fixture shared by the tests here. It holds one host window at a time and puts the process-wide
// state back to a known start: Hungarian texts, a fresh chart database, no open charts and a radix
// wheel.
class DirectionFrames : public ::testing::Test {
protected:
    // The language is set before a page exists, because the expected headings are written in
    // Hungarian. The wheel controller is a singleton, so a type or planet filter left by an
    // earlier test, as the tertiary ones leave, would carry over without the last two lines.
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        AstrogramController::instance().setType(AstrogramType::radix);
        AstrogramController::instance().settings()->allowedPlanets.reset();
    }
    // The window goes first and takes its page with it, so the page is destroyed while its chart
    // is still open. The charts are dropped after the events this causes have had their turn.
    void TearDown() override
    {
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    // Puts a page into a new host window and returns the same pointer, now owned by the window
    // through Qt's parent link. A second call replaces the window and so destroys a page still
    // living in the previous one; pointers to that page must not be used afterwards. A test may
    // also delete the page itself, since a deleted child leaves its parent.
    template <class W>
    W* hosted(W* w, int width = 600)
    {
        host = hostWindow(width + 100, 800);
        w->setParent(host.get());
        w->setGeometry(0, 0, width, 800);
        // A frame page's show() is the host's hook; the widget is made visible here.
        w->setVisible(true);
        settle();
        return w;
    }
    // Owns the window and, through it, the hosted page. It is empty until hosted() is called.
    std::unique_ptr<QWidget> host;
};

// Gives a point in the viewport's coordinates, so clicks have to be sent to table->viewport() and
// not to the table, whose origin lies above the header. A row starting at y = 30 with a height of
// 40 gives y = 50. The row position counts scrolling, so the row must be in view to be hit.
QPoint rowCentre(QTableWidget* table, int row)
{
    return QPoint(table->viewport()->width() / 2, table->rowViewportPosition(row) + table->rowHeight(row) / 2);
}

} // namespace

// Takes the engine's pattern list as the expected table, then follows one selection through its
// life: set, moved, cleared by a second click, cleared by a click outside, and cleared by closing
// the page.
TEST_F(DirectionFrames, AspectPatternsListTheEnginesPatternsAndHighlightThemOnTheWheel)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    // The same engine call on the same chart gives the expected rows, so row n of the table can be
    // compared with entry n of this list.
    const QList<AspectPattern> expected = getAspectPatterns(chart->result->aspects, chart->result->planets);
    ASSERT_GE(expected.size(), 2) << "the fixture chart must hold two patterns";
    auto* page = hosted(new AspectPatternsPage());
    QTableWidget* table = page->table();
    ASSERT_EQ(table->rowCount(), expected.size());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("NÉV"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("BOLYGÓK"));
    for (int row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), AspectPatternsPage::patternName(expected[row].name));
        // The glyphs are joined in the pattern's own planet order, so the comparison also fails
        // when the right planets stand in another order.
        QString glyphs;
        for (const Planet p : expected[row].planets)
            glyphs += p.value();
        EXPECT_EQ(qobject_cast<GlyphLine*>(table->cellWidget(row, 1))->plainText(), glyphs);
    }

    AstrogramController& wheel = AstrogramController::instance();
    // Built after the page is hosted, so the events of opening the chart and the frame do not
    // enter the count below.
    EventLog log;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    EXPECT_EQ(page->selectedIndex(), 0);
    ASSERT_TRUE(wheel.settings()->highlightedPlanets);
    EXPECT_EQ(*wheel.settings()->highlightedPlanets, expected[0].planets);
    // While a pattern is lit the wheel refuses highlighting of its own; the flag has to come back
    // once the pattern is released, which is checked after the clearing click.
    EXPECT_FALSE(wheel.canHighlight());
    // Another row moves the highlight in one step.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 1));
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_EQ(*wheel.settings()->highlightedPlanets, expected[1].planets);
    // The same row again clears it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 1));
    EXPECT_EQ(page->selectedIndex(), -1);
    EXPECT_FALSE(wheel.settings()->highlightedPlanets);
    EXPECT_TRUE(wheel.canHighlight());
    settle();
    // One event for each of the three clicks: row 0 lit, row 1 lit, row 1 cleared. Moving the
    // highlight must not announce a clearing in between, which would make it four.
    EXPECT_EQ(log.count(QStringLiteral("astrogram.changed")), 3);

    // Tapping beside the table clears too; closing the frame leaves no highlight.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    // The point (2, 2) in the page's own coordinates lies at its corner, beside the table, so the
    // click reaches the page itself.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(page->selectedIndex(), -1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    ASSERT_TRUE(wheel.settings()->highlightedPlanets);
    // No settle() stands between the deletion and the checks, so the page's destructor has to
    // release the highlight itself, not by a queued event.
    delete page;
    EXPECT_FALSE(wheel.settings()->highlightedPlanets);
    EXPECT_TRUE(wheel.canHighlight());

    // Closed with nothing lit, the wheel is not told anything; a planet chosen on it still goes.
    page = hosted(new AspectPatternsPage());
    EventLog closing;
    delete page;
    settle();
    EXPECT_EQ(closing.count(QStringLiteral("astrogram.changed")), 0);
    page = hosted(new AspectPatternsPage());
    // Written straight into the settings, which leaves the page without a selected pattern of its
    // own. Closing must still notice that there is something on the wheel to clear.
    wheel.settings()->selectedPlanet = Planet(Planet::SUN);
    delete page;
    EXPECT_FALSE(wheel.settings()->selectedPlanet);
    settle();
    // The log spans both closings, so the 1 is made of 0 from the first, with nothing lit, and 1
    // from the second, with the Sun selected.
    EXPECT_EQ(closing.count(QStringLiteral("astrogram.changed")), 1);
}

// The selected pattern's name is painted white like its glyphs, in the light theme's style too.
TEST_F(DirectionFrames, TheSelectedPatternsNameIsWhite)
{
    // The style goes on before the page is built. It belongs to the application and not to the
    // fixture, which is why the test empties the style sheet again at its end.
    AppStyle::apply(LightTheme().themeData);
    openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new AspectPatternsPage());
    QTableWidget* table = page->table();
    ASSERT_GE(table->rowCount(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    settle();
    // visualItemRect() answers in viewport coordinates, so the picture has to be grabbed from the
    // viewport for the rectangle to cover the name cell.
    const QRect name = table->visualItemRect(table->item(0, 0));
    const QImage image = table->viewport()->grab(name).toImage();
    int white = 0;
    // Each comparison adds 0 or 1, so the sum is the number of nearly white pixels, those with a
    // grey value from 246 to 255. Edges of letters are blended with the background and mostly fall
    // below that.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += qGray(image.pixel(x, y)) > 245;
    // Asks for more than a few stray pixels but not for an exact number, which would depend on the
    // font and its smoothing.
    EXPECT_GT(white, 10);
    qApp->setStyleSheet(QString());
}

// Pattern names are looked up by the engine's key in the language set at the time of the call. The
// second half opens another chart under a selected pattern, whose row number would mean nothing in
// the new list.
TEST_F(DirectionFrames, AspectPatternNamesAndAChartSwitchClearTheSelection)
{
    EXPECT_EQ(AspectPatternsPage::patternName(QStringLiteral("oldottoppozicio")), QStringLiteral("Nevelő oppozíció"));
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(AspectPatternsPage::patternName(QStringLiteral("oldottoppozicio")), QStringLiteral("Teaching opposition"));
    EXPECT_EQ(AspectPatternsPage::patternName(QStringLiteral("keresztkvadrat")), QStringLiteral("Grand cross"));
    useLanguage(QStringLiteral("hu"));

    openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new AspectPatternsPage());
    QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, rowCentre(page->table(), 0));
    ASSERT_EQ(page->selectedIndex(), 0);
    // Opening a second chart makes it the current one while the page still shows the first with
    // row 0 selected.
    const auto other = openChartAt(QStringLiteral("Béla"), ChartDateTime(1990, 7, 1, 22, 15, 0));
    ASSERT_TRUE(waitFor([&] { return page->selectedIndex() == -1; }));
    // The selection being gone is not enough: the page must hold the patterns of the new chart,
    // and the wheel must have let go of the old chart's planets.
    EXPECT_EQ(page->result(), getAspectPatterns(other->result->aspects, other->result->planets));
    EXPECT_FALSE(AstrogramController::instance().settings()->highlightedPlanets);
}

TEST_F(DirectionFrames, AspectPatternNamesFollowALanguageSwitchAndAChartChangeRebuildsOnce)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    const QList<AspectPattern> expected = getAspectPatterns(chart->result->aspects, chart->result->planets);
    ASSERT_FALSE(expected.isEmpty());
    auto* page = hosted(new AspectPatternsPage());
    QTableWidget* table = page->table();
    // Kept as a copy of the text, to show later that switching to English and back restores
    // exactly the same name.
    const QString hungarian = table->item(0, 0)->text();
    useLanguage(QStringLiteral("en"));
    // The page is told of the new language by hand. sendEvent() delivers before it returns, so an
    // event on the stack is enough, the same one can be sent twice, and the texts can be checked
    // on the next line.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page, &change);
    EXPECT_EQ(table->item(0, 0)->text(), AspectPatternsPage::patternName(expected[0].name));
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("NAME"));
    // A stellium is left out of the inequality, since its name may read the same in both
    // languages; the check against patternName() above still covers it.
    if (expected[0].name != QStringLiteral("stellium")) {
        EXPECT_NE(table->item(0, 0)->text(), hungarian);
    }
    useLanguage(QStringLiteral("hu"));
    QCoreApplication::sendEvent(page, &change);
    EXPECT_EQ(table->item(0, 0)->text(), hungarian);

    // Only the growth from here on matters, since opening the page has already cost builds of its
    // own. Several events from one recalculation have to end in a single rebuild.
    const int builds = page->builds();
    HoroscopeManager::reCalculate();
    settle();
    EXPECT_EQ(page->builds(), builds + 1) << "one chart change, one build";
}

// Walks the twelve house tabs and the axes tab against the correction stored in the chart's
// result, then checks the limits of the stepping buttons and a change of chart.
TEST_F(DirectionFrames, MundaneCorrectionShowsTheChartsResultInThirteenTabs)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    // A reference into the chart's result, not a copy: chart has to be kept until the last use of
    // expected.
    const MundaneCorrectionResult& expected = chart->result->mundaneCorrection;
    auto* page = hosted(new MundaneCorrectionPage());
    QTabBar* tabs = page->tabBar();
    ASSERT_EQ(tabs->count(), 13);
    // The four angular houses 1, 4, 7 and 10 are labelled with Roman numerals, the others with
    // Arabic ones, and the axes come last at index 12.
    const QStringList labels{"I", "2", "3", "IV", "5", "6", "VII", "8", "9", "X", "11", "12", "TENGELYEK"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(tabs->tabText(i), labels[i]);
    // What the arrows and the tabs show is built as they show it.
    auto* stack = page->findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->currentWidget()->findChild<QLabel*>(QStringLiteral("mundaneBanner")));
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    ASSERT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(stack->currentWidget()->findChild<QLabel*>(QStringLiteral("mundaneBanner")));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(12).center());
    ASSERT_EQ(stack->currentIndex(), 12);
    EXPECT_EQ(stack->currentWidget()->findChildren<QLabel*>(QStringLiteral("axisHeader")).size(), 4);
    // Back to the first tab, so that the stepping checks further down start from the lower end.
    page->setCurrentTab(0);
    // The warning colour of a tab label, the same value as #ff5252 in the banner's style sheet.
    const QColor red(0xFF, 0x52, 0x52);
    int house = 0;
    // The keys are variants: the houses are stored under an int, and entries under another kind of
    // key are passed over here.
    for (const auto& [key, summary] : expected.houses) {
        if (const int* h = std::get_if<int>(&key)) {
            house = *h;
            // Houses count from 1 and tabs from 0, so house 4 is tab 3, labelled IV. The equality
            // works both ways: a house that does not match has to be red, and one that matches
            // must not be.
            EXPECT_EQ(tabs->tabTextColor(house - 1) == red, !summary->isMatching) << house;
            // The banner and the co-ruler column follow the summary.
            QWidget* content = page->tabContent(house - 1);
            auto* banner = content->findChild<QLabel*>(QStringLiteral("mundaneBanner"));
            ASSERT_TRUE(banner);
            EXPECT_EQ(banner->text(), summary->isMatching ? QStringLiteral("EGYEZNEK AZ ANALÓGIÁK")
                                                          : QStringLiteral("NEM EGYEZNEK AZ ANALÓGIÁK"));
            EXPECT_TRUE(banner->styleSheet().contains(summary->isMatching ? "#009688" : "#ff5252")) << banner->styleSheet().toStdString();
            // Two tables with the same object name, told apart by their order. The second is the
            // one whose first row carries the horizon house's sign.
            const QList<tables::PaintedGrid*> tables = content->findChildren<tables::PaintedGrid*>(QStringLiteral("mundaneTable"));
            ASSERT_EQ(tables.size(), 2);
            const Zodiac sign = summary->horizon.zodiac;
            // These three signs have a co-ruler and so need a third column; a house in another
            // sign, such as Leo, has two.
            const bool coRuler = sign == Zodiac::SCORPIO || sign == Zodiac::AQUARIUS || sign == Zodiac::PISCES;
            EXPECT_EQ(tables[1]->columnCount(), coRuler ? 3 : 2) << house;
            // The horizon house's sign, green and semi-bold where the mundane house shares it.
            const tables::Cell& zodiac = tables[1]->cell(0, 1);
            // Stops the test when the cell holds something else, so that the colour below is read
            // from the sign's own text run.
            ASSERT_EQ(zodiac.plainText(), sign.value()) << house;
            const bool shared = summary->mundane.analogies.contains(Analogy(sign));
            EXPECT_EQ(zodiac.lines[0][0].color == QColor(0x4C, 0xAF, 0x50), shared) << house;
        }
    }
    // house keeps the last integer key visited. Were the map empty or without house keys, it would
    // still be 0 and the checks in the loop would have proved nothing.
    EXPECT_EQ(house, 12);
    // The axes tab turns red only when not one of the axes matches; a single matching axis is
    // enough to keep the normal colour.
    EXPECT_EQ(tabs->tabTextColor(12) == red, !expected.anyAxisMatches);

    // The axes tab: four headers with the decans of the axis points.
    QWidget* axes = page->tabContent(12);
    const QList<QLabel*> headers = axes->findChildren<QLabel*>(QStringLiteral("axisHeader"));
    ASSERT_EQ(headers.size(), 4);
    const double asc = chart->result->ASC->longitude;
    EXPECT_EQ(headers[0]->property("decade").toString(), NumExtension::toDecade(asc).value());
    // The second header stands for the point opposite the ascendant. The remainder keeps it within
    // the circle: an ascendant at 300 degrees gives 480, which becomes 120.
    EXPECT_EQ(headers[1]->property("decade").toString(), NumExtension::toDecade(std::fmod(asc + 180, 360)).value());
    // A header of an axis that does not match is a faint box on the light page, its text in the
    // page's colour: never a solid black block.
    int plain = 0;
    for (QLabel* header : headers) {
        if (header->property("matching").toBool())
            continue;
        // Drawn over the white page.
        QImage image(header->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        header->render(&image);
        // Six pixels from the left edge at half height is meant to hit the box beside the text.
        // Grey runs from 0 for black to 255 for white, so a value above 180 is a light tint over
        // the white fill.
        EXPECT_GT(qGray(image.pixel(6, image.height() / 2)), 180);
        ++plain;
    }
    // Makes sure the loop met at least one header that does not match; with a chart whose axes all
    // match, the colour check would be skipped without notice.
    EXPECT_GT(plain, 0);

    // Stepping stays within the tabs.
    QTest::mouseClick(page->previousButton(), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 1);
    page->setCurrentTab(12);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    // At the last tab the next button stays put and does not wrap round to the first, just as the
    // previous button does at tab 0.
    EXPECT_EQ(tabs->currentIndex(), 12);

    // A chart switch keeps the selected tab and shows the new chart's result.
    page->setCurrentTab(3);
    const auto other = openChartAt(QStringLiteral("Béla"), ChartDateTime(1990, 7, 1, 22, 15, 0));
    // Waits for the page to take over the new chart's houses. The tab is compared only afterwards,
    // because a rebuild is the moment when the selection could fall back to the first tab.
    ASSERT_TRUE(waitFor([&] { return page->result().houses == other->result->mundaneCorrection.houses; }));
    EXPECT_EQ(tabs->currentIndex(), 3);
}

// After a theme change the tab bar looks as it does in a frame opened in the new theme: the
// selected tab's box and the labels take the new colours.
TEST_F(DirectionFrames, MundaneTabsFollowAThemeChange)
{
    // The first page has to be built in the light theme, otherwise the later change to dark would
    // change nothing on it.
    AppStyle::apply(LightTheme().themeData);
    openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new MundaneCorrectionPage());
    page->setCurrentTab(12);
    settle();
    AppStyle::apply(DarkTheme().themeData);
    settle();
    // A second page built after the change serves as the reference. It lies over the first at the
    // same size, which does no harm: grab() renders the widget itself and not what is visible on
    // screen.
    auto* fresh = new MundaneCorrectionPage(host.get());
    fresh->setGeometry(0, 0, 600, 800);
    fresh->setVisible(true);
    fresh->setCurrentTab(12);
    settle();
    // The shown tab's tables too: the axes' header box is the theme's.
    auto header = [](MundaneCorrectionPage* p) {
        const auto* h = p->tabContent(12)->findChild<QWidget*>(QStringLiteral("axisHeader"));
        return h ? h->styleSheet() : QString();
    };
    // A page without the header box gives an empty string, and two empty strings would be equal.
    // This check keeps the next one meaningful.
    EXPECT_FALSE(header(fresh).isEmpty());
    EXPECT_EQ(header(page), header(fresh));
    // The box's colour beside the label, and each label's colour.
    auto box = [](QTabBar* tabs) {
        const QRect r = tabs->tabRect(tabs->currentIndex());
        // Four pixels in from the tab's left edge at half height, which is the box's background
        // and not its label.
        return tabs->grab(r).toImage().pixelColor(4, r.height() / 2);
    };
    EXPECT_EQ(box(page->tabBar()), box(fresh->tabBar()));
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(page->tabBar()->tabTextColor(i), fresh->tabBar()->tabTextColor(i)) << i;
    qApp->setStyleSheet(QString());
}

// Tries one width on either side of the limit, 700 and 420, on the same page, so the layout has to
// follow a resize and not just the width at opening.
TEST_F(DirectionFrames, MundaneColumnsStandSideBySideFrom500Pixels)
{
    openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new MundaneCorrectionPage(), 700);
    settle();
    auto* columns = page->tabContent(0)->findChild<QWidget*>(QStringLiteral("mundaneColumns"));
    ASSERT_TRUE(columns);
    EXPECT_TRUE(columns->property("sideBySide").toBool());
    page->resize(420, 800);
    settle();
    // Looked up again after the resize, because the page may have replaced the columns when it
    // changed their arrangement, and the earlier pointer would then be stale.
    columns = page->tabContent(0)->findChild<QWidget*>(QStringLiteral("mundaneColumns"));
    EXPECT_FALSE(columns->property("sideBySide").toBool());
}

// Compares the year table with the engine for the current year and for 2010, then checks a
// direction's tooltip and the announcements of the year stepper.
TEST_F(DirectionFrames, PrimaryDirectionsTabulateTheYearAndAnnounceEveryStep)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    // Has to exist before the page does, since the page already announces its first year while it
    // is being opened.
    EventLog log;
    auto* page = hosted(new PrimaryDirectionsPage());
    settle();
    // The page opens on the current year, so the expected table is computed for that year at run
    // time and is not a fixed one.
    const int thisYear = QDate::currentDate().year();
    EXPECT_EQ(log.years(), QList<int>{thisYear});
    // The year shown first comes from the page's worker.
    const PrimaryYearMap first = Directions::allPrimaryForYear(thisYear, chart->location.position, chart->location.position,
                                                               chart->result->planets, 'P', chart->result->julianDay);
    ASSERT_TRUE(waitFor([&] { return page->table()->rowCount() == int(first.size()); }));
    for (int row = 0; row < first.size(); ++row)
        EXPECT_EQ(page->table()->cellText(row, 0), DateTimeExtension::YYMMDD(first.entries()[row].date));

    // No wait follows: unlike the first year, one set by this call has to be in the table when the
    // call returns.
    page->setYear(2010);
    const PrimaryYearMap expected = Directions::allPrimaryForYear(2010, chart->location.position, chart->location.position,
                                                                  chart->result->planets, 'P', chart->result->julianDay);
    ASSERT_FALSE(expected.isEmpty());
    PrimaryDirectionsGrid* table = page->table();
    ASSERT_EQ(table->rowCount(), expected.size());
    EXPECT_EQ(table->headers().value(0), QStringLiteral("IDŐPONT"));
    EXPECT_EQ(table->headingGlyph(2), QStringLiteral("un"));
    for (int row = 0; row < expected.size(); ++row) {
        const PrimaryYearEntry& e = expected.entries()[row];
        EXPECT_EQ(table->cellText(row, 0), DateTimeExtension::YYMMDD(e.date));
        const QString solar = table->cellText(row, 1);
        // An entry whose solar house is the same at start and end shows it once; when the house
        // changes within the span, both stand in the cell, the starting one above the other.
        if (e.startSolar.house == e.endSolar.house) {
            EXPECT_EQ(solar, NumExtension::toHouseString(e.startSolar.house));
        } else {
            EXPECT_EQ(solar, NumExtension::toHouseString(e.startSolar.house) + "\n" + NumExtension::toHouseString(e.endSolar.house));
        }
        // The direct directions to the ascendant are joined by single spaces, in the engine's
        // order, and expected in column 2, the first of the four direction columns.
        QStringList items;
        for (const PrimaryDirectionListItem& item : e.direction.directions.directASC)
            items << item.toString();
        EXPECT_EQ(table->directionItems(row, 2), items.join(' '));
    }

    // A painted direction item tells its span's days when the pointer rests on it. A lone item
    // stands in the middle of its column, under its heading, not at the cell's left edge, under
    // the gap to the neighbour column.
    int tips = 0;
    for (int row = 0; row < expected.size() && !tips; ++row) {
        const PrimaryDirectionList& lists = expected.entries()[row].direction.directions;
        // The lists in the order of table columns 2 to 5, so column - 2 is the index: column 4
        // reads entry 2, the converse directions to the ascendant.
        const QList<PrimaryDirectionListItem>* columns[] = {&lists.directASC, &lists.directMC, &lists.converseASC,
                                                            &lists.converseMC};
        for (int column = 2; column < 6 && !tips; ++column) {
            const QList<PrimaryDirectionListItem>& items = *columns[column - 2];
            // With several items in a cell none of them needs to stand in the middle, so only a
            // cell with exactly one item can be used for the centring check.
            if (items.size() != 1)
                continue;
            const QRect cell = table->cellRect(row, column);
            const QRectF item = table->itemRect(row, column, 0);
            EXPECT_NEAR(item.center().x(), cell.center().x(), 1.0) << "centred under the heading";
            const QPoint onItem = item.center().toPoint();
            // The event needs the place twice, in the table's own coordinates, by which the item
            // is found, and on the screen, where the tip is shown.
            QHelpEvent tip(QEvent::ToolTip, onItem, table->mapToGlobal(onItem));
            QApplication::sendEvent(table, &tip);
            EXPECT_EQ(QToolTip::text(), DateTimeExtension::YYMMDD(DoubleExtension::toDateTime(items.first().start)) +
                                            QStringLiteral(" - ") +
                                            DateTimeExtension::YYMMDD(DoubleExtension::toDateTime(items.first().end)));
            QToolTip::hideText();
            ++tips;
        }
    }
    // Both loops stop after the first lone item, so 1 means that one was found and checked, and 0
    // that the year held none.
    EXPECT_EQ(tips, 1);

    // The stepper has no bounds and every step is announced.
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("yearBack5")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("yearOn1")), Qt::LeftButton);
    settle();
    // mid(1) drops the current year announced on opening. Then 2010 was set directly, five years
    // back gives 2005, and one year on gives 2006.
    EXPECT_EQ(log.years().mid(1), (QList<int>{2010, 2005, 2006}));
    EXPECT_EQ(page->yearLabel()->text(), QStringLiteral("2006"));
}

// Checks the translation of the chart's house system code into the engine's letter, then that a
// year the engine cannot compute leaves page and table as they were.
TEST_F(DirectionFrames, PrimaryDirectionsUsePorphyryForSunHousesAndKeepTheTableBeyondTheEphemeris)
{
    struct Case {
        int code;
        char letter;
    };
    // Codes 1, 2 and 3 all give 'O', the letter of Porphyry houses. Code 80, the default of
    // openChartAt, gives 'P', which is why the other primary tests pass that letter to the engine.
    for (const Case c : {Case{1, 'O'}, Case{2, 'O'}, Case{3, 'O'}, Case{58, 'X'}, Case{59, 'Y'}, Case{80, 'P'}, Case{66, 'B'}})
        EXPECT_EQ(PrimaryDirectionsPage::houseSystemLetter(c.code), c.letter) << c.code;

    // The last argument opens the chart with house system 1, one of those that fall back to
    // Porphyry, so the expected map is computed with 'O'.
    const auto chart = openChartAt(QStringLiteral("Sun houses"), ChartDateTime(1984, 3, 14, 9, 30, 0), 1);
    auto* page = hosted(new PrimaryDirectionsPage());
    page->setYear(2000);
    const PrimaryYearMap expected = Directions::allPrimaryForYear(2000, chart->location.position, chart->location.position,
                                                                  chart->result->planets, 'O', chart->result->julianDay);
    ASSERT_EQ(page->result().size(), expected.size());

    ManualToastTimer toasts(page);
    // Built after the year 2000 was set, so the list is empty unless the failing year is
    // announced.
    EventLog log;
    const LogCapture quiet;
    // The year 9000 lies beyond the ephemeris. The page has to keep 2000 as its year and the rows
    // computed for it, and must not send year.changed, or listeners would move to a year the table
    // does not show.
    page->setYear(9000);
    settle();
    EXPECT_EQ(page->year(), 2000);
    EXPECT_EQ(page->table()->rowCount(), expected.size());
    EXPECT_TRUE(log.years().isEmpty());
}

// The place of stay chosen on the page is written to the chart as its current location, beside the
// birth place and not instead of it.
TEST_F(DirectionFrames, PrimaryDirectionsPlaceOfStayIsRememberedButChangesComputeFromTheChartsPlace)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new PrimaryDirectionsPage());
    const GeoLocation vienna(QStringLiteral("Wien"), GeoPosition(16.37, 48.21), QStringLiteral("AT"), QStringLiteral("Europe/Vienna"));
    page->setSolarLocation(vienna);
    EXPECT_EQ(page->placeLabel()->text(), vienna.toString());
    // The location is optional on a chart, so its presence is asserted before the city is read.
    ASSERT_TRUE(chart->currentLocation);
    EXPECT_EQ(chart->currentLocation->city, QStringLiteral("Wien"));
    // A change of the chart computes from its own place; the switch event then shows the stay.
    HoroscopeManager::switchTo(chart);
    ASSERT_TRUE(waitFor([&] { return page->placeLabel()->text() == vienna.toString(); }));
}

// Sets dates directly and by the spin boxes and checks that table, boxes and wheel follow the same
// transit date.
TEST_F(DirectionFrames, TertiaryDateBoxesRollOverAndFeedTheWheel)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new TertiaryDirectionsPage());
    page->setTransitDate(ChartDateTime(2020, 12, 15, 10, 0, 0));
    // The engine takes both moments as Julian days, the birth's first and the transit's second.
    const auto expected = Directions::tertiary(chart->result->planets, chart->result->julianDay,
                                               DateTimeExtension::toJulianDay(ChartDateTime(2020, 12, 15, 10, 0, 0)));
    ASSERT_EQ(page->table()->rowCount(), expected.size());
    AstrogramController& wheel = AstrogramController::instance();
    EXPECT_EQ(wheel.tertiaryDirections().size(), expected.size());
    // The wheel shows the planets of the directions, every planet on a day without any.
    ASSERT_EQ(bool(wheel.settings()->allowedPlanets), !expected.isEmpty());
    // Each direction names two planets and both are added without removing duplicates, so three
    // directions give six entries even if a planet occurs twice.
    if (!expected.isEmpty())
        EXPECT_EQ(wheel.settings()->allowedPlanets->size(), 2 * expected.size());

    // Up from December: the month becomes 1 and the year grows from 2020 to 2021, while day 15 and
    // the time of 10:00 are kept.
    QTest::keyClick(page->monthBox(), Qt::Key_Up);
    EXPECT_EQ(page->transitDate(), ChartDateTime(2021, 1, 15, 10, 0, 0));
    EXPECT_EQ(page->yearBox()->value(), 2021);
    EXPECT_EQ(page->monthBox()->value(), 1);
    page->setTransitDate(ChartDateTime(2021, 3, 1, 10, 0, 0));
    // Down from 1 March goes back to the last day of February, which is the 28th, 2021 not being a
    // leap year.
    QTest::keyClick(page->dayBox(), Qt::Key_Down);
    EXPECT_EQ(page->transitDate(), ChartDateTime(2021, 2, 28, 10, 0, 0));
    EXPECT_EQ(page->dayBox()->value(), 28);

    // show() turns the wheel to its tertiary form.
    page->show();
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::tertiary; }));
    EXPECT_EQ(wheel.title(), QStringLiteral("TERCIER"));
}

TEST_F(DirectionFrames, TertiaryWithoutDirectionsGivesAnEmptyTableAndTheNatalPlanetsOnTheWheel)
{
    // At the birth moment nothing has moved yet; find a date of no directions by the engine.
    const auto chart = openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new TertiaryDirectionsPage());
    std::optional<ChartDateTime> empty;
    // Tries noon on 1 June of each year from 1984 to 2099 and stops at the first without
    // directions. The date comes from the engine itself, so the test does not rest on a day worked
    // out by hand.
    for (int year = 1984; year < 2100 && !empty; ++year) {
        const ChartDateTime d(year, 6, 1, 12, 0, 0);
        if (Directions::tertiary(chart->result->planets, chart->result->julianDay, DateTimeExtension::toJulianDay(d)).isEmpty())
            empty = d;
    }
    ASSERT_TRUE(empty);
    page->setTransitDate(*empty);
    EXPECT_EQ(page->table()->rowCount(), 0);
    AstrogramController& wheel = AstrogramController::instance();
    // The filter has to be absent, not an empty list: an empty list would allow no planet at all
    // and leave the wheel bare.
    EXPECT_FALSE(wheel.settings()->allowedPlanets) << "no directions narrow nothing";
    EXPECT_TRUE(wheel.tertiaryDirections().isEmpty());

    // The wheel's tertiary painter as the controller builds it, with the page's settings.
    const AstrogramTertiaryPainter painter(*chart->result, std::make_shared<RepaintNotifier>(true), wheel.settings(),
                                           wheel.tertiaryDirections());
    // The layers are held as base pointers, so the planets layer is picked out by its type. The
    // pointer found belongs to the painter and is valid as long as the painter is.
    const PlanetsLayer* planets = nullptr;
    for (const LayerPtr& layer : painter.layers)
        if (const auto* p = dynamic_cast<const PlanetsLayer*>(layer.get()))
            planets = p;
    ASSERT_NE(planets, nullptr);
    EXPECT_EQ(planets->planets.size(), chart->result->planets.size()) << "the faded wheel keeps its planets";
}

// Changes the language under open pages, in both directions for the primary page, and checks that
// headings are replaced and not added beside the old ones.
TEST_F(DirectionFrames, PrimaryAndTertiaryHeadingsFollowALanguageSwitch)
{
    openChartAt(QStringLiteral("Anna"));
    // Collects the texts of all labels at whatever depth, so a heading can be looked for without
    // knowing where the layout puts it.
    auto labelTexts = [](QWidget* page) {
        QStringList texts;
        for (QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    // The language has to be changed before the event is sent, because the page reads its texts
    // while handling it.
    auto switchTo = [](const QString& language, QWidget* page) {
        useLanguage(language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
    };

    auto* primary = hosted(new PrimaryDirectionsPage());
    ASSERT_TRUE(labelTexts(primary).contains(QStringLiteral("ALAPÉRTELMEZETT SOLAR HELY")));
    switchTo(QStringLiteral("en"), primary);
    EXPECT_TRUE(labelTexts(primary).contains(QStringLiteral("DEFAULT PLACE OF SOLAR")));
    EXPECT_FALSE(labelTexts(primary).contains(QStringLiteral("ALAPÉRTELMEZETT SOLAR HELY")));
    EXPECT_EQ(primary->table()->headers().value(0), QStringLiteral("DATE"));
    EXPECT_EQ(primary->table()->headingGlyph(2), QStringLiteral("un")) << "the direction columns keep their glyphs";
    switchTo(QStringLiteral("hu"), primary);
    EXPECT_EQ(primary->table()->headers().value(0), QStringLiteral("IDŐPONT"));

    // Hosting the second page replaces the window and so destroys the primary page; primary is not
    // to be used from here on.
    auto* tertiary = hosted(new TertiaryDirectionsPage());
    ASSERT_EQ(tertiary->table()->headers(), (QStringList{QStringLiteral("BOLYGÓK"), QStringLiteral("FÉNYSZÖG"),
                                                         QStringLiteral("ANALÓGIÁK")}));
    switchTo(QStringLiteral("en"), tertiary);
    EXPECT_EQ(tertiary->table()->headers(), (QStringList{QStringLiteral("PLANETS"), QStringLiteral("ASPECT"),
                                                         QStringLiteral("ANALOGIES")}));
    useLanguage(QStringLiteral("hu"));
}

// Checks the four quarter tabs, the order of the cards and the cells of a card against the
// engine's list, then that the directions stay available for the chart after the page is gone.
TEST_F(DirectionFrames, GlahnQuartersListHouseCardsAndLeaveTheDirectionsInTheChart)
{
    const auto chart = openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new GlahnDirectionsPage());
    GlahnDirectionsTable* table = page->table();
    const auto expected = calcGlahnDirections(chart->dateTime, chart->result->houses, chart->result->planets);
    ASSERT_EQ(table->directions().size(), expected.size());
    QTabBar* tabs = table->tabBar();
    ASSERT_EQ(tabs->count(), 4);
    // Each tab clicked shows its quarter's cards (they are built when first shown).
    auto* stack = table->findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);
    // An order in which neighbours differ and which does not begin with tab 0, so that every click
    // really changes the tab instead of hitting the one already open.
    for (int q : {2, 0, 3, 1}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(q).center());
        settle();
        ASSERT_EQ(stack->currentIndex(), q);
        // The groups are keyed by quarter number from 1 while tabs count from 0: tab 2 shows
        // quarter 3. The size is the number of houses in the quarter, one card for each.
        const int houses = int(table->grouped().value(q + 1).size());
        // The cards beyond the first screen follow in the next turns.
        EXPECT_TRUE(waitFor([&] {
            return stack->currentWidget()->findChildren<QWidget*>(QStringLiteral("glahnHouseCard")).size() == houses;
        })) << q;
        // The notice and the cards exclude each other: it is there exactly when the quarter has no
        // house.
        EXPECT_EQ(stack->currentWidget()->findChild<QLabel*>(QStringLiteral("glahnNoData")) != nullptr, houses == 0) << q;
    }
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("0 - 25. év"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("75 - 100. év"));
    const auto grouped = table->grouped();
    for (int q = 1; q <= 4; ++q) {
        QWidget* tab = table->quarterPage(q - 1);
        const QList<QWidget*> cards = tab->findChildren<QWidget*>(QStringLiteral("glahnHouseCard"));
        // In an empty quarter the notice may be inside the tab or be the tab's widget itself, so
        // both are accepted, and there are no cards to compare.
        if (grouped.value(q).isEmpty()) {
            EXPECT_TRUE(tab->findChild<QLabel*>(QStringLiteral("glahnNoData")) || tab->objectName() == "glahnNoData");
            continue;
        }
        ASSERT_EQ(cards.size(), grouped.value(q).size());
        // The highest house first, as the clock runs.
        for (int i = 1; i < cards.size(); ++i)
            EXPECT_GT(cards[i - 1]->property("house").toInt(), cards[i]->property("house").toInt());
    }
    const auto first = table->quarterPage(0)->findChildren<QWidget*>(QStringLiteral("glahnHouseCard"));
    // A card's rows: the aspect with the planet and the sign in glyphs, the date, the age.
    ASSERT_FALSE(first.isEmpty());
    const auto* rows = first[0]->findChild<GlyphGrid*>(QStringLiteral("glahnHouseTable"));
    ASSERT_TRUE(rows);
    // Quarter and house together give the directions of the first card. Its rows must follow this
    // list in the same order.
    const QList<GlahnDirection> house = grouped.value(1).value(first[0]->property("house").toInt());
    ASSERT_EQ(rows->rowCount(), house.size());
    for (int r = 0; r < house.size(); ++r) {
        EXPECT_EQ(rows->cellText(r, 0), house[r].aspect.value() + QLatin1Char(' ') + house[r].glyph);
        EXPECT_EQ(rows->cellText(r, 1), house[r].zodiac.value());
        // The engine writes dates with a hyphen and the table with a point and a space, so 2010-05
        // is shown as 2010. 05. A copy is made because replace() changes the string it is called
        // on.
        EXPECT_EQ(rows->cellText(r, 2), QString(house[r].date).replace(QLatin1Char('-'), QStringLiteral(". ")));
        // The age is cut down to full years and not rounded: 24.9 is shown as 24.
        EXPECT_EQ(rows->cellText(r, 3), Texts::get()->lblAge(int(house[r].age)));
    }
    // The heading is the card's first label. House 12 keeps its Arabic number while house 10
    // further down is written as X; either is checked only if this quarter has that card.
    if (!first.isEmpty() && first[0]->property("house").toInt() == 12) {
        EXPECT_EQ(first[0]->findChild<QLabel*>()->text(), QStringLiteral("12. HÁZ"));
    }
    for (QWidget* card : first) {
        if (card->property("house").toInt() == 10) {
            EXPECT_EQ(card->findChild<QLabel*>()->text(), QStringLiteral("X. HÁZ"));
        }
    }

    page->show();
    AstrogramController& wheel = AstrogramController::instance();
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::glahn; }));
    EXPECT_EQ(wheel.title(), QStringLiteral("GLAHN-ÉLETKÖR"));
    delete page;
    // The page is already deleted, so the list can only come from what was stored for the chart;
    // the wheel can go on drawing it after the frame is closed.
    ASSERT_TRUE(AstrogramController::glahnDirectionsOf(chart));
    EXPECT_EQ(AstrogramController::glahnDirectionsOf(chart)->size(), expected.size());
}

// A life begun before the era is dated as the chart's header dates its birth ("i.e. 44."), with
// no year 0 between 1 B.C. and A.D. 1, and each card's rows run as time does.
TEST_F(DirectionFrames, GlahnDatesBeforeTheEraReadAsTheHeaderReads)
{
    // Built by hand because openChartAt sets neither the calendar nor the kind of time zone. The
    // year -44 below is the one written "i.e. 44.", since years before the era are counted here
    // without a year 0.
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Julius Caesar");
    o.location = GeoLocation(QStringLiteral("Roma"), GeoPosition(12.4833, 41.9), QStringLiteral("Italy"),
                             QStringLiteral("Europe/Rome"));
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    const auto chart =
        std::make_shared<RadixHoroscope>(ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), o);
    HoroscopeManager::open(chart);
    settle();
    auto* page = hosted(new GlahnDirectionsPage());
    GlahnDirectionsTable* table = page->table();
    ASSERT_FALSE(table->directions().isEmpty());
    // Months counted by QDate, which has no year 0 either.
    const QDate born(-44, 3, 1);
    int rows = 0, beforeTheEra = 0, after = 0;
    for (int q = 0; q < 4; ++q) {
        QTest::mouseClick(table->tabBar(), Qt::LeftButton, {}, table->tabBar()->tabRect(q).center());
        settle();
        for (QWidget* card : table->quarterPage(q)->findChildren<QWidget*>(QStringLiteral("glahnHouseCard"))) {
            const auto* grid = card->findChild<GlyphGrid*>(QStringLiteral("glahnHouseTable"));
            const QList<GlahnDirection> house = table->grouped().value(q + 1).value(card->property("house").toInt());
            ASSERT_EQ(grid->rowCount(), house.size());
            // Starts below 0 so that a direction in the very month of birth passes the order
            // check.
            int previous = -1;
            for (int r = 0; r < house.size(); ++r) {
                // Rounds the age to the nearest month. Age 43.8333 gives 526 months, which is 43
                // years and 10 months; from March of 44 B.C. that leads to January of A.D. 1,
                // shown as "1. 01". One month less is December of 1 B.C., shown as "i.e. 1. 12".
                const int months = int(std::floor(house[r].age * 12 + 0.5));
                const QDate reached = born.addMonths(months);
                const QString year = reached.year() < 0 ? QStringLiteral("i.e. %1").arg(-reached.year())
                                                        : QString::number(reached.year());
                // The month is padded to two digits with a zero, so March is 03.
                EXPECT_EQ(grid->cellText(r, 2), year + QStringLiteral(". %1").arg(reached.month(), 2, 10, QLatin1Char('0')))
                    << "house " << card->property("house").toInt() << ", age " << house[r].age;
                EXPECT_GE(months, previous) << "in time order";
                previous = months;
                ++rows;
                (reached.year() < 0 ? beforeTheEra : after)++;
            }
        }
    }
    // The rows of all cards in all quarters add up to the engine's list, so no direction is
    // missing and none is shown twice.
    EXPECT_EQ(rows, table->directions().size());
    // Both counters must have grown, otherwise the life would not have crossed the change of era
    // and the missing year 0 would be untested.
    EXPECT_GT(beforeTheEra, 0);
    EXPECT_GT(after, 0);
}

// The wheel's clock and the table count months from the chart's reading as its header shows it,
// also where UT is still in the month (or year) before: just after local midnight on the 1st.
TEST_F(DirectionFrames, GlahnWheelAndTableCountFromTheHeadersMonth)
{
    RadixHoroscope::Options rome;
    rome.name = QStringLiteral("Roma");
    rome.location = GeoLocation(QStringLiteral("Roma"), GeoPosition(12.4833, 41.9), QStringLiteral("Italy"),
                                QStringLiteral("Europe/Rome"));
    rome.calendarType = CalendarType::Julian;
    rome.timeZoneType = TimeZoneType::LMT;
    RadixHoroscope::Options budapest;
    budapest.name = QStringLiteral("Budapest");
    budapest.location = kBudapest;
    // One reading with the texts expected for it. At 00:30 on 1 March 1990 Budapest is an hour
    // ahead, so UT is 23:30 on 28 February. Rome's local mean time is ahead by 12.4833 * 4, about
    // 50 minutes, so 00:20 on 1 January is about 23:30 on 31 December, in the year before.
    struct Case {
        RadixHoroscope::Options options;
        ChartDateTime reading;
        const char* header;
        const char* month;
    } const cases[] = {
        {budapest, ChartDateTime(1990, 3, 1, 0, 30), "1990. 03. 01. 00:30:00", "1990. 03"},
        {rome, ChartDateTime(-2, 1, 1, 0, 20, 0, 0, CalendarType::Julian), "i.e. 2. 01. 01. 00:20:00", "i.e. 2. 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const auto chart = std::make_shared<RadixHoroscope>(c.reading, c.options);
        HoroscopeManager::open(chart);
        settle();
        // The condition that makes the case worth testing. If both months were the same, counting
        // from UT and counting from the local reading would give the same labels.
        ASSERT_NE(chart->result->gmt.time.month(), c.reading.month()) << "UT is in the month before";
        EXPECT_EQ(HoroscopeName::linesOf(chart).second, QString::fromUtf8(c.header));

        AstrogramController& wheel = AstrogramController::instance();
        // The wheel is given this chart's result directly, so the painter it builds can be
        // examined below.
        wheel.setResult(chart->result);
        auto* page = hosted(new GlahnDirectionsPage());
        page->show();
        // The type alone is not enough, since the layers are read from the painter, which may not
        // exist yet.
        ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::glahn && wheel.painter(); }));
        settle();
        const GlahnCuspsLayer* clock = nullptr;
        for (const LayerPtr& layer : wheel.painter()->layers)
            if (const auto* found = dynamic_cast<const GlahnCuspsLayer*>(layer.get()))
                clock = found;
        ASSERT_NE(clock, nullptr);
        // The first mark stands at birth, so its label shows the month from which the clock
        // counts.
        EXPECT_EQ(clock->marks.value(0).label, QString::fromUtf8(c.month));

        // The table counts from the same reading.
        const QList<GlahnDirection> directions = page->table()->directions();
        ASSERT_FALSE(directions.isEmpty());
        EXPECT_EQ(directions, calcGlahnDirections(c.reading, chart->result->houses, chart->result->planets));
        delete page;
        host.reset();
        settle();
        HoroscopeManager::close(chart, true);
        settle();
        // The next pass waits for the glahn type and a painter. Left as they are, they could
        // satisfy that wait at once with the previous chart's clock, so both are put back.
        wheel.setType(AstrogramType::radix);
        wheel.setResult(std::nullopt);
    }
}

// Counts real computations by handing the page its own calculating function, then sends it events
// that should and should not cause another one.
TEST_F(DirectionFrames, GlahnComputesOncePerChartAndNotForTheWheelsOwnChanges)
{
    const auto anna = openChartAt(QStringLiteral("Anna"));
    // Atomic because the page may call the function from another thread than the one that reads
    // the count here.
    std::atomic<int> computed{0};
    // The function counts and then passes on to the real engine, so the page still shows true
    // results that can be compared below.
    auto* page = hosted(new GlahnDirectionsPage(nullptr, [&](const ChartDateTime& birth, const QList<HouseCuspInfoPtr>& cusps,
                                                              const QList<PlanetInfoPtr>& planets) {
        ++computed;
        return calcGlahnDirections(birth, cusps, planets);
    }));
    page->show();
    AstrogramController& wheel = AstrogramController::instance();
    ASSERT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::glahn; }));
    settle();
    EXPECT_EQ(computed, 1) << "opening the frame";
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(computed, 1) << "the wheel changed, the chart did not";

    const auto bela = openChartAt(QStringLiteral("Béla"), ChartDateTime(1990, 7, 1, 22, 15, 0));
    // Sent on top of the events of opening the chart. Together they may cause one computation, so
    // the count goes from 1 to 2 and no further.
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(computed, 2) << "another chart";
    ASSERT_TRUE(AstrogramController::glahnDirectionsOf(bela));
    EXPECT_EQ(page->table()->directions().size(), AstrogramController::glahnDirectionsOf(bela)->size());

    // The same chart recomputed with other houses is a change too.
    bela->houseSystem = 67;
    // The chart object stays the same and only its houses differ, so recognising a change by the
    // chart's identity would miss it.
    HoroscopeManager::reCalculate();
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(computed, 3) << "the chart's houses changed";
    const auto expected = calcGlahnDirections(bela->dateTime, bela->result->houses, bela->result->planets);
    ASSERT_EQ(page->table()->directions().size(), expected.size());
    // The sizes are asserted first, so the index is valid in both lists.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(page->table()->directions()[i].date, expected[i].date);

    // Another language: the same directions, their cards in the new language.
    useLanguage(QStringLiteral("en"));
    Events::trigger(QStringLiteral("settings.changed"));
    settle();
    // Gathers the headings of all four quarters, so cards that are not on the open tab have to be
    // in the new language too.
    QStringList headings;
    for (int q = 0; q < 4; ++q)
        for (QWidget* card : page->table()->quarterPage(q)->findChildren<QWidget*>(QStringLiteral("glahnHouseCard")))
            headings << card->findChild<QLabel*>()->text();
    // With no cards at all the loop below would pass without checking anything.
    ASSERT_FALSE(headings.isEmpty());
    for (const QString& h : headings)
        EXPECT_TRUE(h.endsWith(QStringLiteral(". HOUSE"))) << h.toStdString();
    auto* tabs = page->table()->findChild<QTabBar*>(QStringLiteral("glahnTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("0 - 25. years"));
}

// A frame opened again takes the list an earlier one computed only while the chart reads the same.
TEST_F(DirectionFrames, GlahnComputesFromTheChartCurrentAtTheTime)
{
    // The page is built for the first chart and the second is opened at once, without a wait for
    // the page in the test itself. The list stored and shown in the end has to be the second
    // chart's.
    openChartAt(QStringLiteral("Anna"));
    auto* page = hosted(new GlahnDirectionsPage());
    const auto other = openChartAt(QStringLiteral("Béla"), ChartDateTime(1990, 7, 1, 22, 15, 0));
    Events::trigger(QStringLiteral("frame.closed"));
    const auto expected = calcGlahnDirections(other->dateTime, other->result->houses, other->result->planets);
    // Waits until a list is stored under the second chart. The table is read only then and
    // compared with a calculation from that chart's own reading, houses and planets.
    ASSERT_TRUE(waitFor([&] { return AstrogramController::glahnDirectionsOf(other).has_value(); }));
    ASSERT_EQ(page->table()->directions().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(page->table()->directions()[i].date, expected[i].date);
}
