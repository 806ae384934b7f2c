// Enter in a field does that field's job and nothing else, on every page and dialog the route
// table and the settings window open: no question, no route and no chart appears, no page
// closes on its own, and the stored charts stay byte for byte.
#include "ui_support.h"
#include "route_pages.h"

#include "calc/calc.h"
#include "core/db.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/notes_page.h"
#include "ui/import/import_horoscopes_page.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/print/print_preview_screen.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_navigator.h"
#include "ui/transits/transit_page.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/window/my_app.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <SQLiteCpp/SQLiteCpp.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Every row of the chart table, every column, as stored.
QByteArray chartRows()
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // The fixed order by id makes two reads of an unchanged table give the same bytes, so
    // comparing the results is enough.
    SQLite::Statement q(db, "SELECT * FROM horoscopes ORDER BY id");
    QByteArray bytes;
    while (q.executeStep())
        bytes += storedRowBytes(q) + '\n';
    return bytes;
}

// Saves a calculated chart and hands back the copy read from the database, not the object that was
// saved. save() must have filled in the id by the time it returns, because open() is given
// *chart->id.
RadixHoroscopePtr reloadedChart(const QString& name)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    RadixHoroscope::save(chart);
    return RadixHoroscope::open(*chart->id);
}

// The fields a user can type into: line edits and spin boxes, shown and enabled (a spin box's
// or drop-down's own line edit is reached through it).
QList<QWidget*> fieldsOf(QWidget* content)
{
    QList<QWidget*> out;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        // A spin box holds a QLineEdit as its child. Without this test one control would be listed
        // twice, as the box and as its inner editor.
        QWidget* parent = w->parentWidget();
        const bool inner = parent && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent));
        // isVisible() is false as soon as an ancestor is hidden, so fields on a page that is not
        // showing are left out.
        if (field && !inner && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            out << w;
    }
    return out;
}

// A closing dialog can still be a child of the host, so those are skipped. The snapshot before a
// key press and the check after it both use this list.
QList<AppDialog*> openDialogs(QWidget* host)
{
    QList<AppDialog*> out;
    for (AppDialog* d : host->findChildren<AppDialog*>())
        if (!d->isClosing())
            out << d;
    return out;
}

// window() has to run before sweep() or closeAll(), which both dereference m_root. sweep() leaves
// no dialog or route open when it succeeds, so sweeps can follow one another in the same window.
class EnterSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        // The database is replaced before the manager starts, so init() does not meet the charts
        // of an earlier test.
        freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
        EnterKeyGuard::install();
        // Notes the pages this fixture is about to add, for TearDown to take back. It must run
        // before the registrations below, after which canOpen() would no longer tell the new pages
        // from the old.
        for (const QString& route : AppRouter::routeNames())
            if (!AppRouter::canOpen(route))
                m_added << AppRouter::pageOf(route);
        EphemerisPage::registerPage();
        QuartalsPage::registerPage();
        TransitPage::registerPage();
        NotesPage::registerPage();
        ImportHoroscopesPage::registerPage();
        PrintPreviewScreen::registerPage();
        registerRoutePages();
    }
    void TearDown() override
    {
        // The window and its pages go first, while the manager and the page registrations still
        // stand.
        m_root.reset();
        settle();
        HoroscopeManager::reset();
        for (const QString& page : m_added)
            AppRouter::unregisterPage(page);
    }
    Navigator* window()
    {
        MyAppOptions o;
        o.checkForUpdates = false;
        m_root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        m_root->resize(1400, 900);
        m_root->show();
        // Qt gives keyboard focus within the active window, and sweep() relies on setFocus()
        // taking effect.
        QApplication::setActiveWindow(m_root.get());
        settle();
        return m_root->navigator();
    }

    // Presses Enter in every field of what `open` shows and
    // checks what the key left behind; `mayClose` for a page whose fields submit it (it is
    // opened again for the next field).
    void sweep(const QString& what, const std::function<QWidget*()>& open, bool mayClose = false)
    {
        QWidget* content = open();
        ASSERT_NE(content, nullptr) << what.toStdString();
        // The first opening fixes the number of rounds. The widgets are looked up again in each
        // round, because a reopened page has new ones and the old pointers would dangle.
        const int fieldCount = int(fieldsOf(content).size());
        for (int i = 0; i < fieldCount; ++i) {
            const QList<QWidget*> fields = fieldsOf(content);
            // Stops the sweep if the page now shows fewer fields than at first, before the index
            // can run past the list.
            ASSERT_LT(i, fields.size()) << what.toStdString();
            QWidget* field = fields[i];
            // Put together before the key press, since the field may no longer exist when a
            // message needs its name.
            const QString name = what + QStringLiteral(" field ") + QString::number(i) + QStringLiteral(" ") +
                                 QString::fromLatin1(field->metaObject()->className()) + QStringLiteral(" ") +
                                 field->objectName();
            const QList<AppDialog*> dialogs = openDialogs(m_root.get());
            const int depth = m_root->navigator()->depth();
            const QList<HoroscopePtr> charts = HoroscopeManager::horoscopes();
            const HoroscopePtr current = HoroscopeManager::current();
            // Turns null if the key destroys the page, which a plain pointer could not show.
            QPointer<QWidget> alive(content);

            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            settle();

            EXPECT_TRUE(HoroscopeManager::horoscopes() == charts) << "a chart appeared: " << name.toStdString();
            EXPECT_TRUE(HoroscopeManager::current() == current) << "another chart is shown: " << name.toStdString();
            for (AppDialog* d : openDialogs(m_root.get()))
                EXPECT_TRUE(dialogs.contains(d)) << "a question appeared: " << name.toStdString();
            // A smaller depth is no new route; it counts as a closed page just below.
            EXPECT_LE(m_root->navigator()->depth(), depth) << "a route appeared: " << name.toStdString();
            const bool closed = !alive || !alive->isVisible() || m_root->navigator()->depth() < depth;
            if (!mayClose) {
                EXPECT_FALSE(closed) << "the page closed: " << name.toStdString();
            }
            // A page that went (or anything that came) is put back for the next field.
            if (closed || openDialogs(m_root.get()) != dialogs) {
                // A failed ASSERT returns from sweep() alone, so the calling test goes on with its
                // next page.
                ASSERT_TRUE(closeAll()) << name.toStdString();
                content = open();
                ASSERT_NE(content, nullptr) << what.toStdString();
            }
            ++m_fields;
        }
        ASSERT_TRUE(closeAll()) << what.toStdString();
    }

    bool closeAll()
    {
        for (AppDialog* d : openDialogs(m_root.get()))
            d->closeWith({});
        while (m_root->navigator()->depth() > 0)
            m_root->navigator()->pop();
        // Closing may take a few turns of the event loop; the result is false if a dialog is still
        // open when the wait runs out.
        const bool closed = waitFor([&] { return openDialogs(m_root.get()).isEmpty(); });
        settle();
        return closed;
    }

    std::unique_ptr<MyApp> m_root;
    QStringList m_added;
    int m_fields = 0;
};

} // namespace

TEST_F(EnterSweep, EnterInAnyFieldOfAnyPageOrDialogDoesOnlyThatFieldsJob)
{
    reloadedChart(QStringLiteral("Anna"));
    RadixHoroscopePtr partner = reloadedChart(QStringLiteral("Cili"));
    RadixHoroscopePtr current = reloadedChart(QStringLiteral("Béla"));
    // Set after the load and not saved, so the chart in memory differs from the one read from its
    // row, and a save set off by Enter would have something to write.
    current->description = QStringLiteral("leírás");
    HoroscopeManager::open(current);
    settle();
    // Taken after the chart is opened, so whatever opening itself stores is already in the
    // baseline.
    QByteArray rows = chartRows();
    Navigator* nav = window();

    // The route table: the sign-in screen and the home screen are the window's own pages.
    int swept = 0;
    for (const QString& route : AppRouter::routeNames()) {
        if (route == QStringLiteral("/home") || route == QStringLiteral("/login") || route == QStringLiteral("/settings"))
            continue;
        // A route without a registered page fails the test instead of being passed over unseen.
        ASSERT_TRUE(AppRouter::canOpen(route)) << route.toStdString();
        sweep(route, [&]() -> QWidget* {
            if (!nav->pushNamed(route, {{QStringLiteral("horoscope"), HoroscopePtr(current)}}))
                return nullptr;
            settle();
            // A route may open as a dialog or as a page, so the fields are sought in the top
            // dialog if there is one, else in the current page.
            AppDialog* d = nav->topDialog();
            return d ? d->content() : nav->currentPage();
        }, AppRouter::pageOf(route) == QStringLiteral("EditHoroscopeDialog")); // its fields submit the form
        ++swept;
    }
    // A page without fields passes sweep() with no key pressed, so these two totals guard against
    // a run that tested next to nothing.
    EXPECT_GT(swept, 10);
    EXPECT_GT(m_fields, 40) << "the fields were found";

    // The settings window's pages, each from the grid.
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/settings")));
    settle();
    auto* settings = qobject_cast<SettingsPage*>(nav->topDialog()->content());
    ASSERT_NE(settings, nullptr);
    QStringList pages;
    // The routes are copied as strings, because the tiles belong to the window that closeAll()
    // closes next.
    for (SettingsItem* tile : settings->home()->rootPage()->grid()->items())
        pages << tile->route();
    ASSERT_TRUE(closeAll());
    ASSERT_EQ(pages.size(), 10);
    for (const QString& page : pages) {
        // A reopened settings page starts from a new settings window, so no round depends on the
        // state the previous one left behind.
        sweep(QStringLiteral("/settings") + page, [&]() -> QWidget* {
            if (!nav->pushNamed(QStringLiteral("/settings")))
                return nullptr;
            settle();
            auto* s = qobject_cast<SettingsPage*>(nav->topDialog()->content());
            QWidget* shown = s ? s->home()->navigator()->pushNamed(page) : nullptr;
            settle();
            return shown;
        });
    }

    EXPECT_EQ(chartRows(), rows) << "the stored charts are as they were";

    // The registered dialog no route shows: the pair dialog.
    HoroscopeManager::open(partner);
    settle();
    // A new baseline, since opening the partner chart may itself have stored something.
    rows = chartRows();
    sweep(QStringLiteral("OpenSynastryDialog"), [&]() -> QWidget* {
        // Looks up the page's factory and calls it with empty route settings, then wraps the
        // finished page in a dialog as its content.
        QWidget* page = AppRouter::registeredPage(QStringLiteral("OpenSynastryDialog"))(RouteSettings{});
        AppDialog* d = showAppDialog(m_root.get(), [page] { return page; });
        settle();
        return d ? d->content() : nullptr;
    });

    EXPECT_EQ(chartRows(), rows) << "the stored charts are as they were";
}
