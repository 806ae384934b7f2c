// The window and a synchronisation's merge share the chart database. The merge holds one long
// transaction; once its pages pass SQLite's cache they were written into the file itself, under
// a lock that kept every reader out for the rest of the merge. Every read of the window answers
// meanwhile from what was last committed, and a write of the window follows the merge instead of
// waiting for it.
#include "open_charts_support.h"
#include "route_pages.h"
#include "ui_test_support.h"

#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "online/user.h"
#include "storage/life_event_dto.h"
#include "support/fake_chart_service.h"
#include "support/merge_gate.h"
#include "ui/settings/life_event_scheme_editor.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/window/home_page.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

bool schemeStored(const QString& name)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    return LifeEventDTO::find(db, name).has_value();
}

RadixHoroscopePtr storedBeforeTheMerge(const QString& name)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    RadixHoroscope::save(chart);
    return chart;
}

class ReadsDuringMerge : public MainPageWindow {
protected:
    void SetUp() override
    {
        MainPageWindow::SetUp();
        registerRoutePages();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
        App::keyStorage().remove(Sync::lastKey);
        User::id = 7;
        User::token = QStringLiteral("t");
    }
    void TearDown() override
    {
        gate->letGo();
        waitFor([] { return !Sync::inProgress(); });
        User::id = 0;
        User::token.clear();
        App::keyStorage().remove(OrvelApiConfig::hostKey);
        App::keyStorage().remove(Sync::lastKey);
        MainPageWindow::TearDown();
    }
    // Two charts stored here, then a synchronisation whose reply brings, after the two sent up,
    // a chart too large for SQLite's cache and one more: the merge is held before that last one.
    void holdMerge()
    {
        service.addOther(QStringLiteral("Large"), QString(3 << 20, QLatin1Char('n')));
        service.addOther(QStringLiteral("Last"));
        Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; }, OrvelApiConfig::transferTimeout, {},
                         MergeGate::step(gate));
        ASSERT_TRUE(waitFor([&] { return gate->isReached(); }));
    }
    QStringList toastTitles() const
    {
        QStringList titles;
        for (Toast* t : root->findChildren<Toast*>())
            titles << t->title();
        return titles;
    }

    FakeChartService service;
    std::shared_ptr<MergeGate> gate = std::make_shared<MergeGate>(3);
    std::optional<std::optional<QString>> outcome;
};

TEST_F(ReadsDuringMerge, TheBrowserTheSchemesTheQuickSearchAndTheRecentListAnswerFromTheLastCommit)
{
    useLanguage(QStringLiteral("en"));
    storedBeforeTheMerge(QStringLiteral("Anna"));
    storedBeforeTheMerge(QStringLiteral("Béla"));
    start();
    ASSERT_TRUE(waitFor([&] { return screen->homePage()->recentTiles().size() == 2; }));
    holdMerge();

    // The chart browser lists the charts committed before the merge, and no failure.
    QTest::mouseClick(screen->homePage()->openButton(), Qt::LeftButton);
    OpenHoroscopePage* browser = nullptr;
    ASSERT_TRUE(waitFor([&] {
        browser = root->findChild<OpenHoroscopePage*>();
        return browser && !browser->isLoading();
    }));
    QStringList names;
    for (const RadixHoroscopePtr& c : browser->allCharts())
        names << c->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Anna"), QStringLiteral("Béla")}));
    EXPECT_FALSE(browser->readFailure()->isVisible());
    EXPECT_EQ(browser->hintText(), QStringLiteral("Searching among 2."));
    QTest::mouseClick(browser->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }));

    // Settings → Life events: the stored schemes.
    AppDialog* schemes = showLifeEventsSettingsDialog(root.get(), QString());
    ASSERT_NE(schemes, nullptr);
    auto* page = schemes->findChild<LifeEventSchemesPage*>();
    ASSERT_NE(page, nullptr);
    settle();
    EXPECT_EQ(page->model()->count(), int(LifeEventDTO::all().size()));
    EXPECT_GT(page->model()->count(), 50);
    for (const QString& title : toastTitles())
        ADD_FAILURE() << "told: " << title.toStdString();
    schemes->close();
    settle();

    // The quick search answers the typed name.
    QWidget window;
    window.resize(700, 500);
    auto* quick = new QuickSearchTextField(QuickSearchOptions{.debounce = std::chrono::hours(1)}, &window);
    quick->setGeometry(20, 20, 500, 50);
    ASSERT_TRUE(showActive(window));
    quick->lineEdit()->setFocus();
    typeText(quick->lineEdit(), QStringLiteral("Ann"));
    window.findChild<QTimer*>(QStringLiteral("quickSearchPause"))->start(0);
    ASSERT_TRUE(waitFor([&] { return quick->field()->optionsVisible(); }));
    ASSERT_EQ(quick->field()->optionsList()->count(), 1);
    EXPECT_EQ(quick->field()->optionsList()->item(0)->text(), QStringLiteral("Anna"));
    EXPECT_TRUE(quick->failure().isEmpty());
    window.close();
    QApplication::setActiveWindow(root.get());

    // A chart of "Recently opened" opens; its opened stamp follows the merge.
    QTest::mouseClick(screen->homePage()->recentTiles().at(1), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(waitFor([&] { return screen->mainPage() && screen->mainPage()->isVisible(); }));
    ASSERT_NE(HoroscopeManager::current(), nullptr);
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Anna"));
    for (const QString& title : toastTitles())
        ADD_FAILURE() << "told: " << title.toStdString();

    gate->letGo();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return HoroscopeManager::recent().size() == 4; }));
    EXPECT_EQ(HoroscopeManager::recent().first()->name(), QStringLiteral("Anna")) << "its stamp was written after the merge";
}

// A scheme saved meanwhile does not hold the window for the merge: the user is told that it waits,
// and it is saved, and said so, once the merge has let go.
TEST_F(ReadsDuringMerge, ASchemeSavedDuringTheMergeIsSavedAfterIt)
{
    useLanguage(QStringLiteral("en"));
    storedBeforeTheMerge(QStringLiteral("Anna"));
    storedBeforeTheMerge(QStringLiteral("Béla"));
    start();
    holdMerge();
    AppDialog* schemes = showLifeEventsSettingsDialog(root.get(), QString());
    ASSERT_NE(schemes, nullptr);
    auto* page = schemes->findChild<LifeEventSchemesPage*>();
    ASSERT_NE(page, nullptr);
    const int before = page->model()->count();
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    LifeEventSchemeDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = openContent<LifeEventSchemeDialog>(root.get())) != nullptr; }));
    QTest::keyClicks(editor->editor()->nameField(), QStringLiteral("Journey"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openContent<LifeEventSchemeDialog>(root.get()) == nullptr; }));
    settle();
    EXPECT_EQ(toastTitles(), QStringList{QStringLiteral("A synchronisation is running: the life events are saved once it has ended.")});
    EXPECT_FALSE(schemeStored(QStringLiteral("Journey")));

    gate->letGo();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    ASSERT_TRUE(waitFor([&] { return page->model()->count() == before + 1; }));
    EXPECT_TRUE(schemeStored(QStringLiteral("Journey")));
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("The life events were saved after the synchronisation.")));
}

// The quit question's Save of a scheme editor during the merge took the queued write for a
// failure: the editor stayed, and the quit stopped, though the scheme was saved afterwards.
TEST_F(ReadsDuringMerge, ASchemeSavedByTheQuitQuestionDuringTheMergeClosesItsEditor)
{
    useLanguage(QStringLiteral("en"));
    storedBeforeTheMerge(QStringLiteral("Anna"));
    storedBeforeTheMerge(QStringLiteral("Béla"));
    start();
    holdMerge();
    AppDialog* schemes = showLifeEventsSettingsDialog(root.get(), QString());
    ASSERT_NE(schemes, nullptr);
    auto* page = schemes->findChild<LifeEventSchemesPage*>();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    LifeEventSchemeDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = openContent<LifeEventSchemeDialog>(root.get())) != nullptr; }));
    QTest::keyClicks(editor->editor()->nameField(), QStringLiteral("Journey"));
    std::optional<bool> saved;
    editor->saveTypedWork([&](bool made) { saved = made; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved) << "waits for the merge, which is no failure";
    EXPECT_TRUE(waitFor([&] { return openContent<LifeEventSchemeDialog>(root.get()) == nullptr; }));
    EXPECT_FALSE(schemeStored(QStringLiteral("Journey")));

    gate->letGo();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_TRUE(waitFor([&] { return schemeStored(QStringLiteral("Journey")); }));
}

} // namespace
