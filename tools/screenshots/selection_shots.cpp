// Marks a reader relies on, in both themes: the result switcher's chosen segment, the selected
// aspect pattern, the axis headers of the mundane correction, the house system named in the chart
// details (Placidus inside the polar circle), a solar-ingress day without pairs and the monthly
// ephemeris of a year beyond its files.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/rectification/aspect_patterns_page.h"
#include "ui/rectification/mundane_correction_page.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/search_tab.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/solar_ingress_page.h"
#include "ui/views/result_switcher.h"
#include "ui/views/tables/horoscope_details_table.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "wheel/themes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Puts single widgets and pages into a particular state and saves a picture of each. Every test
// starts with freshScene(), opens a chart, and then builds each page in a new host window, after
// the theme or language is set, so that it is made with them. The page is a child of its host and
// goes with it. The theme, the language and the open chart are shared by the whole process, so a
// test that runs to its end leaves the light theme and no open chart behind.
void freshScene()
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    ensureKeyStorage();
    freshChartDatabase();
    HoroscopeManager::reset();
}

// The theme part of the file names, kept in one place so that the pictures of all tests are named
// alike.
QString themeName(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

TEST(Selection, ResultSwitcherInBothThemes)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    AstrogramController& wheel = AstrogramController::instance();
    wheel.setTitle(QStringLiteral("TRANZIT"));
    for (const bool dark : {false, true}) {
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        for (const int chosen : {0, 1}) {
            // Each value gets its own window and switcher, so no picture depends on the segment
            // chosen before it. The four files run from result_switcher_light_0 to
            // result_switcher_dark_1.
            auto host = hostWindow(260, 60);
            auto* bar = new ResultSwitcher(&wheel, host.get());
            bar->move(20, 15);
            bar->show();
            bar->segmentController()->setValue(chosen);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("result_switcher_%1_%2").arg(themeName(dark)).arg(chosen)));
        }
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

TEST(Selection, AspectPatternSelectedAndMundaneAxes)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    for (const bool dark : {false, true}) {
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        {
            auto host = hostWindow(520, 500);
            auto* page = new AspectPatternsPage(host.get());
            page->setGeometry(0, 0, 520, 500);
            page->setVisible(true);
            settle();
            // Index 1 is the second row, so at least two are needed. With fewer, the click is left
            // out and the picture shows the table as it opened.
            if (page->table()->rowCount() > 1) {
                // The click goes to the viewport because visualRect() answers in viewport
                // coordinates; sent to the table itself, it would be off by the headers.
                QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                                  page->table()->visualRect(page->table()->model()->index(1, 0)).center());
                settle();
            }
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("aspect_patterns_%1").arg(themeName(dark))));
        }
        {
            // The first window and its page were destroyed at the end of the block above, so the
            // two pages are never alive together.
            auto host = hostWindow(520, 900);
            auto* page = new MundaneCorrectionPage(host.get());
            page->setGeometry(0, 0, 520, 900);
            page->setVisible(true);
            page->setCurrentTab(12);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("mundane_axes_%1").arg(themeName(dark))));
        }
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

TEST(Selection, DetailsNamePorphyryInThePolarCircle)
{
    freshScene();
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Tromsø");
    // The position is longitude, then latitude. At 69.65 degrees north the place lies beyond the
    // polar circle (about 66.56), where parts of the ecliptic never rise or set and Placidus cusps
    // cannot all be constructed.
    o.location = GeoLocation(QStringLiteral("Tromsø"), GeoPosition(18.95, 69.65), QStringLiteral("NO"),
                             QStringLiteral("Europe/Oslo"));
    HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1990, 1, 10, 12, 0, 0), o));
    settle();
    for (const char* language : {"hu", "en"}) {
        // Set before the table is built, so that its texts are made in this language.
        useLanguage(QString::fromLatin1(language));
        for (const bool dark : {false, true}) {
            AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
            auto host = hostWindow(900, 900);
            auto* table = new HoroscopeDetailsTable(host.get());
            table->setGeometry(0, 0, 900, 900);
            table->setVisible(true);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("details_polar_%1_%2").arg(QLatin1String(language), themeName(dark))));
        }
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

TEST(Selection, SolarIngressWithoutPairsAndEphemerisBeyondItsFiles)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    const RadixHoroscopePtr radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    AppStyle::apply(LightTheme().themeData);
    for (const char* language : {"hu", "en"}) {
        useLanguage(QString::fromLatin1(language));
        {
            auto host = hostWindow(520, 500);
            auto* page = new SolarIngressPage(host.get());
            page->setGeometry(0, 0, 520, 500);
            page->setVisible(true);
            // Looks for the first day without pairs, from 1 June 2024 to at most 28 September (day
            // 119). The break leaves the page on the day found. This relies on result() being up
            // to date as soon as setDate() returns.
            for (int day = 0; day < 120; ++day) {
                page->setDate(ChartDateTime(2024, 6, 1, 12, 0, 0).addDays(day));
                if (page->result().items.isEmpty())
                    break;
            }
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("solar_ingress_empty_%1").arg(QLatin1String(language))));
        }
        {
            auto host = hostWindow(1000, 500);
            auto* page = new EphemerisPage(host.get());
            page->setGeometry(0, 0, 1000, 500);
            page->setVisible(true);
            // The page's first load has to end before the year is typed; otherwise the second wait
            // could not tell that load from the one Return starts.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
            page->yearField()->setFocus();
            // The typed digits replace the selected year. Without the selection they would be
            // added to it, 2024 becoming something like 20249000.
            page->yearField()->selectAll();
            QTest::keyClicks(page->yearField(), QStringLiteral("9000"));
            QTest::keyClick(page->yearField(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("ephemeris_9000_%1").arg(QLatin1String(language))));
        }
    }
    HoroscopeManager::reset();
}

// The birth-time search's results with the chart's present time selected: the whole row is marked.
TEST(Selection, BirthTimeSearchWithThePresentTimeSelected)
{
    freshScene();
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = budapest;
    const struct {
        const char* name;
        ChartDateTime date;
        int priority;
        QList<int> houses;
    } events[] = {{"Házasság", ChartDateTime(1992, 8, 22, 15), 1, {7}},
                  {"Költözés", ChartDateTime(2001, 9, 1, 12), 2, {4}},
                  {"Érettségi", ChartDateTime(1986, 6, 15, 10), 2, {3, 9}},
                  {"Első gyermek", ChartDateTime(1995, 3, 10, 8), 1, {5}}};
    for (const auto& e : events) {
        LifeEvent::Options le;
        // The names hold accented letters, which take two bytes each in UTF-8; read as Latin-1,
        // each would become two wrong characters.
        le.name = QString::fromUtf8(e.name);
        le.priority = e.priority;
        le.analogies = e.houses;
        o.lifeEvents << std::make_shared<LifeEvent>(e.date, budapest, le);
    }
    // Opened once for both themes, after the events are in the options, so both searches work on
    // the same chart and events.
    HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), o));
    for (const bool dark : {false, true}) {
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        auto host = hostWindow(600, 900);
        auto* page = new PrimaryCorrectionPage(host.get());
        page->setGeometry(0, 0, 600, 900);
        page->setVisible(true);
        page->setCurrentTab(3);
        settle();
        // Asked for only after its tab has been switched to and the page has settled, and checked
        // before use.
        Search* tab = page->searchTab();
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab->startButton(), Qt::LeftButton);
        // The search runs on after the click, so the test waits for it, for up to two minutes in
        // each theme.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isSearching(), 120000);
        settle();
        // The entries of itemRows() are row numbers of the table, so the first one can be used
        // directly as a model row. If the search found nothing, the picture is taken without a
        // selection.
        if (!tab->itemRows().isEmpty()) {
            const QRect row = tab->resultTable()->visualRect(tab->resultTable()->model()->index(tab->itemRows().first(), 0));
            QTest::mouseClick(tab->resultTable()->viewport(), Qt::LeftButton, {}, row.center());
            settle();
        }
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("search_selected_%1").arg(themeName(dark))));
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

} // namespace
