// Closing the window while a page or a dialog holds typed work: the chart editor as a page of a
// narrow window and as a box over a wide one, an editor on a modified chart, and a settings
// record being edited. The close asks once for everything, and its Save takes the typed work in
// before it saves.
#include "ui_support.h"
#include "ui_test_support.h"
#include "home_screen_support.h"
#include "route_pages.h"

#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "storage/suggestions.h"
#include "storage/horoscope_manager.h"
#include "storage/life_event_dto.h"
#include "storage/notebook_entry.h"
#include "support/chart_database.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/editing/life_events_page.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/app_router.h"
#include "ui/settings/life_event_scheme_editor.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_navigator.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/window/app_window_caption.h"
#include "ui/window/home_screen.h"
#include "ui/window/my_app.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QToolButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Takes the place of the desktop's window services, keeping just the flag that says whether
// closing is to be intercepted and ignoring every other call.
class CloseTestWindowServices : public WindowServices {
public:
    // Static because the window takes ownership of the object, while start() still has to read the
    // flag. It is therefore shared by all tests, and SetUp clears it.
    static inline bool prevent = false;
    void setBrightness(Brightness) override {}
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}
};

// The desktop's close, as the window system hands it to a window (WM_DELETE_WINDOW, which
// Alt+F4 sends to the window holding the focus).
void closeFromDesktop(QWidget* window)
{
    QCloseEvent close;
    // Qt marks events from the window system as spontaneous, and code can tell them from a close()
    // made by the program. The flag has no public setter, so the helper from QtTest sets it.
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Sent to the native window behind the widget, as the desktop would do, so the widget must be
    // a top-level one that has been shown. sendEvent() returns after delivery, which lets the
    // event live on the stack.
    QApplication::sendEvent(window->windowHandle(), &close);
}

// Types into the field as a person does, giving it the focus first.
void typeKeyByKey(QWidget* field, const QString& text)
{
    field->setFocus();
    typeText(field, text);
}

using S = EditHoroscopePageState;

// Each test starts with a fresh chart database and an empty chart manager, then opens the window
// itself through start(), because the width decides whether an editor appears as a page or in a
// box.
class WindowClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
        // Cleared so that the wait in a test's first start() cannot be met by what an earlier
        // test's window left.
        CloseTestWindowServices::prevent = false;
        HomeScreen::registerPage(withWheelPage());
        registerRoutePages();
    }
    void TearDown() override
    {
        // The window is destroyed before the manager is emptied and its pages are unregistered, so
        // it never runs without them.
        root.reset();
        HoroscopeManager::reset();
        AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
        AppRouter::unregisterPage(QStringLiteral("EditHoroscopeDialog"));
        // Some tests end in English; the language is shared by the whole run.
        useLanguage(QStringLiteral("hu"));
    }
    // May be called again within a test, and the tests that loop over widths do so. A failed
    // ASSERT in here returns from this helper only, not from the test that called it.
    void start(int width, bool frameless = false)
    {
        // The previous window goes before the next is built. From here until it is looked up
        // again, screen points to a destroyed widget.
        root.reset();
        MyAppOptions o;
        o.checkForUpdates = false;
        o.frameless = frameless;
        o.windowServices = std::make_unique<CloseTestWindowServices>();
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        root->resize(width, 850);
        root->show();
        // Later steps ask the application for its focus widget and its modal box, so the window
        // must count as the active one.
        QApplication::setActiveWindow(root.get());
        settle();
        screen = root->findChild<HomeScreen*>();
        // The tests' closes rely on the window having asked for interception. Without the wait, a
        // close sent too early could come before the window is ready to put its question.
        ASSERT_TRUE(waitFor([] { return CloseTestWindowServices::prevent; }));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the native window and not to a chosen widget, so shortcuts such as
        // Ctrl+N and F10 take the route they take for a user.
        QTest::keyClick(root->windowHandle(), key, modifiers);
        settle();
    }
    // The chart editor the keys opened, whole, as a page or in its box.
    EditHoroscopeDialog* editor()
    {
        EditHoroscopeDialog* found = nullptr;
        // A closed editor may stay among the children until it is deleted, hence the isClosed()
        // test. If none appears in time the result is null, which callers must check.
        waitFor([&] {
            for (EditHoroscopeDialog* d : root->findChildren<EditHoroscopeDialog*>())
                if (d->isVisible() && !d->isClosed())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Where the desktop's close goes: the box over the window has the focus, else the window.
    QWidget* focusedWindow()
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? modal : root.get();
    }
    // Finds the question by its object name, because an editor asks about its own changes with the
    // same dialog class. It gives null when nothing has appeared after three seconds.
    SaveChangesDialog* quitQuestion()
    {
        SaveChangesDialog* q = nullptr;
        waitFor([&] {
            // Cleared on each round of the wait, so a dialog seen earlier and closed meanwhile is
            // not returned.
            q = nullptr;
            for (SaveChangesDialog* d : root->findChildren<SaveChangesDialog*>())
                if (d->objectName() == QStringLiteral("quitConfirmDialog") && !d->isClosed())
                    q = d;
            return q != nullptr;
        }, 3000);
        return q;
    }
    // Waits for every save question to close, the editor's own as well as the quit's. Tests call
    // it after Cancel so that a following quitQuestion() finds a new dialog and not the old one.
    bool questionGone()
    {
        return waitFor([&] {
            for (SaveChangesDialog* d : root->findChildren<SaveChangesDialog*>())
                if (!d->isClosed())
                    return false;
            return true;
        });
    }
    std::unique_ptr<MyApp> root;
    HomeScreen* screen = nullptr;
};

TEST_F(WindowClose, TheDesktopsCloseAsksAboutANewChartTypedAsAPageOrInTheBox)
{
    for (int width : {600, 1600}) {
        SCOPED_TRACE(width);
        start(width);
        press(Qt::Key_N, Qt::ControlModifier);
        EditHoroscopeDialog* dialog = editor();
        ASSERT_NE(dialog, nullptr);
        // At 600 pixels the editor is a page and AppDialog::of() gives null; at 1600 it sits in a
        // box.
        EXPECT_EQ(AppDialog::of(dialog) != nullptr, width == 1600);
        typeKeyByKey(dialog->page()->nameField(), QStringLiteral("Zárási teszt"));
        // Name and year are all that is typed, so the chart stays incomplete and the question has
        // something to name but nothing it can save.
        typeKeyByKey(dialog->page()->field(S::Year), QStringLiteral("1977"));

        closeFromDesktop(focusedWindow());
        SaveChangesDialog* q = quitQuestion();
        ASSERT_NE(q, nullptr) << "the close asks";
        EXPECT_TRUE(root->isVisible());
        EXPECT_EQ(q->titleLabel()->text(), QStringLiteral("Kilépés megerősítése"));
        // The label holds a heading and then one name on each line. The name is the one typed in
        // the form, as the chart does not exist yet.
        EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                  QStringLiteral("Nem mentett változások:\nZárási teszt"));
        // An incomplete chart cannot be saved: Save waits, saying why.
        EXPECT_FALSE(q->saveButton()->isEnabled());
        EXPECT_FALSE(q->saveButton()->toolTip().isEmpty());

        // Cancel keeps the window and the form as typed.
        QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(questionGone());
        settle();
        EXPECT_TRUE(root->isVisible());
        // The same object, not merely an equal one: the form was left alone and not rebuilt.
        ASSERT_EQ(editor(), dialog);
        EXPECT_EQ(dialog->page()->nameField()->text(), QStringLiteral("Zárási teszt"));

        // Discard quits, keeping nothing.
        closeFromDesktop(focusedWindow());
        // The earlier Cancel must not be remembered as an answer; a second close asks afresh.
        q = quitQuestion();
        ASSERT_NE(q, nullptr);
        QTest::mouseClick(q->discardButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
        // The typed chart never reached the manager.
        EXPECT_TRUE(HoroscopeManager::isEmpty());
    }
}

// Run in both languages, since the program draws this caption itself and a page that covered it
// would leave a narrow window without a close button.
TEST_F(WindowClose, TheChartEditorAsAPageLeavesTheCaptionAndItsCloseButtonToUse)
{
    for (const QString language : {QStringLiteral("hu"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        useLanguage(language);
        start(600, true); // frameless, as the program makes it
        ASSERT_NE(root->routeCaption(), nullptr);
        EXPECT_FALSE(root->routeCaption()->isVisible()) << "the home screen shows its own caption";
        press(Qt::Key_N, Qt::ControlModifier);
        EditHoroscopeDialog* dialog = editor();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(AppDialog::of(dialog), nullptr) << "a page at 600 px";
        typeKeyByKey(dialog->page()->nameField(), QStringLiteral("Zárási teszt"));

        AppWindowCaption* caption = root->routeCaption();
        ASSERT_TRUE(caption->isVisible());
        QToolButton* close = caption->closeButton();
        const QPoint middle = close->mapTo(root.get(), close->rect().center());
        // childAt() gives the topmost child at a point, so a page or overlay reaching across the
        // caption would be returned in place of the button.
        EXPECT_EQ(root->childAt(middle), close) << "nothing lies over the caption's close button";
        // bottom() is the last row that still belongs to the caption. For a caption 32 pixels high
        // at the top it is 31, and the form may begin at 32.
        EXPECT_GE(dialog->mapTo(root.get(), QPoint()).y(), caption->geometry().bottom() + 1)
            << "the form starts below the caption";

        // This close comes from a click inside the window and not from the desktop, yet it must
        // lead to the same question.
        QTest::mouseClick(close, Qt::LeftButton);
        SaveChangesDialog* q = quitQuestion();
        ASSERT_NE(q, nullptr) << "the caption's close asks about the typed chart";
        QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(questionGone());
        settle();
        EXPECT_TRUE(root->isVisible());

        // Back on the home screen its own caption shows again, once.
        Navigator::of(dialog)->pop();
        settle();
        // Two captions exist, the window's own for pages and the home screen's, and only one may
        // show at a time.
        EXPECT_FALSE(caption->isVisible());
        EXPECT_TRUE(screen->caption()->isVisible());
    }
}

// Anna stored, with one life event, and opened.
RadixHoroscopePtr openAnna()
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    LifeEvent::Options e;
    e.name = QStringLiteral("Esküvő");
    e.analogies = {7};
    // The event takes its place from the chart's options, so the location has to be set before
    // this.
    stored->lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 12), *o.location, e)};
    // The result is calculated before saving, so the stored chart is a complete one.
    stored->result = Calc::radixFromHoroscope(stored->chartFields());
    RadixHoroscope::save(stored);
    // Saving gives the chart its id. The tests work on a copy read back from the database, so a
    // change they find later is their own and not left from building the chart.
    RadixHoroscopePtr anna = RadixHoroscope::open(*stored->id);
    HoroscopeManager::open(anna);
    settle();
    return anna;
}

TEST_F(WindowClose, SaveInTheQuitQuestionSavesWhatTheOpenEditorHolds)
{
    for (int width : {600, 1600}) {
        SCOPED_TRACE(width);
        start(width);
        RadixHoroscopePtr anna = openAnna();
        // Set by hand, so the chart counts as changed apart from its editor. The quit then has two
        // sources of unsaved work for one chart and must not list it twice.
        anna->isModified = true;

        press(Qt::Key_F4);
        EditHoroscopeDialog* dialog = editor();
        ASSERT_NE(dialog, nullptr);
        // Renamed in the form too: the chart and its editor still make one entry.
        dialog->page()->nameField()->setFocus();
        // End puts the cursor behind the stored name, so the typed part is added to it: "Anna"
        // becomes "Anna Kovács".
        QTest::keyClick(dialog->page()->nameField(), Qt::Key_End);
        typeText(dialog->page()->nameField(), QStringLiteral(" Kovács"));
        QPlainTextEdit* comment = dialog->page()->commentField();
        typeKeyByKey(comment, QStringLiteral("Zárás előtt írt megjegyzés"));
        ASSERT_TRUE(dialog->hasTypedWork());

        closeFromDesktop(focusedWindow());
        SaveChangesDialog* q = quitQuestion();
        ASSERT_NE(q, nullptr);
        // The entry carries the chart's present name, not the one typed in the form, which is
        // taken in only by Save.
        EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                  QStringLiteral("Nem mentett változások:\nAnna"))
            << "the chart and its editor are one entry";
        ASSERT_TRUE(q->saveButton()->isEnabled());
        QTest::mouseClick(q->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
        // The flag is read on the object that was open, the texts below on a copy from the
        // database. Together they show that the typed work went through the chart and reached the
        // disk.
        EXPECT_FALSE(anna->isModified);
        const RadixHoroscopePtr saved = RadixHoroscope::open(*anna->id);
        EXPECT_EQ(saved->description, QStringLiteral("Zárás előtt írt megjegyzés"));
        EXPECT_EQ(saved->name(), QStringLiteral("Anna Kovács"));
        // The manager outlives the window, so without this the next width would begin with Anna
        // still open.
        HoroscopeManager::closeAll();
    }
}

TEST_F(WindowClose, ANotebookWithEntriesIsNamedBeforeTheQuitDropsIt)
{
    start(1600);
    RadixHoroscopePtr anna = openAnna();
    // Adding an entry leaves isModified false, as the next line makes sure. The question must
    // therefore come from the notebook itself and not from a changed chart.
    addNotebookEntry(*anna, NotebookEntry{ChartDateTime(2020, 3, 1, 9), QStringLiteral("Interjú")});
    ASSERT_FALSE(anna->isModified);

    closeFromDesktop(focusedWindow());
    SaveChangesDialog* q = quitQuestion();
    ASSERT_NE(q, nullptr) << "a chart with notebook entries and nothing else changed still asks";
    // The entries are not stored with the chart, so Save has nothing to offer and is hidden, not
    // just disabled as for an incomplete chart.
    EXPECT_TRUE(q->saveButton()->isHidden()) << "nothing Save could keep";
    EXPECT_FALSE(q->discardButton()->isHidden());
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
              QStringLiteral("Nem mentett változások:\nAnna jegyzetfüzete (1 bejegyzés, kilépéskor elvész)"));
    QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(questionGone());
    settle();
    EXPECT_TRUE(root->isVisible());
    // Cancel has to leave the notebook as it was; the second close below relies on the entry still
    // being there.
    EXPECT_EQ(notebookEntries(*anna).size(), 1);

    // One entry in English is one entry.
    useLanguage(QStringLiteral("en"));
    closeFromDesktop(focusedWindow());
    q = quitQuestion();
    ASSERT_NE(q, nullptr);
    // The count decides the wording: with 1 it must read "entry", not "entries". The language was
    // changed while the window was open, so the question takes its texts when it is made.
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
              QStringLiteral("Unsaved changes:\nAnna's notebook (1 entry, lost on quitting)"));
    QTest::mouseClick(q->discardButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    HoroscopeManager::closeAll();
}

TEST_F(WindowClose, ChangedLifeEventsAreNamedByTheirChartAndSavedByTheQuit)
{
    for (int width : {600, 1600}) {
        SCOPED_TRACE(width);
        start(width);
        RadixHoroscopePtr anna = openAnna();
        ASSERT_FALSE(anna->isModified);
        Navigator::of(screen)->pushNamed(QStringLiteral("/lifeevents"));
        LifeEventsDialog* events = nullptr;
        // The dialog is looked up on each round and tested for null before its visibility, as it
        // appears only after the route has been opened.
        ASSERT_TRUE(waitFor([&] {
            events = root->findChild<LifeEventsDialog*>();
            return events && events->isVisible();
        }));
        QComboBox* priority = events->page()->priorityBox();
        priority->setFocus();
        QTest::keyClick(priority, Qt::Key_Down);
        // The list counts from 0 and the stored priority from 1, so index 1 here is the priority 2
        // read back after the quit. Down must have moved exactly one step for that to hold.
        ASSERT_EQ(priority->currentIndex(), 1);

        closeFromDesktop(focusedWindow());
        SaveChangesDialog* q = quitQuestion();
        ASSERT_NE(q, nullptr);
        // The entry names the chart that owns the events, not the event "Esküvő" whose priority
        // was changed.
        EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                  QStringLiteral("Nem mentett változások:\nAnna"));
        QTest::mouseClick(q->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
        const RadixHoroscopePtr saved = RadixHoroscope::open(*anna->id);
        // Still one event: the change replaced the stored one and did not add a second.
        ASSERT_EQ(saved->lifeEvents.size(), 1);
        EXPECT_EQ(saved->lifeEvents[0]->priority, 2);
        HoroscopeManager::closeAll();
    }
}

TEST_F(WindowClose, TheEditorsCancelAsksAboutChangesAsEscapeDoes)
{
    start(1600);
    press(Qt::Key_N, Qt::ControlModifier);
    EditHoroscopeDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    // Unchanged, Cancel closes at once.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Waits for the dialog to be deleted and not only closed, because findChildren() also returns
    // closed ones. The check below then shows that no question was put.
    EXPECT_TRUE(waitFor([&] { return root->findChildren<EditHoroscopeDialog*>().isEmpty(); }));
    EXPECT_TRUE(root->findChildren<SaveChangesDialog*>().isEmpty());

    press(Qt::Key_N, Qt::ControlModifier);
    dialog = editor();
    ASSERT_NE(dialog, nullptr);
    typeKeyByKey(dialog->page()->nameField(), QStringLiteral("Egész képlet"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    SaveChangesDialog* asked = nullptr;
    // quitQuestion() would miss this one, as it accepts only the dialog named for quitting. The
    // different title confirms that the editor is asking, not the window.
    ASSERT_TRUE(waitFor([&] { return (asked = openContent<SaveChangesDialog>(root.get())) != nullptr; }));
    EXPECT_EQ(asked->titleLabel()->text(), QStringLiteral("Nem mentett változások"));
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(questionGone());
    settle();
    ASSERT_EQ(editor(), dialog) << "the typed chart stays";
    EXPECT_EQ(dialog->page()->nameField()->text(), QStringLiteral("Egész képlet"));

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return (asked = openContent<SaveChangesDialog>(root.get())) != nullptr; }));
    QTest::mouseClick(asked->discardButton(), Qt::LeftButton);
    // Discard answers the question and must also close the editor beneath it, without the chart
    // being created.
    EXPECT_TRUE(waitFor([&] { return root->findChildren<EditHoroscopeDialog*>().isEmpty(); }));
    EXPECT_TRUE(HoroscopeManager::isEmpty());
}

TEST_F(WindowClose, ANewSettlementTypedOverTheEditorIsStoredByTheQuit)
{
    // An empty gazetteer for this test, the one before it put back afterwards.
    DB::initPath();
    const QString gazetteer = DB::path(DB::citiesFile);
    const QString kept = gazetteer + QStringLiteral(".kept-by-test");
    QFile::remove(kept);
    QFile::rename(gazetteer, kept);
    // The destructor restores the file however the test ends: a failed ASSERT leaves the body by a
    // plain return, and code at the end would be skipped.
    struct PutBack {
        QString from, to;
        ~PutBack()
        {
            // QFile::rename() does not replace an existing file, so the test's gazetteer has to go
            // before the kept one can take its name.
            QFile::remove(to);
            QFile::rename(from, to);
        }
    } putBack{kept, gazetteer};
    // The connection is a temporary that closes at the end of this statement, so the file is free
    // before the window uses it. The table starts empty, which the count at the end depends on.
    SQLite::Database(DB::open(DB::citiesFile))
        .exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude REAL,"
              " longitude REAL)");
    start(1600);
    press(Qt::Key_N, Qt::ControlModifier);
    EditHoroscopeDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    // The settlement's form opens on top of the chart editor, so two forms are open when the close
    // arrives.
    QTest::mouseClick(dialog->page()->placeField()->addButton(), Qt::LeftButton);
    City* settlement = nullptr;
    ASSERT_TRUE(waitFor([&] { return (settlement = root->findChild<City*>()) && settlement->isVisible(); }));
    typeKeyByKey(settlement->nameField(), QStringLiteral("Tápiószőlős"));

    closeFromDesktop(focusedWindow());
    SaveChangesDialog* q = quitQuestion();
    ASSERT_NE(q, nullptr);
    // Only the settlement is listed: the chart editor below it is open too, but nothing was typed
    // into it.
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
              QStringLiteral("Nem mentett változások:\nTápiószőlős"));
    QTest::mouseClick(q->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    // Searched by the beginning of the name. One hit can only be the settlement just typed, as the
    // table had no rows before.
    const QList<Suggestion> stored = fetchCitySuggestions(QStringLiteral("Tápió"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].city, QStringLiteral("Tápiószőlős"));
}

TEST_F(WindowClose, ASettingsRecordBeingTypedIsNamedAndSavedByTheQuit)
{
    start(1600);
    // The record is reached through two boxes, the list of schemes and the form for a new one, and
    // the close arrives while both are open.
    ASSERT_NE(showLifeEventsSettingsDialog(screen, QString()), nullptr);
    LifeEventSchemesDialog* list = nullptr;
    ASSERT_TRUE(waitFor([&] { return (list = openContent<LifeEventSchemesDialog>(root.get())) != nullptr; }));
    QTest::mouseClick(list->page()->newButton(), Qt::LeftButton);
    LifeEventSchemeDialog* record = nullptr;
    ASSERT_TRUE(waitFor([&] { return (record = openContent<LifeEventSchemeDialog>(root.get())) != nullptr; }));
    typeKeyByKey(record->editor()->nameField(), QStringLiteral("Költözés külföldre"));

    closeFromDesktop(focusedWindow());
    SaveChangesDialog* q = quitQuestion();
    ASSERT_NE(q, nullptr);
    // The list of schemes holds no typed work, so the record's own name stands alone.
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
              QStringLiteral("Nem mentett változások:\nKöltözés külföldre"));
    QTest::mouseClick(q->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    // Read after the window has gone, so the name comes from storage and not from a form.
    QStringList names;
    for (const LifeEventDTO& s : LifeEventDTO::all())
        names << s.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Költözés külföldre")));
}

// The default scheme of a name, read back from the chart database.
std::optional<LifeEventDTO> storedScheme(const QString& name)
{
    // A connection of its own for each call, so the result is what has been written and not what
    // the window holds.
    SQLite::Database db = DB::open(DB::horoscopesFile);
    return LifeEventDTO::find(db, name);
}

// The new record takes the name of a scheme that exists, so saving it would replace that one. The
// quit must put the same question as the editor's OK: Cancel gives up the quit, and Replace lets
// both the saving and the closing go on.
TEST_F(WindowClose, SaveInTheQuitQuestionAsksAsTheSchemeEditorsOkBeforeReplacingAScheme)
{
    for (const auto& [width, name] : {std::pair{700, QStringLiteral("Baleset")}, std::pair{1600, QStringLiteral("Diploma")}}) {
        SCOPED_TRACE(width);
        start(width);
        const std::optional<LifeEventDTO> before = storedScheme(name);
        ASSERT_TRUE(before);
        // The form will hold house 1 alone. Had the stored scheme the same value already, the
        // final comparison could not tell a replacement from nothing having happened.
        ASSERT_NE(before->analogies, QList<int>{1});

        // F10, the life events' tile, New.
        press(Qt::Key_F10);
        SettingsPage* settings = nullptr;
        ASSERT_TRUE(waitFor([&] { return (settings = root->findChild<SettingsPage*>()) && settings->isVisible(); }));
        QTest::mouseClick(settings->home()->rootPage()->tile(QStringLiteral("/life_events")), Qt::LeftButton);
        LifeEventSchemesPage* schemes = nullptr;
        // The settings move to the list page in their own time. The cast gives null while another
        // page is current, and the button must be visible before it is clicked.
        ASSERT_TRUE(waitFor([&] {
            schemes = qobject_cast<LifeEventSchemesPage*>(settings->home()->navigator()->currentPage());
            return schemes && schemes->newButton() && schemes->newButton()->isVisible();
        }));
        QTest::mouseClick(schemes->newButton(), Qt::LeftButton);
        LifeEventSchemeDialog* record = nullptr;
        ASSERT_TRUE(waitFor([&] { return (record = openContent<LifeEventSchemeDialog>(root.get())) != nullptr; }));
        settle();
        typeKeyByKey(record->editor()->nameField(), name);
        QCheckBox* first = record->editor()->houseBox(1);
        // A check box reacts only on its square and its text, and the middle of a wide one may be
        // empty. Eight pixels from the left hits the square.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));

        // Used before both answers. The lambda returns nothing because ASSERT needs that, and a
        // failed one ends only the lambda; the caller notices when existsQuestion() finds no
        // dialog.
        auto saveFromTheQuitQuestion = [&] {
            closeFromDesktop(focusedWindow());
            SaveChangesDialog* q = quitQuestion();
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                      QStringLiteral("Nem mentett változások:\n") + name);
            QTest::mouseClick(q->saveButton(), Qt::LeftButton);
        };
        // Recognises the question by the object name of its content. Boxes that are closing are
        // passed over, so the second call cannot pick up the question cancelled before.
        auto existsQuestion = [&]() -> AbstractDialog* {
            AbstractDialog* found = nullptr;
            waitFor([&] {
                for (AppDialog* a : root->findChildren<AppDialog*>())
                    if (!a->isClosing() && a->content()->objectName() == QStringLiteral("schemeExistsDialog"))
                        found = qobject_cast<AbstractDialog*>(a->content());
                return found != nullptr;
            }, 3000);
            return found;
        };

        // The editor's own question; its Cancel stops the quit and returns to the editor.
        saveFromTheQuitQuestion();
        AbstractDialog* exists = existsQuestion();
        ASSERT_NE(exists, nullptr) << "the quit's Save asks as OK does";
        QTest::mouseClick(exists->button(QStringLiteral("Mégse")), Qt::LeftButton);
        ASSERT_TRUE(questionGone());
        settle();
        EXPECT_TRUE(root->isVisible());
        EXPECT_EQ(openContent<LifeEventSchemeDialog>(root.get()), record);
        // The focus goes back to the field that caused the clash, ready for another name.
        EXPECT_EQ(QApplication::focusWidget(), record->editor()->nameField());
        // The whole record is compared with the copy read at the start, so a partial write before
        // the answer would show.
        EXPECT_EQ(storedScheme(name), before);

        // Replace: stored as typed, and the window closes.
        saveFromTheQuitQuestion();
        exists = existsQuestion();
        ASSERT_NE(exists, nullptr);
        QTest::mouseClick(exists->button(QStringLiteral("Felülírás")), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
        const std::optional<LifeEventDTO> after = storedScheme(name);
        ASSERT_TRUE(after);
        // The one box ticked in the form, house 1, takes the place of the old list and is not
        // added to it.
        EXPECT_EQ(after->analogies, QList<int>{1});
        // The priority was not touched in the form, so its starting value is stored.
        EXPECT_EQ(after->priority, 1);
        // The scheme has been overwritten in the database; a fresh one gives the next width the
        // default schemes again.
        freshChartDatabase();
    }
}

// Two kinds of unsaved work at once: Anna can be saved and the new chart cannot. Save does what is
// possible and then gives up the quit, so the unfinished form is not lost.
TEST_F(WindowClose, SaveSavesAModifiedChartBesideAHalfTypedNewOneAndStaysOnTheForm)
{
    for (const auto& [width, language] : {std::pair{600, QStringLiteral("hu")}, std::pair{1600, QStringLiteral("en")}}) {
        SCOPED_TRACE(width);
        useLanguage(language);
        start(width);
        RadixHoroscopePtr anna = openAnna();

        // The stored chart changed through its editor and Enter.
        press(Qt::Key_F4);
        EditHoroscopeDialog* dialog = editor();
        ASSERT_NE(dialog, nullptr);
        typeKeyByKey(dialog->page()->commentField(), QStringLiteral("Megjegyzés"));
        // Enter confirms the editor from the name field; in the comment, a multi-line field, it
        // would only start a new line.
        dialog->page()->nameField()->setFocus();
        // Turns null by itself when the dialog is deleted, so the wait below accepts a closed
        // dialog as well as one already gone without touching freed memory.
        QPointer<EditHoroscopeDialog> edited(dialog);
        QTest::keyClick(dialog->page()->nameField(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !edited || edited->isClosed(); }));
        settle();
        // Confirming the editor only changes the open chart. Writing it to the database is left to
        // the quit's Save, which is what the later check reads back.
        ASSERT_TRUE(anna->isModified);

        // A new chart with only its name.
        press(Qt::Key_N, Qt::ControlModifier);
        EditHoroscopeDialog* fresh = editor();
        ASSERT_NE(fresh, nullptr);
        typeKeyByKey(fresh->page()->nameField(), QStringLiteral("Félkész"));

        closeFromDesktop(focusedWindow());
        SaveChangesDialog* q = quitQuestion();
        ASSERT_NE(q, nullptr);
        // The open form's name comes first and the changed chart after it.
        EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                  language == QLatin1String("hu") ? QStringLiteral("Nem mentett változások:\nFélkész\nAnna")
                                                  : QStringLiteral("Unsaved changes:\nFélkész\nAnna"));
        // One chart that can be saved is enough to enable Save, whereas an incomplete form alone
        // leaves it disabled, as the close at the end shows.
        ASSERT_TRUE(q->saveButton()->isEnabled()) << "Anna can be saved";
        QTest::mouseClick(q->saveButton(), Qt::LeftButton);

        // Anna is saved; the window stays on the form, which says what it still lacks.
        AbstractDialog* told = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (AppDialog* a : root->findChildren<AppDialog*>())
                if (!a->isClosing() && a->content()->objectName() == QStringLiteral("alert"))
                    told = qobject_cast<AbstractDialog*>(a->content());
            return told != nullptr;
        }, 3000));
        const QString text = told->findChild<QLabel*>(QStringLiteral("dialogText"))->text();
        EXPECT_TRUE(text.contains(QStringLiteral("Félkész"))) << text.toStdString();
        // The text includes the form's own account of what it lacks, so the message and the form
        // cannot disagree.
        EXPECT_TRUE(text.contains(fresh->typedWorkProblem())) << text.toStdString();
        EXPECT_TRUE(root->isVisible());
        // The quit was stopped only after Anna had been dealt with: her flag is cleared and the
        // comment is in the database although the window stays.
        EXPECT_FALSE(anna->isModified);
        EXPECT_EQ(RadixHoroscope::open(*anna->id)->description, QStringLiteral("Megjegyzés"));
        ASSERT_EQ(editor(), fresh);
        EXPECT_EQ(fresh->page()->nameField()->text(), QStringLiteral("Félkész"));

        // Once told, the form is there to finish; the next close asks about it alone.
        QPointer<AbstractDialog> alert(told);
        QTest::mouseClick(told->buttons().last(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !alert || alert->isClosed(); }));
        settle();
        closeFromDesktop(focusedWindow());
        q = quitQuestion();
        ASSERT_NE(q, nullptr);
        // Anna is no longer pending, so the incomplete form is all that remains and Save has
        // nothing it could do.
        EXPECT_FALSE(q->saveButton()->isEnabled());
        QTest::mouseClick(q->discardButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
        HoroscopeManager::closeAll();
    }
}

} // namespace
