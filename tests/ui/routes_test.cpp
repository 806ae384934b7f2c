// The route table on the root navigator: responsive routes as blurred dialogs from 700 wide
// and pages below, the sizes the table gives, routes whose page is not there yet, "/transit".
#include "ui_support.h"

#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/navigation/app_router.h"
#include "ui/window/my_app.h"
#include "ui/navigation/navigator.h"
#include "ui/editing/notes_page.h"
#include "ui/print/print_preview_screen.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/transits/new_transit_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Options for a window that looks the same on each run: a fixed light scheme in place of the
// desktop's, and no update check. Each call builds a fresh scheme, since the options own it
// through a unique_ptr.
MyAppOptions quietOptions()
{
    MyAppOptions o;
    o.systemColorScheme = std::make_unique<LightDesktopScheme>();
    o.checkForUpdates = false;
    return o;
}

// A page that remembers what the route gave it.
struct Placeholder {
    // Shared by the placeholders of all tests and overwritten whenever one is built, so read it
    // right after the push it belongs to.
    static inline RouteSettings last;
    // The text is captured by value because the route calls the builder long after this call has
    // returned. With expanding left on, the label takes whatever room it is offered, so a measured
    // box tells of the route's size and not of the text's.
    static PageBuilder builder(const QString& text, bool expanding = true)
    {
        return [text, expanding](const RouteSettings& s) {
            last = s;
            auto* page = new QLabel(text);
            page->setObjectName(QStringLiteral("placeholder"));
            page->setMinimumSize(200, 100);
            if (expanding)
                page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return page;
        };
    }
};

// Pages are registered through static calls and so outlive a window; the fixture therefore notes
// each name it registers and takes it back after the test. The window itself is made by each test,
// at the size it needs.
class Routes : public ::testing::Test {
protected:
    // Animations are off unless a test turns them on with quietUi(true), and the labels looked up
    // below, such as "Vissza" and "Megnyitás", are the Hungarian ones set here.
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
    }
    // A name left registered would make a route openable in a later test that expects its page to
    // be missing. A name may stand in the list more than once, and is then unregistered as often.
    void TearDown() override
    {
        for (const QString& page : registered)
            AppRouter::unregisterPage(page);
        root.reset();
    }
    // Use this rather than AppRouter directly, or the page stays registered after the test. Pages
    // that register themselves must have their names added to the list by hand.
    void registerPage(const QString& page, PageBuilder builder)
    {
        AppRouter::registerPage(page, std::move(builder));
        registered << page;
    }
    // Replaces any window made before, so a navigator, page or dialog taken from an earlier call
    // is gone afterwards and must be fetched again. The window is shown and settled first, so that
    // a route pushed next meets its final size.
    Navigator* rootOfSize(int w, int h)
    {
        root = std::make_unique<MyApp>(ThemeMode::light, quietOptions());
        root->resize(w, h);
        root->show();
        settle();
        return root->navigator();
    }

    std::unique_ptr<MyApp> root;
    QStringList registered;
};

TEST_F(Routes, SettingsIsAPageAt699AndABlurredDialogAt700)
{
    registerPage(QStringLiteral("SettingsPage"), Placeholder::builder(QStringLiteral("Beállítások")));

    // One pixel below the limit: the route becomes the navigator's current page over the full
    // width, and no dialog exists.
    Navigator* nav = rootOfSize(699, 600);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/settings")));
    EXPECT_EQ(nav->topDialog(), nullptr);
    EXPECT_EQ(openDialog(root.get()), nullptr);
    QWidget* page = nav->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("routeSurface"));
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("placeholder")), nullptr);
    EXPECT_EQ(page->width(), 699);

    nav = rootOfSize(700, 600);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/settings")));
    AppDialog* d = nav->topDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_DOUBLE_EQ(d->options().blurSigma, 8.0);
    // 20 % of 255 is 51.
    EXPECT_EQ(d->options().barrierColor.alpha(), 51) << "black at 20 % under the light theme";
    // The table allows /settings 1024 by 800, more than this window has, so the margins decide:
    // 700 - 32 = 668 wide and 600 - 32 = 568 high.
    EXPECT_EQ(d->box()->geometry(), QRect(16, 16, 700 - 32, 600 - 32)) << "as wide as the window, 16 around";
    // A dialog lies over the page stack and leaves the current page as it was.
    EXPECT_EQ(nav->currentPage(), nav->root());

    // A click beside the box closes it as a back request does.
    QVariant result = QStringLiteral("unset");
    // The dialog above was pushed without a callback; it goes first, so that the click meets the
    // one that reports its result.
    nav->pop();
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/settings"), {}, [&](const QVariant& v) { result = v; }));
    // The box begins at 16, 16, so the point 4, 4 lies on the barrier.
    QTest::mouseClick(nav->topDialog(), Qt::LeftButton, {}, QPoint(4, 4));
    // The result began as a valid string, so an invalid value proves that the callback ran and was
    // given nothing.
    ASSERT_TRUE(waitFor([&] { return !result.isValid(); }));
    EXPECT_EQ(nav->depth(), 0);
}

// The pages that have no way out of their own show a back arrow where a narrow window shows them
// as pages, and leave there on Escape as the dialog form does; as dialogs they are closed from
// beside the box, and the arrow stays hidden.
TEST_F(Routes, PagesWithoutAWayOutOfTheirOwnGoBackByAnArrowOrEscapeInANarrowWindow)
{
    freshChartDatabase();
    HoroscopeManager::reset();
    HoroscopeManager::newTransit(); // the notes and the print preview are the current chart's
    EphemerisPage::registerPage();
    QuartalsPage::registerPage();
    PrintPreviewScreen::registerPage();
    NotesPage::registerPage();
    // These pages registered themselves, past the fixture's list. The notes page goes by the name
    // "NotesDialog", not by that of its class.
    registered << QStringLiteral("EphemerisPage") << QStringLiteral("QuartalsPage") << QStringLiteral("PrintPreviewScreen")
               << QStringLiteral("NotesDialog");
    // Finds the arrow by its tooltip, hidden or not, so the callers check its visibility
    // themselves.
    const auto backOf = [](const QWidget* holder) -> QToolButton* {
        for (QToolButton* b : holder->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("Vissza"))
                return b;
        return nullptr;
    };
    for (const char* route : {"/ephemeris", "/quartals", "/print", "/notes"}) {
        SCOPED_TRACE(route);
        Navigator* nav = rootOfSize(600, 800);
        ASSERT_TRUE(nav->pushNamed(QString::fromLatin1(route)));
        settle();
        QToolButton* back = backOf(nav->currentPage());
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
        EXPECT_EQ(nav->currentPage(), nav->root());

        // Escape pressed in the page's first control that takes the keys.
        ASSERT_TRUE(nav->pushNamed(QString::fromLatin1(route)));
        settle();
        QWidget* keys = nullptr;
        // Takes the first visible control that Tab can reach. Tool buttons are passed over so that
        // Escape is not simply sent to the back arrow.
        for (QWidget* w : nav->currentPage()->findChildren<QWidget*>())
            if (!keys && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QToolButton*>(w))
                keys = w;
        ASSERT_NE(keys, nullptr);
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));

        nav = rootOfSize(1200, 800);
        ASSERT_TRUE(nav->pushNamed(QString::fromLatin1(route)));
        settle();
        ASSERT_NE(nav->topDialog(), nullptr);
        back = backOf(nav->topDialog());
        // A dialog may have no arrow at all or a hidden one; both pass.
        EXPECT_TRUE(!back || !back->isVisible());
    }
    // The current chart is held statically, so the transit made above would otherwise still be
    // open in the next test.
    HoroscopeManager::reset();
}

TEST_F(Routes, APageWiderThanANarrowWindowScrollsRatherThanWideningIt)
{
    registerPage(QStringLiteral("EditHoroscopeDialog"), [](const RouteSettings&) -> QWidget* {
        auto* form = new QLabel(QStringLiteral("Képlet"));
        // Larger than the 600 by 700 window both ways, so both scroll bars must have a range.
        form->setMinimumSize(650, 900);
        return form;
    });
    Navigator* nav = rootOfSize(600, 700);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/new")));
    settle();
    EXPECT_EQ(root->width(), 600);
    // A hint above 600 would let the page's 650 force the window wider through its layout.
    EXPECT_LE(root->minimumSizeHint().width(), 600);
    auto* scroll = nav->currentPage()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(Routes, DialogBoxesFollowTheTablesSizes)
{
    // The expected box depends on the window too: /open is 800 by 810 in a window of 1000 by 900,
    // but at 700 by 900 it fills all but the margins, 668 by 868.
    struct Case {
        const char* route;
        const char* page;
        QSize window;
        QSize box;
    };
    const Case cases[] = {
        {"/settings", "SettingsPage", {1600, 1000}, {1024, 800}},
        {"/open", "OpenHoroscopePage", {1000, 900}, {800, 810}},
        {"/open", "OpenHoroscopePage", {700, 900}, {700 - 32, 900 - 32}},
        {"/import", "ImportHoroscopesPage", {1000, 900}, {920, 810}},
        {"/print", "PrintPreviewScreen", {1600, 1000}, {1024, 900}},
        {"/ephemeris", "EphemerisPage", {1600, 1000}, {1400, 900}},
        {"/quartals", "QuartalsPage", {1600, 1000}, {500, 420}},
        {"/directions/primary/settings", "PrimaryDirectionsSettingsPage", {1600, 1000}, {600, 300}},
        {"/new", "EditHoroscopeDialog", {1600, 1000}, {1024, 800}},
        {"/notes", "NotesDialog", {1600, 1000}, {1024, 900}},
        {"/notes", "NotesDialog", {900, 800}, {900 - 32, 800 - 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        registerPage(QString::fromLatin1(c.page), Placeholder::builder(QString::fromLatin1(c.page)));
        Navigator* nav = rootOfSize(c.window.width(), c.window.height());
        ASSERT_TRUE(nav->pushNamed(QString::fromLatin1(c.route)));
        AppDialog* d = nav->topDialog();
        ASSERT_NE(d, nullptr);
        settle();
        EXPECT_EQ(d->box()->size(), c.box);
        // In whole pixels: a box 1024 wide in 1600 spans 288 to 1311, whose centre is 799, as is
        // that of 0 to 1599.
        EXPECT_EQ(d->box()->geometry().center(), d->rect().center());
    }
}

TEST_F(Routes, ArgumentsReachThePageAsTheTableSays)
{
    registerPage(QStringLiteral("EditHoroscopeDialog"), Placeholder::builder(QStringLiteral("editor")));
    registerPage(QStringLiteral("LifeEventsDialog"), Placeholder::builder(QStringLiteral("events")));
    Navigator* nav = rootOfSize(1200, 800);
    const auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), RadixHoroscope::Options{});

    // The chart is handed over on purpose, to show that the route withholds it from the page.
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/new"), {{QStringLiteral("horoscope"), RadixHoroscopePtr(chart)}}));
    EXPECT_FALSE(Placeholder::last.argument<RadixHoroscopePtr>(QStringLiteral("horoscope"))) << "/new edits a new chart";
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/edit"), {{QStringLiteral("horoscope"), RadixHoroscopePtr(chart)},
                                                         {QStringLiteral("context"), 1}}));
    // The very same chart object arrives, not a copy, while the "context" entry is left out.
    EXPECT_EQ(Placeholder::last.argument<RadixHoroscopePtr>(QStringLiteral("horoscope")), chart);
    EXPECT_FALSE(Placeholder::last.arguments.count(QStringLiteral("context")));

    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/lifeevents")));
    EXPECT_FALSE(Placeholder::last.arguments.count(QStringLiteral("initialValue")));
    EXPECT_EQ(Placeholder::last.argument<bool>(QStringLiteral("isNew")), false);
    // Both life-event routes build the same page and differ in isNew.
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/lifeevents/new")));
    EXPECT_EQ(Placeholder::last.argument<bool>(QStringLiteral("isNew")), true);
    // Nothing was popped, so the four pushes lie on one another.
    EXPECT_EQ(nav->depth(), 4);
}

TEST_F(Routes, AMissingPageOpensNothingAndAnUnknownNameFallsToSignIn)
{
    Navigator* nav = rootOfSize(1200, 800);
    LogCapture log;
    // The route is in the table, but no page is registered for it in this test.
    EXPECT_FALSE(AppRouter::canOpen(QStringLiteral("/quartals")));
    EXPECT_FALSE(nav->pushNamed(QStringLiteral("/quartals")));
    EXPECT_FALSE(nav->pushNamed(QStringLiteral("/no-such-route")));
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(openDialog(root.get()), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("/no-such-route")));

    registerPage(QStringLiteral("LoginScreen"), Placeholder::builder(QStringLiteral("Bejelentkezés")));
    // An unknown name can be opened only now that the sign-in page it falls back to is registered.
    EXPECT_TRUE(AppRouter::canOpen(QStringLiteral("/no-such-route")));
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/no-such-route")));
    EXPECT_EQ(nav->topDialog(), nullptr) << "a plain page, even on a wide window";
    // The label may sit inside a holder or be the current page itself; either is accepted.
    EXPECT_EQ(nav->currentPage()->findChild<QLabel*>() ? nav->currentPage()->findChild<QLabel*>()->text()
                                                        : qobject_cast<QLabel*>(nav->currentPage())->text(),
              QStringLiteral("Bejelentkezés"));
    nav->pop();
    EXPECT_EQ(nav->currentPage(), nav->root());
}

TEST_F(Routes, AnimationsDecideTheTransitions)
{
    registerPage(QStringLiteral("QuartalsPage"), Placeholder::builder(QStringLiteral("q")));
    Navigator* nav = rootOfSize(1200, 800);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/quartals")));
    EXPECT_EQ(nav->topDialog()->transition(), nullptr);
    nav->pop();

    // Switched on with the window already open: the next push must follow the new setting.
    quietUi(true);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/quartals")));
    ASSERT_NE(nav->topDialog()->transition(), nullptr);
    EXPECT_EQ(nav->topDialog()->transition()->duration(), 250);
    nav->pop();

    // The same window made narrow: the form is chosen at each push, so the route that was a dialog
    // is now a page.
    root->resize(600, 800);
    settle();
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/quartals")));
    EXPECT_NE(nav->slide(), nullptr) << "a page slides in";
}

// Stands in for the transit page's form and answers with a fixed date and place, which the dialog
// around it turns into a chart.
class FakeTransitPage : public QLabel, public TransitPageState {
public:
    FakeTransitPage() : QLabel(QStringLiteral("transit")) {}
    ChartDateTime transitDate() const override { return ChartDateTime(2024, 3, 5, 14, 30, 0, 0, CalendarType::Gregorian, false); }
    std::optional<TransitPlace> transitPlace() const override
    {
        // The longitude comes before the latitude; the test below checks that 20.15 ends up as the
        // longitude.
        return TransitPlace{QStringLiteral("Szeged"), 20.15, 46.25, QStringLiteral("HU"), QStringLiteral("Europe/Budapest")};
    }
};

TEST_F(Routes, TransitOpensAChartOfTheChosenDateAndPlace)
{
    freshChartDatabase();
    HoroscopeManager::reset();
    registerPage(QStringLiteral("TransitPage"), [](const RouteSettings&) { return new NewTransitDialog(new FakeTransitPage); });
    Navigator* nav = rootOfSize(1200, 800);
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/transit")));
    AppDialog* d = nav->topDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_LE(d->box()->width(), 400);
    EXPECT_LE(d->box()->height(), 250);
    QPushButton* open = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Megnyitás"))
            open = b;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    // Opening the chart also closes the dialog.
    EXPECT_EQ(nav->depth(), 0);
    auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(chart);
    // The new chart counts as unsaved from the start.
    EXPECT_TRUE(chart->isModified);
    // Only the beginning is compared, so the format of the rest of the date is left open.
    EXPECT_TRUE(chart->name().startsWith(QStringLiteral("Tranzit - 2024")));
    EXPECT_EQ(chart->location.city, QStringLiteral("Szeged"));
    EXPECT_DOUBLE_EQ(chart->location.position.longitude, 20.15);
    HoroscopeManager::reset();
}

} // namespace
