// The life-event scheme page on a real "horoscopes.db": the cells, the search, the editor and
// its dialog's save, rename and delete, the restore, and the dialog opened on a search.
#include "paged_table_support.h"

#include "core/db.h"
#include "storage/events.h"
#include "storage/horoscopes.h"
#include "storage/life_event_list_query.h"
#include "storage/horoscope.h"
#include "ui/editing/life_events_page.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/settings/life_event_scheme_editor.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/toast.h"

#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

// The macro specialises a Qt template, so it has to stay at global scope and come before the first
// value<LifeEventDTO>() below. Every lookup in the page's model goes through that conversion,
// because the model hands its records out as QVariant.
Q_DECLARE_METATYPE(orvelle::LifeEventDTO)

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Each test runs against a database file made afresh, so the expected counts start from the 56
// default schemes: one insert gives 57, one insert and one delete give 56 again. Rows a test wants
// in the first read must be written before open().
class LifeEventSchemes : public PagedPageTest<LifeEventSchemesPage> {
protected:
    // The order matters: DB::path() is used only after initPath(), and the old file is removed
    // before Horoscopes::init() creates the tables again. Without the removal, the schemes one
    // test adds, renames or deletes would change the counts in the next.
    void SetUp() override
    {
        PagedPageTest::SetUp();
        DB::initPath();
        QFile::remove(DB::path(DB::horoscopesFile));
        Horoscopes::init();
    }
    // Shows the page and then loads its rows, so a caller can read cells at once. The width is
    // that of the window; the default of 1000 leaves the editor's columns side by side, while 600
    // makes it stack them.
    LifeEventSchemesPage* open(const QString& search = {}, int width = 1000)
    {
        show([&](QWidget* parent, OneShot::Factory timers) { return new LifeEventSchemesPage(search, parent, std::move(timers)); },
             width);
        loadPages();
        return page;
    }
    // Setting the text does not bring new rows by itself. A test calls debounce->fire() afterwards
    // and counts only then.
    void search(const QString& text)
    {
        // Typed as a whole: the test keyboard knows no accented letters.
        page->searchField()->setText(text);
    }
    // Finds a row by its exact name and gives nullopt when there is none. The number is a position
    // in the list as it is now loaded, so it must be looked up again after a reset, a rename or a
    // delete. Tests that dereference it unchecked rely on a default scheme being present.
    std::optional<int> rowOf(const QString& name)
    {
        return page->model()->rowWhere([&](const QVariant& r) { return r.value<LifeEventDTO>().name == name; });
    }
    QString cell(int row, int column) { return page->model()->index(row, column).data().toString(); }
    // Gives nullptr while no editor is open. The tests therefore poll it both ways: for a pointer
    // after a click that opens the editor, and for nullptr after one that should close it.
    LifeEventSchemeDialog* editorDialog() { return openContent<LifeEventSchemeDialog>(host.get()); }
};

} // namespace

TEST_F(LifeEventSchemes, RowsShowHousesPlanetsDirectionAndPriorityBadge)
{
    {
        // The row is written before the page is opened, and the block closes this connection
        // first. The page's own count then includes it: 56 defaults and this one make the 57 in
        // the search field's hint.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The houses are stored out of order on purpose of the check below: '8,10,5' has to appear
        // as "5, 8, 10". That is an order by number; sorted as text, 10 would come first.
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines, aspect_direction, priority)"
                " VALUES ('Fourth', '8,10,5', 'AB', 1, 4)");
    }
    open();
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 57."));
    const std::optional<int> child = rowOf(QStringLiteral("Gyermek házassága"));
    ASSERT_TRUE(child);
    EXPECT_EQ(cell(*child, 1), QStringLiteral("1, 5, 11"));
    EXPECT_EQ(cell(*child, 2), QStringLiteral("\u2013"));
    EXPECT_EQ(cell(*child, 3), QStringLiteral("Any"));
    EXPECT_EQ(cell(*child, 4), QStringLiteral("3. priority"));
    EXPECT_EQ(page->model()->index(*child, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0x1E, 0x88, 0xE5));

    const std::optional<int> fourth = rowOf(QStringLiteral("Fourth"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(cell(*fourth, 1), QStringLiteral("5, 8, 10"));
    EXPECT_EQ(cell(*fourth, 2), QStringLiteral("AB"));
    // The planets are stored as letters, and the cell's text is those same letters. The font
    // family is what turns them into planet signs on screen, so the text check alone would pass
    // even if the user saw a plain "AB".
    EXPECT_EQ(page->model()->index(*fourth, 2).data(Qt::FontRole).value<QFont>().family(), QStringLiteral("Orvel"));
    EXPECT_EQ(cell(*fourth, 3), QStringLiteral("Receding"));
    EXPECT_EQ(cell(*fourth, 4), QStringLiteral("4. priority"));
    EXPECT_TRUE(page->model()->index(*fourth, 4).data(PagedTableModel::BadgeRole).toBool());
    EXPECT_GE(page->table()->width(), LifeEventSchemesPage::leastTableWidth);
}

TEST_F(LifeEventSchemes, TheSearchIsBoundDebouncedAndAnEmptyListIgnoresTheKeys)
{
    open();
    // Two edits are made before the timer fires once, so the text is back to what the list was
    // loaded with. The firing must notice that nothing differs and leave the 56 rows in place.
    search(QStringLiteral("há"));
    search(QString());
    debounce->fire();
    EXPECT_EQ(page->model()->count(), 56) << "typed and undone: no reload";

    // A quote pasted into the SQL text would end its string literal and make the statement fail.
    // As a bound value it is an ordinary character that no scheme contains, so the result is an
    // empty list and not an error.
    search(QStringLiteral("'"));
    debounce->fire();
    EXPECT_EQ(page->model()->count(), 0) << "a quote is text";
    EXPECT_TRUE(page->searchField()->placeholderText().isEmpty());
    page->table()->setFocus();
    // With no rows there is nothing to move to in either direction. Both keys are sent because
    // each has its own end of the list to run past, and neither may leave a selection behind.
    QTest::keyClick(page->table(), Qt::Key_Down);
    QTest::keyClick(page->table(), Qt::Key_Up);
    EXPECT_FALSE(page->model()->selected());

    // The search starts from an empty list here, which shows that a search without results does
    // not keep the next one from loading rows.
    search(QStringLiteral("házasság"));
    debounce->fire();
    EXPECT_EQ(page->model()->count(), 4);
}

TEST_F(LifeEventSchemes, TheEditorStartsEmptyKeepsTheOrderOfTickingAndStacksAt600)
{
    open();
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    LifeEventSchemeDialog* d = nullptr;
    // The predicate stores the pointer as it tests it, so when the wait succeeds d is the very
    // dialog that was found. The same pattern serves wherever a dialog is awaited in these tests.
    ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
    LifeEventSchemeEditor* e = d->editor();
    EXPECT_EQ(d->deleteButton(), nullptr);
    // The focus is asked of the window and not of the application, so the check does not depend on
    // the desktop having made the test window active.
    EXPECT_TRUE(waitFor([&] { return e->nameField()->window()->focusWidget() == e->nameField(); }));
    EXPECT_TRUE(e->priorityButton(1)->isChecked());
    EXPECT_TRUE(e->directionButton(LifeEventAspectDirection::ANY)->isChecked());
    EXPECT_EQ(e->result(), LifeEventDTO{});
    EXPECT_FALSE(e->stacked()) << "a 1000 px window";

    // The click goes near the left edge at half height, where the check mark sits. The default
    // target of a test click is the widget's centre, and in a check box wider than its label that
    // point can lie outside the part that reacts.
    QTest::mouseClick(e->houseBox(5), Qt::LeftButton, {}, QPoint(8, e->houseBox(5)->height() / 2));
    QTest::mouseClick(e->houseBox(1), Qt::LeftButton, {}, QPoint(8, e->houseBox(1)->height() / 2));
    e->planetBox(Planet::MARS)->setChecked(true);
    e->planetBox(Planet::MARS)->setChecked(false);
    // House 5 was ticked before house 1, and the result keeps that order; the sorting seen in the
    // table belongs to the cell, not to the stored value. Mars was ticked and unticked again, so
    // no planet may remain.
    EXPECT_EQ(e->result().analogies, (QList<int>{5, 1}));
    EXPECT_TRUE(e->result().determines.isEmpty());

    // Cancel, its question answered Discard, stores nothing.
    QTest::keyClicks(e->nameField(), QStringLiteral("Unsaved"));
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    SaveChangesDialog* asked = nullptr;
    ASSERT_TRUE(waitFor([&] { return (asked = openContent<SaveChangesDialog>(host.get())) != nullptr; }));
    QTest::mouseClick(asked->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(countSchemes(db, QStringLiteral("Unsaved")), 0);

    // The limit belongs to the stacked side: 600 stacks and 601 does not. The editor is built here
    // without a dialog, straight in a window of the wanted width, so no dialog margins shift the
    // limit.
    for (auto [width, stacked] : {std::pair{600, true}, std::pair{601, false}}) {
        auto window = hostWindow(width, 700);
        auto* editor = new LifeEventSchemeEditor(std::nullopt, window.get());
        editor->show();
        settle();
        // A window that came out at another width would test the wrong side of the limit, so the
        // width is asserted before the layout is judged.
        ASSERT_EQ(window->width(), width);
        EXPECT_EQ(editor->stacked(), stacked) << width;
    }
}

// Qt's own warnings about font sizes, kept while it lives.
struct FontWarnings {
    // Qt takes a plain function as its message handler, so there is no object to hold state in,
    // and the former handler is kept in a static member. Only one FontWarnings may live at a time:
    // a second would save handle() as its own predecessor, and forwarding a message would then
    // call itself without end.
    FontWarnings() { previous = qInstallMessageHandler(&FontWarnings::handle); }
    ~FontWarnings() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages about a point size, such as Qt's complaint about a size of zero or less, are
        // collected and not passed on. All others go to the former handler, so the rest of the log
        // is not lost while the object lives.
        if (message.contains(QLatin1String("Point size")))
            seen() << message;
        else if (previous)
            previous(type, context, message);
    }
    // The list is a static inside the function and outlives each FontWarnings object. A test must
    // clear it before it starts to collect, or it would also judge lines kept earlier.
    static QStringList& seen()
    {
        static QStringList lines;
        return lines;
    }
    static inline QtMessageHandler previous = nullptr;
};

TEST_F(LifeEventSchemes, InASixHundredWindowEveryBoxOfTheEditorCanBeReachedAndItsFontsAreValid)
{
    FontWarnings::seen().clear();
    const FontWarnings warnings;
    // At 600 pixels the editor takes its stacked form, which is taller than the wide one. The
    // boxes may then be out of view until scrolled to, and this test is about whether scrolling
    // does reach them.
    open(QString(), 600);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    LifeEventSchemeDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
    AppDialog* dialog = AppDialog::of(d);
    settle();
    EXPECT_TRUE(dialog->rect().contains(dialog->box()->geometry()));
    LifeEventSchemeEditor* e = d->editor();
    QList<QCheckBox*> boxes{e->houseBox(7), e->houseBox(8), e->houseBox(9)};
    for (Planet p : {Planet::SATURN, Planet::NEPTUNE, Planet::PLUTO})
        boxes << e->planetBox(p);
    for (QCheckBox* box : boxes) {
        SCOPED_TRACE(box->text().toStdString());
        // The walk goes from the box up to the dialog and scrolls every scroll area it meets, so
        // nested areas are handled too. A single call on the nearest one could leave the box
        // hidden by an outer area.
        for (QWidget* w = box->parentWidget(); w && w != dialog; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                scroll->ensureWidgetVisible(box, 0, 0);
        settle();
        // The position is taken after the scrolling has settled and is expressed in the
        // coordinates of the dialog's visible box. A check box that is only partly inside fails,
        // since the whole rectangle must be contained.
        const QRect inBox(box->mapTo(dialog->box(), QPoint()), box->size());
        EXPECT_TRUE(dialog->box()->rect().contains(inBox)) << "cut by the dialog";
    }
    EXPECT_TRUE(FontWarnings::seen().isEmpty()) << FontWarnings::seen().join(QLatin1Char('\n')).toStdString();
    QLabel* title = nullptr;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->property("role") == QStringLiteral("dialogTitle"))
            title = l;
    ASSERT_NE(title, nullptr);
    // QFontInfo gives the size in pixels that is really used. QFont::pixelSize() is -1 for a font
    // whose size was set in points, so the two fonts could not be compared through it.
    EXPECT_GT(QFontInfo(title->font()).pixelSize(), QFontInfo(d->font()).pixelSize()) << "the title is larger";
}

// The count read as the page is made failed unseen: the page said "Searching among 0." with no
// scheme and the reason only in the log, and stayed empty. The failure is told now, and the
// table is read again after the next synchronisation.
TEST_F(LifeEventSchemes, ATableThatCannotBeReadIsToldAndReadAgainAfterTheNextSynchronisation)
{
    // Each call opens its own connection and closes it on return. The table's new name is
    // therefore in force, and no handle of the test is left open, when the page reads the file.
    const auto renameTable = [](const char* sql) {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec(sql);
    };
    renameTable("ALTER TABLE life_event_schemes RENAME TO schemes_away");
    open();
    EXPECT_EQ(page->model()->count(), 0);
    QStringList told;
    for (Toast* t : host->findChildren<Toast*>())
        told << t->title();
    // The size is asserted, not just expected, because told[0] is read next. Exactly one toast is
    // wanted: a failed read is told once, not once for every query that needed the table.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The list could not be read: "))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("no such table"))) << told[0].toStdString();

    renameTable("ALTER TABLE schemes_away RENAME TO life_event_schemes");
    // Giving the table its name back does not tell the page anything. The event is what makes it
    // read again, and loadPages() then brings the rows in before they are counted.
    Events::trigger(QStringLiteral("sync.ready"));
    settle();
    loadPages();
    EXPECT_EQ(page->model()->count(), int(LifeEventDTO::all().size()));
    EXPECT_TRUE(rowOf(QStringLiteral("Házasság")));
}

TEST_F(LifeEventSchemes, ARenameKeepsTheOldSchemeAndDeleteAsksFirst)
{
    open();
    const std::optional<int> row = rowOf(QStringLiteral("Házasság"));
    ASSERT_TRUE(row);
    page->editLifeEvent(page->model()->record(*row).value<LifeEventDTO>());
    LifeEventSchemeDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
    // The field still holds the old name, so it is selected for the typing to replace it.
    // Otherwise the keys would be added to "Házasság".
    d->editor()->nameField()->selectAll();
    QTest::keyClicks(d->editor()->nameField(), QStringLiteral("Marriage 2"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
    settle();
    // The save has written to the database, but the page still shows the rows it had loaded, so
    // the same row number is valid here. After the reset below it need not be.
    EXPECT_EQ(page->model()->record(*row).value<LifeEventDTO>().name, QStringLiteral("Házasság")) << "until reloaded";
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        EXPECT_EQ(countSchemes(db, QStringLiteral("Marriage 2")), 1);
    }
    page->model()->reset();
    settle();
    loadPages();
    EXPECT_TRUE(rowOf(QStringLiteral("Házasság")));
    EXPECT_TRUE(rowOf(QStringLiteral("Marriage 2")));
    // The rename has stored a second scheme and left the first in place, so the count goes from 56
    // to 57.
    EXPECT_EQ(page->model()->count(), 57);

    // Delete: Cancel to the question keeps the editor; Yes removes the row.
    const int k = *rowOf(QStringLiteral("Házasság"));
    // The name of the following row is noted before the delete. When row k is gone, that scheme
    // has to move up into k, which shows that the right row was removed and the others kept their
    // order.
    const QString next = page->model()->record(k + 1).value<LifeEventDTO>().name;
    page->editLifeEvent(page->model()->record(k).value<LifeEventDTO>());
    ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
    auto question = [&] {
        // The editor is itself shown in an AppDialog under the same host, so the search leaves out
        // the one whose content is d. It also leaves out closing dialogs, or the second question
        // could be mistaken for the first. After a timeout the result is nullptr, which the
        // callers assert against.
        AppDialog* found = nullptr;
        waitFor([&] {
            for (AppDialog* a : host->findChildren<AppDialog*>())
                if (!a->isClosing() && a->content() != d)
                    found = a;
            return found != nullptr;
        });
        return found;
    };
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    AppDialog* q = question();
    ASSERT_NE(q, nullptr);
    q->closeWith(false);
    settle();
    EXPECT_EQ(editorDialog(), d);
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    q = question();
    ASSERT_NE(q, nullptr);
    q->closeWith(true);
    ASSERT_TRUE(waitFor([&] { return page->model()->count() == 56; }));
    EXPECT_EQ(page->model()->record(k).value<LifeEventDTO>().name, next);
}

// A new scheme, or a rename, onto the name of another scheme asks before that scheme's values
// are replaced; Cancel leaves it and returns to the name. A scheme saved under its own name asks
// nothing.
TEST_F(LifeEventSchemes, ANameAnotherSchemeHoldsIsReplacedOnlyWhenAnswered)
{
    open();
    const LifeEventDTO diploma{QStringLiteral("Diploma"), {3, 9}, {Planet::MERCURY, Planet::JUPITER},
                               LifeEventAspectDirection::ANY, 2};
    auto stored = [] {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return LifeEventDTO::find(db, QStringLiteral("Diploma"));
    };
    // The literal above repeats a default scheme by hand. This check stops the test early if the
    // default differs, before the later comparisons with it can mislead.
    ASSERT_EQ(stored(), diploma);
    auto question = [&]() -> AppDialog* {
        AppDialog* found = nullptr;
        waitFor([&] {
            for (AppDialog* a : host->findChildren<AppDialog*>())
                if (!a->isClosing() && a->content()->objectName() == QStringLiteral("schemeExistsDialog"))
                    found = a;
            return found != nullptr;
        }, 2000);
        return found;
    };
    // ASSERT macros return from the function they stand in, so inside this lambda they end only
    // the lambda. The caller goes on, and its own waits and checks then show that the button was
    // not pressed.
    auto answer = [&](AppDialog* q, const QString& button) {
        auto* content = qobject_cast<AbstractDialog*>(q->content());
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->button(button), nullptr) << button.toStdString();
        QTest::mouseClick(content->button(button), Qt::LeftButton);
        settle();
    };

    struct Case {
        const char* what;
        std::optional<QString> edited; // none: a new scheme
    };
    // Both ways of reaching a taken name are tried. House 1 is ticked in each, so the stored
    // houses tell where the values came from: a new scheme gives just {1}, while the edited one
    // gives its own two houses with 1 added at the end, three in all.
    for (const Case& c : {Case{"new", std::nullopt}, Case{"rename", QStringLiteral("Házasság")}}) {
        SCOPED_TRACE(c.what);
        if (c.edited)
            page->editLifeEvent(page->model()->record(*rowOf(*c.edited)).value<LifeEventDTO>());
        else
            QTest::mouseClick(page->newButton(), Qt::LeftButton);
        LifeEventSchemeDialog* d = nullptr;
        ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
        LifeEventSchemeEditor* e = d->editor();
        e->nameField()->setFocus();
        e->nameField()->selectAll();
        QTest::keyClicks(e->nameField(), "Diploma");
        QTest::mouseClick(e->houseBox(1), Qt::LeftButton, {}, QPoint(8, e->houseBox(1)->height() / 2));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        AppDialog* q = question();
        ASSERT_NE(q, nullptr) << "asked before replacing";
        bool named = false;
        for (QLabel* l : q->content()->findChildren<QLabel*>())
            named = named || l->text().contains(QStringLiteral("\"Diploma\" already exists"));
        EXPECT_TRUE(named);
        answer(q, QStringLiteral("Cancel"));
        EXPECT_EQ(editorDialog(), d) << "the editor stays, for another name";
        EXPECT_EQ(QApplication::focusWidget(), e->nameField());
        // Diploma is read from the file again while the editor is still open, to show that asking
        // has not written anything yet.
        EXPECT_EQ(stored(), diploma);

        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        q = question();
        ASSERT_NE(q, nullptr);
        answer(q, QStringLiteral("Replace"));
        ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->analogies.size(), c.edited ? 3 : 1) << "the edited values, house I added";
        EXPECT_EQ(stored()->analogies.last(), 1);
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // An empty name counts the whole table. Replacing adds no row, and the renamed scheme
        // stays under its old name, so both rounds end at 56.
        EXPECT_EQ(countSchemes(db, QString()), 56);
        // Diploma gets its houses, planets and priority back, 'CF' being the letters for Mercury
        // and Jupiter. The second round compares the stored scheme with the same literal before it
        // replaces anything, and would fail on the values left by the first.
        db.exec("UPDATE life_event_schemes SET analogies = '3,9', determines = 'CF', priority = 2 "
                "WHERE name = 'Diploma'");
        page->model()->reset();
        loadPages();
    }

    // Its own name: saved at once.
    page->editLifeEvent(diploma);
    LifeEventSchemeDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
    settle();
    QTest::mouseClick(d->editor()->houseBox(1), Qt::LeftButton, {}, QPoint(8, d->editor()->houseBox(1)->height() / 2));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    // If the question about a taken name did appear here, the editor would stay open behind it and
    // this wait would run out. The closing is thus the proof that a scheme may be saved under its
    // own name unasked.
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
    settle();
    EXPECT_EQ(stored()->analogies, (QList<int>{3, 9, 1}));
}

TEST_F(LifeEventSchemes, CancelWithChangesAsksAsTheChartEditorDoesAndEnterInTheNameTakesTheForm)
{
    open();
    const LifeEventDTO diploma{QStringLiteral("Diploma"), {3, 9}, {Planet::MERCURY, Planet::JUPITER},
                               LifeEventAspectDirection::ANY, 2};
    auto stored = [](const QString& name) {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return LifeEventDTO::find(db, name);
    };
    // A lambda that returns a value cannot use ASSERT, so a timeout is only recorded here and
    // nullptr comes back. That is why the callers assert the pointer before they use it.
    auto opened = [&] {
        LifeEventSchemeDialog* d = nullptr;
        EXPECT_TRUE(waitFor([&] { return (d = editorDialog()) != nullptr; }));
        settle();
        return d;
    };
    auto asked = [&] {
        SaveChangesDialog* q = nullptr;
        waitFor([&] { return (q = openContent<SaveChangesDialog>(host.get())) != nullptr; }, 2000);
        return q;
    };
    auto tick = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); };

    // Unchanged, Cancel leaves at once.
    page->editLifeEvent(diploma);
    LifeEventSchemeDialog* d = opened();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
    EXPECT_EQ(openContent<SaveChangesDialog>(host.get()), nullptr);

    // Changed, Cancel and Escape ask; the question's Cancel keeps the editor as it was left.
    page->editLifeEvent(diploma);
    d = opened();
    ASSERT_NE(d, nullptr);
    // House 5 is not among Diploma's 3 and 9, so this one tick is enough to make the form differ
    // from what it was opened with.
    tick(d->editor()->houseBox(5));
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    SaveChangesDialog* q = asked();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->titleLabel()->text(), QStringLiteral("Unsaved changes"));
    QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openContent<SaveChangesDialog>(host.get()) == nullptr; }));
    settle();
    ASSERT_EQ(editorDialog(), d);
    EXPECT_TRUE(d->editor()->houseBox(5)->isChecked());
    QTest::keyClick(d->editor()->nameField(), Qt::Key_Escape);
    q = asked();
    ASSERT_NE(q, nullptr) << "Escape asks as Cancel does";
    QTest::mouseClick(q->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr; }));
    EXPECT_EQ(stored(QStringLiteral("Diploma")), diploma) << "discarded";

    // Save in the question goes through OK: a name another scheme holds is asked about too.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    d = opened();
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->editor()->nameField(), "Diploma");
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    q = asked();
    ASSERT_NE(q, nullptr);
    QTest::mouseClick(q->saveButton(), Qt::LeftButton);
    // Unlike asked(), this looks once and returns without waiting. It can therefore be polled for
    // the question to appear and, after its Cancel, for it to disappear.
    auto existsQuestion = [&]() -> AbstractDialog* {
        for (AppDialog* a : host->findChildren<AppDialog*>())
            if (!a->isClosing() && a->content()->objectName() == QStringLiteral("schemeExistsDialog"))
                return qobject_cast<AbstractDialog*>(a->content());
        return nullptr;
    };
    AbstractDialog* exists = nullptr;
    ASSERT_TRUE(waitFor([&] { return (exists = existsQuestion()) != nullptr; }));
    QTest::mouseClick(exists->button(QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return existsQuestion() == nullptr; }));
    EXPECT_EQ(editorDialog(), d);
    EXPECT_EQ(stored(QStringLiteral("Diploma")), diploma);

    // Enter in the name field is OK: a new name is stored, the dialog closes.
    d->editor()->nameField()->selectAll();
    QTest::keyClicks(d->editor()->nameField(), "Diploma2");
    tick(d->editor()->houseBox(10));
    QTest::keyClick(d->editor()->nameField(), Qt::Key_Return);
    // Both conditions are waited for together, as a closed dialog alone would not show that the
    // new scheme had reached the file.
    ASSERT_TRUE(waitFor([&] { return editorDialog() == nullptr && stored(QStringLiteral("Diploma2")); }));
    EXPECT_EQ(stored(QStringLiteral("Diploma2"))->analogies, QList<int>{10});
}

TEST_F(LifeEventSchemes, RestoreLeavesTheDefaultsAndTheChartsEvents)
{
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // One scheme is added and one default removed, so the count is 56 before the restore and
        // 56 after it. The number alone proves nothing here; the two lookups by name at the end
        // do.
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines, aspect_direction, priority) VALUES ('Mine', '', '', 0, 1)");
        db.exec("DELETE FROM life_event_schemes WHERE name = 'Házasság'");
    }
    open();
    ASSERT_EQ(page->model()->count(), 56);
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    RestoreConfirmDialog* question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = openContent<RestoreConfirmDialog>(host.get())) != nullptr; }));
    QTest::mouseClick(question->button(QStringLiteral("Yes")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openContent<RestoreConfirmDialog>(host.get()) == nullptr; }));
    settle();
    loadPages();
    EXPECT_EQ(page->model()->count(), 56);
    EXPECT_FALSE(rowOf(QStringLiteral("Mine")));
    EXPECT_TRUE(rowOf(QStringLiteral("Házasság")));
}

TEST_F(LifeEventSchemes, TheDialogOpensTheListOnTheSearchAndCloses)
{
    // This test does not go through open(), so the fixture's page is not set and must not be used.
    // The page is reached through the dialog that was found.
    host = hostWindow(1200, 900);
    host->show();
    settle();
    AppDialog* shown = showLifeEventsSettingsDialog(host.get(), QStringLiteral("házasság"));
    ASSERT_NE(shown, nullptr);
    LifeEventSchemesDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = openContent<LifeEventSchemesDialog>(host.get())) != nullptr; }));
    EXPECT_EQ(d->page()->model()->count(), 4);
    EXPECT_EQ(d->page()->searchField()->text(), QStringLiteral("házasság"));
    EXPECT_LE(shown->box()->width(), 1024);
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return openContent<LifeEventSchemesDialog>(host.get()) == nullptr; }));
}

TEST_F(LifeEventSchemes, TheChartEditorsButtonListsTheSchemesOfTheTypedName)
{
    host = hostWindow(1200, 900);
    auto* events = new LifeEventsPage({}, nullptr, RadixHoroscope::defaultLocation(), true, {}, {}, host.get());
    events->resize(900, 700);
    events->show();
    settle();
    // The chooser's search is taken from the name typed in the chart's editor. The text is the
    // same as in the test above, so the same four schemes are expected.
    events->nameField()->setText(QStringLiteral("házasság"));
    auto* button = events->findChild<QToolButton*>(QStringLiteral("lifeEventSchemes"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    LifeEventSchemesDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = openContent<LifeEventSchemesDialog>(host.get())) != nullptr; }));
    EXPECT_EQ(d->page()->model()->count(), 4);
}
