// The detailed search's builder driven by mouse and keys: the Add menu, the choosers, moves by
// dragging a handle, the emptied-group cascade, and the export and import dialogs.
#include "calc/calc.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/browser/search_filters_dialog.h"
#include "ui/browser/search_filters_page.h"
#include "ui/ui_support.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace orvelle {
namespace {

using namespace test;

// Runs the builder page over a fresh chart database. The page works on the filters member in
// place, so a test can fill it before open() or read it back afterwards. Conditions are looked up
// as tree nodes and their widgets by node through in(); the page rebuilds its widgets after a
// change, so a test should fetch them again instead of keeping pointers.
class SearchFiltersPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = App::currentLanguageCode();
        quietUi();
        useLanguage(QStringLiteral("en"));
        freshChartDatabase();
    }
    void TearDown() override
    {
        // Destroys the page while the filters member it works on still exists.
        host.reset();
        settle();
        useLanguage(m_language);
    }
    // The text goes through importJson(), so it has to be a document the import accepts; other
    // content must be put into filters beforehand. Settling lets the item widgets be built before
    // a test looks for them. The page belongs to the window, so the pointer dies with it.
    SearchFiltersPage* open(const char* documentText = nullptr)
    {
        host = hostWindow(900, 900);
        auto* layout = new QVBoxLayout(host.get());
        page = new SearchFiltersPage(filters, host.get());
        layout->addWidget(page);
        if (documentText)
            page->importJson(QString::fromUtf8(documentText));
        settle();
        return page;
    }
    SearchNode* root() { return page->tree().root(); }
    SearchNode* item(SearchNode* group, int i) { return group->items().at(size_t(i)).get(); }
    // Leaves out the root's own operator and negation; nested groups are written in full.
    QString tree() { return fromStd(root()->toJson()["conditions"].dump()); }
    QString previewText() { return page->preview()->toPlainText(); }
    // Null when the item has no such widget, which tests also use to show that a chooser is
    // absent. Most callers use the result unchecked, so a wrong name ends in a crash rather than a
    // failed check.
    template <class W>
    W* in(const SearchNode* node, const char* name)
    {
        QWidget* shown = page->itemWidget(node);
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return nullptr;
        // The nearest one: a group card also holds the widgets of its items.
        for (W* w : shown->findChildren<W*>(QLatin1String(name)))
            if (w->parentWidget() == shown || w->parentWidget()->parentWidget() == shown)
                return w;
        return nullptr;
    }
    // The root has no card of its own, so its button is looked for in the "searchItems" widget.
    // Only a direct child counts, which keeps the Add buttons of nested groups out.
    QToolButton* addButtonOf(const SearchNode* group)
    {
        QWidget* scope = group == root() ? page->findChild<QWidget*>("searchItems") : page->itemWidget(group);
        for (QToolButton* b : scope->findChildren<QToolButton*>("addButton"))
            if (b->parentWidget() == scope)
                return b;
        return nullptr;
    }
    // Opens the button's menu with a click and answers the menu's entries.
    QMenu* openMenu(QToolButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = nullptr;
        waitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return menu;
    }
    // Separators become "-", so one list comparison covers the entries, their order and the
    // dividing line.
    static QStringList entries(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Clicks where the entry is drawn instead of triggering its action, so the menu has to be open
    // and not null. It returns right after the click and does not touch the menu again. An entry
    // that is not found is a failure, but the test goes on.
    void choose(QMenu* menu, const QString& entry)
    {
        for (QAction* a : menu->actions())
            if (a->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                settle();
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
    void add(SearchNode* group, const QString& entry) { choose(openMenu(addButtonOf(group)), entry); }
    // Presses the item's handle, drags it over the drop zone and lets go there.
    void drag(SearchNode* node, SearchNode* group, int index)
    {
        QWidget* handle = in<QWidget>(node, "dragHandle");
        ASSERT_NE(handle, nullptr);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // This first short move starts the drag. The drop zones get a height only then, so the
        // target cannot be measured before it.
        QTest::mouseMove(handle, start + QPoint(0, 20));
        settle();
        ASSERT_EQ(page->dragging(), node);
        // The index names a gap, counted with the dragged item still in place: with three items, 0
        // is above the first and 3 below the last.
        QWidget* zone = page->dropZone(group, index);
        ASSERT_NE(zone, nullptr);
        ASSERT_GT(zone->height(), 0) << "zones open while dragging";
        // While a button is held, the widget that was pressed keeps getting the mouse events. The
        // zone's centre is therefore turned into the handle's own coordinates, where it may lie
        // far outside the handle.
        const QPoint over = handle->mapFromGlobal(zone->mapToGlobal(zone->rect().center()));
        QTest::mouseMove(handle, over);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
        settle();
        EXPECT_EQ(page->dragging(), nullptr);
        EXPECT_EQ(page->dropZone(root(), 0)->height(), 0) << "zones close after the drop";
    }

    QString m_language;
    std::unique_ptr<QWidget> host;
    Json filters = Json::object();
    SearchFiltersPage* page = nullptr;
};

// A tag read that fails for another reason than damage is told on screen, not only logged.
TEST_F(SearchFiltersPageTest, TagsThatCannotBeReadAreToldOnTheWindow)
{
    {
        // The connection lives in its own block, so it is closed before the page reads. Dropping
        // one table makes the read of the tags fail while the database file itself stays intact.
        SQLite::Database db(DB::path(DB::horoscopesFile).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE tags");
    }
    const LogCapture quiet;
    open();
    QStringList shown;
    for (Toast* t : host->findChildren<Toast*>())
        shown << t->title();
    // Exactly one message is expected. It ends with the reason for the failure, whose wording is
    // not fixed here, so just the beginning is compared.
    EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.value(0).startsWith(QStringLiteral("The tags could not be read: ")))
        << shown.value(0).toStdString();
}

TEST_F(SearchFiltersPageTest, AddMenuOffersGroupsDownToTheNestingLimitAndChoosersEditTheCondition)
{
    open();
    EXPECT_NE(page->findChild<QLabel*>("emptyHint"), nullptr);
    EXPECT_EQ(previewText(), "Any horoscope");
    QMenu* menu = openMenu(addButtonOf(root()));
    ASSERT_NE(menu, nullptr);
    // Used twice: after "Group" and a separator for the root's menu, and alone for the group at
    // the nesting limit.
    const QStringList kinds{"Planet in house", "Planet in zodiac", "Planet in decade", "Planet aspect",
                            "Planet position (from-to)", "House in zodiac", "House in decade", "House lord in house",
                            "House position (from-to)", "Aspect pattern", "Tag"};
    EXPECT_EQ(entries(menu), QStringList({"Group", "-"}) + kinds);
    choose(menu, "Planet in house");
    ASSERT_EQ(root()->items().size(), 1u);
    EXPECT_EQ(tree(), R"([{"type":"planetInHouse","planet":"A","house":1}])");
    EXPECT_EQ(page->findChild<QLabel*>("emptyHint"), nullptr);

    // The house chooser takes a key press; the map and the sentence follow at once.
    auto* house = in<QComboBox>(item(root(), 0), "chooser_house");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->itemText(0), "I. house") << "no blank entry in a planet-in-house list";
    // On a closed combo box Down selects the next entry at once, so one press is a full choice and
    // takes the house from 1 to 2.
    house->setFocus();
    QTest::keyClick(house, Qt::Key_Down);
    settle();
    EXPECT_EQ(tree(), R"([{"type":"planetInHouse","planet":"A","house":2}])");
    EXPECT_EQ(previewText(), "A → 2. house");
    // The rebuilt chooser keeps the keys, so the next press goes on from there.
    house = in<QComboBox>(item(root(), 0), "chooser_house");
    // Asks the window for its focus widget rather than calling hasFocus(), which would also need
    // the window to be active.
    ASSERT_TRUE(waitFor([&] { return house->window()->focusWidget() == house; }));
    QTest::keyClick(house, Qt::Key_Down);
    // Fetched again because the Down before it may already have replaced the chooser. Down and Up
    // cancel out, so house 2 must remain.
    QTest::keyClick(in<QComboBox>(item(root(), 0), "chooser_house"), Qt::Key_Up);
    settle();
    EXPECT_EQ(tree(), R"([{"type":"planetInHouse","planet":"A","house":2}])");

    // Groups nest three deep; the deepest group's menu offers conditions only.
    SearchNode* group = root();
    // New items go to the end, so size - 1 is the group just added; in the root it is index 1,
    // after the planet condition. Each round then goes one level down.
    for (int depth = 1; depth <= 3; ++depth) {
        add(group, "Group");
        group = item(group, int(group->items().size()) - 1);
        ASSERT_TRUE(group->isGroup());
        ASSERT_EQ(group->depth(), depth);
    }
    menu = openMenu(addButtonOf(group));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu), kinds);
    choose(menu, "Tag");
    EXPECT_EQ(group->items().front()->condition().dump(), R"({"type":"tag","tag":null})");
    EXPECT_NE(in<QLabel>(group->items().front().get(), "noTags"), nullptr) << "no stored tags: a hint, no chooser";

    // The connector switches the group's operator; denying a nested group marks it in the sentence.
    auto* pill = page->findChild<QToolButton*>("connectorPill");
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), "AND");
    choose(openMenu(pill), "OR");
    EXPECT_EQ(root()->op(), "OR");
    EXPECT_EQ(page->findChild<QToolButton*>("connectorPill")->text(), "OR");
    // Item 1 is the outermost of the three nested groups. In the sentence each group adds a pair
    // of brackets around the tag, which has no value and reads as a bare "#", and the denial
    // stands before them all.
    SearchNode* nested = item(root(), 1);
    QTest::mouseClick(in<QAbstractButton>(nested, "denySwitch"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(nested->negated());
    EXPECT_EQ(previewText(), "A → 2. house OR NO (((#)))");
}

TEST_F(SearchFiltersPageTest, ChoosersShowTheirFallbackForOddValuesAndWriteOnlyWhenChosen)
{
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("INSERT INTO horoscopes (name, date_time, city, country, time_zone_name, long_deg, lat_deg) "
                "VALUES ('A', 3.0e8, 'Budapest', 'HU', 'Europe/Budapest', 19, 47)");
        // One tag is stored with spaces around it and out of alphabetical order; the page's list
        // is expected to hold it trimmed and sorted.
        db.exec("INSERT INTO tags VALUES (1, ' work '), (1, 'family')");
    }
    // Through the filter map, which keeps a kind the import would refuse.
    filters = Json::parse(R"({"logicGroups":[{"conditions":[
        {"type":"planetAspect","planet1":null,"planet2":null,"aspect":"zz"},
        {"type":"planetRange","planet":"C","mode":"between","fromZodiac":"b","fromDeg":45,"toZodiac":"c","toDeg":12.7},
        {"type":"aspectPattern","pattern":"nosuch"},
        {"type":"tag","tag":"gone"},
        {"type":"houseLordInHouse","lordOf":10,"inHouse":null},
        {"type":"housePosition","house":3,"zodiac":"a"},
        {"type":"mystery","planet":"B","house":4}]}]})");
    open();
    ASSERT_EQ(page->tags(), QStringList({"family", "work"}));
    // Compared after all the choosers have been read, to show that a fallback on screen does not
    // replace the odd value in the condition.
    const QString before = tree();
    // The item is an index into the conditions above. The count shows which extra entries a
    // chooser has: 12 houses plus a blank make 13 for a house position, while planet in house has
    // 12 without one; two stored tags plus the condition's own make 3.
    struct Case {
        int item;
        const char* chooser;
        const char* shown;
        int count;
    } cases[] = {
        {0, "chooser_planet1", "E", 11},      // neither planet: no blank on either side
        {0, "chooser_planet2", "E", 11},
        {0, "chooser_aspect", "W", 10},       // an unknown aspect shows the opposition
        {1, "chooser_fromDeg", "0°", 30},     // out of range: the first entry
        {1, "chooser_toDeg", "12°", 30},      // truncated
        {2, "chooser_pattern", "Candle stick", 10},
        {3, "chooser_tag", "gone", 3},        // its own tag, last
        {4, "chooser_lordOf", "X. house lord", 12},
        {4, "chooser_inHouse", "No ruler", 13},
        {5, "chooser_house", "3. house", 13},
        {6, "chooser_house", "IV. house", 12}, // an unknown kind is edited as planet in house
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooser);
        auto* box = in<QComboBox>(item(root(), c.item), c.chooser);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(box->count(), c.count);
    }
    EXPECT_EQ(in<QComboBox>(item(root(), 3), "chooser_tag")->itemText(2), "gone");
    EXPECT_EQ(tree(), before) << "showing writes nothing";
    EXPECT_EQ(in<QLabel>(item(root(), 6), "conditionTitle")->text(), "Planet in house");

    // A new aspect: choosing "any" for the first planet writes null and takes "any" off the second.
    page->edit([&] { root()->clear(); });
    add(root(), "Planet aspect");
    auto* first = in<QComboBox>(item(root(), 0), "chooser_planet1");
    EXPECT_EQ(first->currentText(), "A");
    EXPECT_EQ(first->itemText(0), "");
    first->setFocus();
    // The blank entry is just above "A", so one Up reaches it. The second chooser then starts at
    // "A" instead of a blank, so the two planets cannot both be left open.
    QTest::keyClick(first, Qt::Key_Up);
    settle();
    EXPECT_EQ(tree(), R"([{"type":"planetAspect","planet1":null,"planet2":"B","aspect":"W"}])");
    EXPECT_EQ(in<QComboBox>(item(root(), 0), "chooser_planet2")->itemText(0), "A");
    EXPECT_EQ(in<QComboBox>(item(root(), 0), "chooser_planet2")->currentText(), "B");
    EXPECT_EQ(in<QComboBox>(item(root(), 0), "chooser_aspect")->itemText(0), "") << "NONE first";

    // Switching a range to "greater than" hides its second end and keeps it in the map.
    add(root(), "House position (from-to)");
    auto* mode = in<QComboBox>(item(root(), 1), "chooser_mode");
    EXPECT_NE(in<QComboBox>(item(root(), 1), "chooser_toDeg"), nullptr);
    mode->setFocus();
    // One step down from the starting mode is "gt". The chooser for the second end disappears, yet
    // toDeg keeps its 10, so a change of mode does not lose the value.
    QTest::keyClick(mode, Qt::Key_Down);
    settle();
    EXPECT_EQ(in<QComboBox>(item(root(), 1), "chooser_toDeg"), nullptr);
    EXPECT_EQ(item(root(), 1)->condition()["mode"], "gt");
    EXPECT_EQ(item(root(), 1)->condition()["toDeg"], 10);
    // A blank house writes null.
    auto* house = in<QComboBox>(item(root(), 1), "chooser_house");
    house->setFocus();
    // Home selects the first entry, which is the blank one in a list that allows any house.
    QTest::keyClick(house, Qt::Key_Home);
    settle();
    EXPECT_TRUE(item(root(), 1)->condition()["house"].is_null());
}

TEST_F(SearchFiltersPageTest, DraggingMovesItemsAndRemovesEveryGroupItLeavesEmpty)
{
    open(R"({"logic":{"conditions":[{"type":"tag","tag":"a"},{"type":"tag","tag":"b"},{"type":"tag","tag":"c"}]}})");
    // A pointer to the node and not an index: the node is moved, not rebuilt, so the same pointer
    // serves for all three drags.
    SearchNode* a = item(root(), 0);
    drag(a, root(), 3);
    EXPECT_EQ(previewText(), "#b AND #c AND #a");
    // Just above or just below itself: nothing moves.
    drag(a, root(), 2);
    // The tag now has index 2, so gap 2 is its upper edge and gap 3 its lower one; both leave the
    // order as it is.
    drag(a, root(), 3);
    EXPECT_EQ(previewText(), "#b AND #c AND #a");

    page->importJson(R"({"logic":{"conditions":[{"type":"tag","tag":"y"},
        {"conditions":[{"conditions":[{"type":"tag","tag":"x"}]}]},
        {"conditions":[{"conditions":[]}]}]}})");
    settle();
    // Outer holds inner and inner holds the tag x, so outer takes up two levels. The last item of
    // the root is a group that holds only an empty group.
    SearchNode* outer = item(root(), 1);
    SearchNode* inner = item(outer, 0);
    SearchNode* x = item(inner, 0);
    // A group into itself or its own subgroup is refused.
    drag(outer, inner, 0);
    drag(outer, outer, 1);
    EXPECT_EQ(previewText(), "#y AND ((#x)) AND ((—))");
    // Height 2 does not fit under depth 2, but fits under depth 1.
    SearchNode* holder = item(root(), 2);
    // The target is at depth 2, so outer would land at depth 3 and inner at 4, past the limit of
    // three. Dropped directly into the holder, they get depths 2 and 3, which fits.
    drag(outer, item(holder, 0), 0);
    EXPECT_EQ(outer->parent(), root());
    drag(outer, holder, 0);
    EXPECT_EQ(outer->parent(), holder);
    EXPECT_EQ(previewText(), "#y AND (((#x)) AND (—))");

    // Escape lets go of a dragged item where it was.
    {
        // Done step by step because drag() always ends with a drop.
        QWidget* handle = in<QWidget>(x, "dragHandle");
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 20));
        settle();
        ASSERT_EQ(page->dragging(), x);
        QTest::keyClick(page, Qt::Key_Escape);
        settle();
        EXPECT_EQ(page->dragging(), nullptr);
        QWidget* zone = page->dropZone(root(), 0);
        EXPECT_EQ(zone->height(), 0);
        // The button is still down after Escape, so its release comes later and must not count as
        // a drop: x stays in its group.
        QTest::mouseRelease(handle, Qt::LeftButton);
        settle();
        EXPECT_EQ(x->parent(), inner);
    }
    // The only condition of the innermost group goes to the root: both of its groups go with it.
    drag(x, root(), 0);
    EXPECT_EQ(previewText(), "#x AND #y AND ((—))") << "an empty group stays until something empties it";
    // Deleting the last item of a nested group climbs the same way; the root stays.
    SearchNode* lone = item(item(root(), 2), 0);
    // This is the empty group left in the holder. Deleting it empties the holder, which goes as
    // well, and just the two tags remain.
    QTest::mouseClick(in<QToolButton>(lone, "deleteButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(previewText(), "#x AND #y");
    // Index 0 both times, since the second tag moves up once the first is deleted. The button is
    // looked up anew on each round.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(in<QToolButton>(item(root(), 0), "deleteButton"), Qt::LeftButton);
        settle();
    }
    EXPECT_TRUE(root()->items().empty());
    EXPECT_EQ(previewText(), "Any horoscope");
}

TEST_F(SearchFiltersPageTest, ExportCopiesTheIndentedDocumentAndImportReadsItBackOrSaysWhyNot)
{
    open(R"({"logic":{"operator":"OR","negate":true,"conditions":[{"type":"tag","tag":"<img src=x>"},
        {"type":"group","operator":"AND","negate":false,"conditions":[{"type":"planetInZodiac","planet":"A","zodiac":"b"}]}]}})");
    // The reference for the whole round trip: the export text, the clipboard and the tree after
    // the import must all equal it.
    const QString document = page->tree().toIndentedJson();
    const QString sentence = previewText();
    EXPECT_EQ(sentence, "NO (#<img src=x> OR (A → b))");

    page->showExportDialog();
    AppDialog* exported = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(waitFor([&] { return (exported = openDialog(host.get())) != nullptr; }));
    auto* exportDialog = qobject_cast<AbstractDialog*>(exported->content());
    EXPECT_EQ(exportDialog->findChild<QPlainTextEdit*>("exportText")->toPlainText(), document);
    QPushButton* copy = exportDialog->button("Copy to clipboard");
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), document);
    EXPECT_EQ(copy->text(), "Copied ✓");
    QTest::mouseClick(exportDialog->button("Close"), Qt::LeftButton);
    // The export dialog must be gone before the import dialog opens, as openDialog() is used to
    // find both.
    ASSERT_TRUE(waitFor([&] { return openDialog(host.get()) == nullptr; }));

    page->reset();
    // The document had OR and a denied root, so this shows that reset() restores the operator and
    // the negation as well as removing the conditions.
    EXPECT_EQ(page->tree().toJson(), R"({"version":1,"logic":{"type":"group","operator":"AND","negate":false,"conditions":[]}})");

    page->showImportDialog();
    AppDialog* imported = nullptr;
    ASSERT_TRUE(waitFor([&] { return (imported = openDialog(host.get())) != nullptr; }));
    auto* importDialog = qobject_cast<AbstractDialog*>(imported->content());
    auto* field = importDialog->findChild<QPlainTextEdit*>("importText");
    auto* error = importDialog->findChild<QLabel*>("importError");
    // A failed load says why, keeps the text and leaves the tree.
    struct Case {
        const char* text;
        const char* message;
    } failures[] = {
        {"x", "Invalid JSON."},
        {"[]", "JSON root must be an object."},
        {"{}", "No condition found in JSON."},
        {R"({"conditions":[{"type":"foo"}]})", "Unknown condition type: foo"},
        {R"({"conditions":[{"conditions":[{"conditions":[{"conditions":[{"conditions":[]}]}]}]}]})",
         "Group nesting too deep."},
    };
    // The last text has four groups nested under the root, one more than the limit of three. The
    // tree is empty after the reset, so anything left behind by an import that stopped half way
    // would show up in the root's items.
    for (const Case& c : failures) {
        SCOPED_TRACE(c.text);
        field->setPlainText(QString::fromUtf8(c.text));
        QTest::mouseClick(importDialog->button("Load"), Qt::LeftButton);
        settle();
        EXPECT_EQ(error->text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(field->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(root()->items().empty());
    }
    // Pasting an empty clipboard leaves the field; the copied document loads back whole.
    QApplication::clipboard()->clear();
    QTest::mouseClick(importDialog->findChild<QPushButton*>("pasteButton"), Qt::LeftButton);
    // The field still holds the last of the failing texts, index 4, because a failed load does not
    // clear it.
    EXPECT_EQ(field->toPlainText(), QString::fromUtf8(failures[4].text));
    QApplication::clipboard()->setText(document);
    QTest::mouseClick(importDialog->findChild<QPushButton*>("pasteButton"), Qt::LeftButton);
    EXPECT_EQ(field->toPlainText(), document);
    QTest::mouseClick(importDialog->button("Load"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openDialog(host.get()) == nullptr; }));
    EXPECT_EQ(page->tree().toIndentedJson(), document);
    EXPECT_EQ(previewText(), sentence);
    EXPECT_EQ(filters["logicGroups"].size(), 1u);
    EXPECT_EQ(filters["logicGroups"][0], root()->toJson()) << "the filter map follows every change";
}

TEST_F(SearchFiltersPageTest, ASearchBuiltInTheBuilderListsWhatAPlainLoopOverTheChartsFinds)
{
    ensureKeyStorage();
    // The manager is reset here and at the end, so that this test does not start from charts held
    // by an earlier one, nor leave its own 72 to the next.
    HoroscopeManager::reset();
    // Half the charts born while the Sun is in Taurus, at every hour, so the Moon's house varies.
    QRandomGenerator random(38);
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < 72; ++i) {
        // The generator's seed is a constant, so each run repeats the same draws and the check
        // that some charts match does not depend on luck.
        RadixHoroscope::Options o;
        // Padded to two digits, so that sorting the names as text gives the order of their
        // numbers: "Chart 02" comes before "Chart 10". The comparison at the end relies on this.
        o.name = QStringLiteral("Chart %1").arg(i, 2, 10, QLatin1Char('0'));
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        // Even charts get a day from 1 to 15 May, as bounded(15) gives 0 to 14. The others get any
        // month, with days up to 28 so that the date exists in each.
        const bool taurus = i % 2 == 0;
        auto chart = std::make_shared<RadixHoroscope>(
            ChartDateTime(1940 + random.bounded(70), taurus ? 5 : 1 + random.bounded(12),
                          taurus ? 1 + random.bounded(15) : 1 + random.bounded(28), i % 24, random.bounded(60)),
            std::move(o));
        // Calculated before saving, because the loop below reads the planets from this result.
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        charts.append(chart);
    }
    RadixHoroscope::saveAll(charts);
    QStringList expected;
    for (const RadixHoroscopePtr& chart : charts) {
        // The expected names come from the calculated positions alone, without the search code, so
        // an error in the search cannot hide in both lists.
        bool sunInTaurus = false, moonInFourth = false;
        for (const PlanetInfoPtr& p : chart->result->planets) {
            // Each sign spans 30 degrees, so a longitude of 45 gives 1, the second sign. The
            // remainder by 12 turns a longitude of exactly 360 into sign 0.
            if (p->planet.value() == QLatin1String("A"))
                sunInTaurus = int(std::floor(p->longitude / 30)) % 12 == 1;
            if (p->planet.value() == QLatin1String("B"))
                moonInFourth = p->house == 4;
        }
        if (sunInTaurus && moonInFourth)
            expected << chart->name();
    }
    ASSERT_FALSE(expected.isEmpty()) << "the fixture must hold matching charts";

    host = hostWindow(1000, 900);
    auto* layout = new QVBoxLayout(host.get());
    auto* browser = new OpenHoroscopePage(host.get());
    layout->addWidget(browser);
    // All charts have to be listed before the search narrows them; otherwise a short list could
    // come from loading and not from the filter.
    ASSERT_TRUE(waitFor([&] { return browser->allCharts().size() == 72; }));
    // Points the fixture's page at the one inside the dialog, so add(), in() and root() work on
    // it. Closing dialogs are skipped, because the search is opened a second time after an OK.
    // Without a dialog the page is null, so callers assert before using the helpers.
    auto openSearch = [&] {
        QTest::mouseClick(browser->detailedSearchButton(), Qt::LeftButton);
        SearchFiltersDialog* dialog = nullptr;
        waitFor([&] {
            for (AppDialog* d : host->findChildren<AppDialog*>())
                if (!d->isClosing() && (dialog = qobject_cast<SearchFiltersDialog*>(d->content())))
                    return true;
            return false;
        });
        page = dialog ? dialog->page() : nullptr;
        return dialog;
    };
    SearchFiltersDialog* dialog = openSearch();
    ASSERT_NE(dialog, nullptr);
    add(root(), "Planet in zodiac");
    auto* sign = in<QComboBox>(item(root(), 0), "chooser_zodiac");
    sign->setFocus();
    QTest::keyClick(sign, Qt::Key_Down); // Aries to Taurus
    settle();
    add(root(), "Planet in house");
    auto* planet = in<QComboBox>(item(root(), 1), "chooser_planet");
    planet->setFocus();
    QTest::keyClick(planet, Qt::Key_Down); // Sun to Moon
    settle();
    // Fetched only now, after the planet was changed, because that change may have rebuilt the
    // item's choosers.
    auto* house = in<QComboBox>(item(root(), 1), "chooser_house");
    house->setFocus();
    for (int i = 0; i < 3; ++i) // I to IV
        QTest::keyClick(house, Qt::Key_Down);
    settle();
    EXPECT_EQ(previewText(), "A → b AND B → IV. house");
    QTest::mouseClick(dialog->button("OK"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        QStringList shown;
        for (const RadixHoroscopePtr& chart : browser->allCharts())
            shown << chart->name();
        // The browser's own order is not under test. The expected names were collected in number
        // order, which is also their sorted order.
        shown.sort();
        return shown == expected;
    })) << expected.join(", ").toStdString();

    // A hostile tag value finds nothing and drops nothing.
    dialog = openSearch();
    ASSERT_NE(dialog, nullptr);
    // Brought in by import because no stored tag has this text for the chooser to offer. The quote
    // in it must stay part of the value.
    page->importJson(R"({"conditions":[{"type":"tag","tag":"x'); DROP TABLE horoscopes; --"}]})");
    QTest::mouseClick(dialog->button("OK"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->allCharts().isEmpty(); }));
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // An empty list alone would not show that the table is intact, so the rows are counted in the
    // database itself.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 72);
    HoroscopeManager::reset();
}

} // namespace
} // namespace orvelle
