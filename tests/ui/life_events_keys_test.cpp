// The life-event editor from the keyboard and its message: a suggestion taken with Enter leaves
// the keys in the name, Tab walks the form as it is read, a date past its ranges is marked and
// refused, and an event left without its date is said when OK is pressed, without moving the
// form under the pointer.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"

#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "chart_places.h"
#include "core/db.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/editing/life_events_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace orvelle;

namespace {

// Saves the chart and reads it back by its id, so a test edits a chart as the database gives it,
// not the object built here. The database must be set up first, and save has to fill in the id
// that is dereferenced on the way out.
RadixHoroscopePtr storedEva()
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Éva");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Magyarország"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 15, 14, 30), o);
    RadixHoroscope::save(chart);
    return RadixHoroscope::open(*chart->id);
}

// Sends the key to whichever widget holds the focus and not to a named field, so a run of calls
// follows the form the way a user would. The ASSERT leaves only this helper: with no focus the
// test is marked failed, but its body goes on.
void pressKey(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(k), modifiers);
    test::settle();
}

// Types into the focused widget, so the caller has to bring the focus to the right field first. As
// in pressKey, a missing focus ends the helper and not the test.
void typeAtFocus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    test::typeText(focus, text);
    test::settle();
}

// Each test gets its own host window and a fresh chart database. The message texts compared below
// are Hungarian, so they hold only under the language set here.
class LifeEventKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::quietUi();
        test::useLanguage(QStringLiteral("hu"));
        test::ensureKeyStorage();
        test::freshChartDatabase();
        EnterKeyGuard::install();
        test::registerRoutePages();
        m_host.resize(1400, 1000);
        // Qt reports a focus widget only while one of the application's windows is active, and
        // both key helpers depend on it. A failed ASSERT in SetUp also keeps the test body from
        // running.
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        // The host is a member and outlives TearDown, so dialogs still open on it, as after a test
        // that stopped early, are closed by hand. Events are settled before the manager is reset,
        // so that closing is done with by then.
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        HoroscopeManager::reset();
        test::settle();
        // The language setting outlives the fixture, so it is put back for the tests that run
        // after this one in the same process.
        test::useLanguage(QStringLiteral("en"));
    }
    // The chart editor on its life events tab, a new event open and the name holding the keys.
    LifeEventsPage* newEventInEditor()
    {
        // Returns null when the editor or its events page does not come up, so callers assert on
        // the result before using it. The editor gets a chart already stored, with no life events
        // in it.
        EditHoroscopeDialog::show(&m_host, storedEva(), {});
        test::settle();
        auto* editor = test::openContent<EditHoroscopeDialog>(&m_host);
        if (!editor)
            return nullptr;
        editor->page()->tabs()->setCurrentIndex(1);
        test::settle();
        LifeEventsPage* page = editor->page()->lifeEventsPage();
        if (!page)
            return nullptr;
        // A real mouse click, so that the focus moves as it would for a user; the tests type the
        // name straight after it.
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        test::settle();
        return page;
    }

    QWidget m_host;
};

} // namespace

// Walks one event from its name to its database row by keys alone up to the time fields, then
// checks the rest of the Tab order before OK is clicked.
TEST_F(LifeEventKeys, ASuggestionTakenWithEnterKeepsTheKeysAndTabReachesTheYear)
{
    LifeEventsPage* page = newEventInEditor();
    ASSERT_NE(page, nullptr);
    auto* editor = test::openContent<EditHoroscopeDialog>(&m_host);
    ASSERT_EQ(QApplication::focusWidget(), page->nameField()->lineEdit());
    EXPECT_EQ(editor->page()->tabs()->tabText(1), QStringLiteral("Életesemények")) << "one event, the one added";
    typeAtFocus(QStringLiteral("Házas"));
    // The suggestions do not have to be there as soon as the text is typed. Enter pressed before
    // the list shows would have nothing to take.
    ASSERT_TRUE(test::waitFor([&] { return page->nameField()->optionsVisible(); }));
    pressKey(Qt::Key_Return);
    // Only "Házas" was typed, so the full word shows that the suggestion was taken.
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Házasság"));
    EXPECT_EQ(QApplication::focusWidget(), page->nameField()->lineEdit()) << "Enter takes the suggestion only";
    // From here each Tab must land on the next field: year, month, day. A wrong stop would put the
    // digits in another field, which the text checks below would show.
    pressKey(Qt::Key_Tab);
    typeAtFocus(QStringLiteral("2015"));
    pressKey(Qt::Key_Tab);
    typeAtFocus(QStringLiteral("6"));
    pressKey(Qt::Key_Tab);
    typeAtFocus(QStringLiteral("20"));

    DateTimeEdit* date = page->dateEdit();
    EXPECT_EQ(date->field(DateTimeEdit::Year)->text(), QStringLiteral("2015"));
    EXPECT_EQ(date->field(DateTimeEdit::Month)->text(), QStringLiteral("6"));
    EXPECT_EQ(date->field(DateTimeEdit::Day)->text(), QStringLiteral("20"));
    // Nobody typed an hour: a new event stands at noon, which is also the time expected in the
    // stored row below.
    EXPECT_EQ(date->field(DateTimeEdit::Hour)->text(), QStringLiteral("12"));
    EXPECT_TRUE(date->rangeNote()->isHidden());
    EXPECT_EQ(page->current().at("analogies"), Json::parse("[7,9]")) << "the scheme's houses came with the name";

    // On through the time and its era to the place; back from the year to the name.
    for (DateTimeEdit::Part part : {DateTimeEdit::Hour, DateTimeEdit::Minute, DateTimeEdit::Second}) {
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), date->field(part)) << part;
    }
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), date->eraBox());
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->placeEdit()->placesField()->field()->lineEdit());
    // The focus is put back on the year directly, so a single step backwards is tested. Qt
    // delivers Shift+Tab as Key_Backtab with the Shift modifier, hence both are given.
    date->field(DateTimeEdit::Year)->setFocus();
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page->nameField()->lineEdit());

    // What the chart database holds once the edited chart is saved.
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), nullptr);
    // After OK the edited chart is the manager's current one. The cast gives null if there is none
    // or it is of another kind, so it is asserted before use.
    auto saved = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(saved);
    // The chart is written here by the test itself, and the row is then read with plain SQL, past
    // the classes that wrote it.
    RadixHoroscope::save(saved);
    SQLite::Database db(DB::path(DB::horoscopesFile).toStdString());
    SQLite::Statement q(db, "SELECT event, datetime FROM life_events WHERE horoscope_id = ?");
    // SQLite counts bound parameters from 1 but result columns from 0, as the getColumn calls
    // below show.
    q.bind(1, static_cast<int64_t>(*saved->id));
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(QString::fromStdString(q.getColumn(0).getString()), QStringLiteral("Házasság"));
    EXPECT_EQ(q.getColumn(1).getInt64(), ChartDateTime(2015, 6, 20, 12, 0, 0).toSecsSinceEpoch());
    EXPECT_FALSE(q.executeStep()) << "one event";
}

// The cases run one after another on the same open event, without a reset: each overwrites all six
// fields, so a mark or message left over from the case before would show up as a failure.
TEST_F(LifeEventKeys, ADatePastItsRangesIsMarkedRefusedAtOkAndNeverStoredRolledOver)
{
    LifeEventsPage* page = newEventInEditor();
    ASSERT_NE(page, nullptr);
    auto* editor = test::openContent<EditHoroscopeDialog>(&m_host);
    typeAtFocus(QStringLiteral("Baleset"));
    DateTimeEdit* date = page->dateEdit();
    using P = DateTimeEdit::Part;
    // The texts are indexed by the Part value, Year first and Second last. The marked fields are
    // listed in that same order, because the first of them is where the focus is expected after
    // OK.
    struct Case {
        const char* texts[6];
        QList<P> marked;
        QString said;
    };
    // The day's limit follows the month and year typed: 30 for April, 28 for February 2023, and 28
    // for February 1900, which is divisible by 100 but not by 400. With month 13 there is no month
    // to measure by, so day 32 is held against 31. In year 0 only the year is marked, though the
    // day is 29 February.
    const Case cases[] = {
        {{"2015", "13", "32", "12", "0", "0"}, {P::Month, P::Day}, "Hónap: 1 és 12 között lehet\nNap: 1 és 31 között lehet"},
        {{"2021", "4", "31", "25", "75", "0"}, {P::Day, P::Hour, P::Minute},
         "Nap: 1 és 30 között lehet\nÓra: 0 és 23 között lehet\nPerc: 0 és 59 között lehet"},
        {{"2023", "2", "29", "0", "0", "60"}, {P::Day, P::Second}, "Nap: 1 és 28 között lehet\nMásodperc: 0 és 59 között lehet"},
        {{"1900", "2", "29", "12", "0", "0"}, {P::Day}, "Nap: 1 és 28 között lehet"},
        {{"0", "2", "29", "12", "0", "0"}, {P::Year}, "Nincs 0. év: i.e. 1 után i.sz. 1 következik."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        for (int part = P::Year; part <= P::Second; ++part) {
            // Focus that arrives with the Tab reason selects the field's text, so typing replaces
            // what the last case left instead of adding to it.
            date->field(P(part))->setFocus(Qt::TabFocusReason);
            typeAtFocus(QString::fromLatin1(c.texts[part]));
        }
        for (int part = P::Year; part <= P::Second; ++part) {
            EXPECT_EQ(date->field(P(part))->text(), QString::fromLatin1(c.texts[part])) << "kept as typed";
            // Checked for all six fields, so a mark on a field that is in range fails as well as a
            // missing one.
            EXPECT_EQ(date->field(P(part))->property("problem").toBool(), c.marked.contains(P(part))) << part;
        }
        EXPECT_FALSE(date->rangeNote()->isHidden());
        EXPECT_EQ(date->rangeNote()->text(), c.said);
        // One bad field empties the whole date: for 2021-4-31 the year and month are fine by
        // themselves, yet they read as null too.
        for (const char* key : {"year", "month", "day"})
            EXPECT_TRUE(page->current().at(key).is_null()) << key;

        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), editor) << "OK holds";
        // Month and day are padded to two digits in the message and the year is not: 2021, 4, 31
        // reads "2021. 04. 31.", and year 0 stays "0".
        const auto two = [](const char* text) { return QString::fromLatin1(text).rightJustified(2, QLatin1Char('0')); };
        // The message quotes the date as typed and then gives the note's lines joined by "; ". The
        // note is copied first because replace changes the string it is called on.
        EXPECT_EQ(page->conflictLabel()->text(),
                  QStringLiteral("A(z) „Baleset” életesemény dátuma (%1. %2. %3.) így nem menthető: ")
                          .arg(QString::fromLatin1(c.texts[0]), two(c.texts[1]), two(c.texts[2])) +
                      QString(c.said).replace(QLatin1Char('\n'), QStringLiteral("; ")));
        EXPECT_EQ(QApplication::focusWidget(), date->field(c.marked.first())) << "the keys go to the first field named";
    }

    // Mended, the message goes and the date is stored as typed.
    for (const auto& [part, text] : {std::pair(P::Year, "2024"), std::pair(P::Day, "29")}) {
        // The last case left 0-2-29 12:0:0 in the fields. A leap year in place of 0 is enough to
        // make that a real date, so month and time are not typed again.
        date->field(part)->setFocus(Qt::TabFocusReason);
        typeAtFocus(QString::fromLatin1(text));
    }
    EXPECT_TRUE(date->rangeNote()->isHidden());
    EXPECT_TRUE(page->conflictLabel()->isHidden());
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), nullptr);
    auto saved = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(saved);
    RadixHoroscope::save(saved);
    SQLite::Database db(DB::path(DB::horoscopesFile).toStdString());
    SQLite::Statement q(db, "SELECT datetime FROM life_events WHERE horoscope_id = ?");
    q.bind(1, static_cast<int64_t>(*saved->id));
    ASSERT_TRUE(q.executeStep());
    // 29 February itself is expected, not 1 March, so the refused attempts before it left no trace
    // in the row.
    EXPECT_EQ(q.getColumn(0).getInt64(), ChartDateTime(2024, 2, 29, 12, 0, 0).toSecsSinceEpoch());
}

// The bad date belongs to an event that is no longer on show when OK is pressed, so the check has
// to reach past the open event and bring the other one back.
TEST_F(LifeEventKeys, ADatePastItsRangesStaysAsTypedWhenAnotherEventIsOpened)
{
    auto chart = storedEva();
    LifeEvent::Options o;
    o.name = QStringLiteral("Költözés");
    chart->lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 12), chart->location, o)};
    RadixHoroscope::save(chart);
    // The dialog below is given no chart; it works on the manager's current one, which therefore
    // has to be opened first.
    HoroscopeManager::open(RadixHoroscope::open(*chart->id));
    test::settle();
    LifeEventsDialog dialog(nullptr, true);
    ASSERT_TRUE(test::showActive(dialog));
    LifeEventsPage* page = dialog.page();
    // The chart holds one stored event and the page lists two, so the dialog has opened with a
    // new, still nameless event at index 1.
    ASSERT_EQ(page->lifeEvents().size(), 2);
    DateTimeEdit* date = page->dateEdit();
    for (const auto& [part, text] : {std::pair(DateTimeEdit::Year, "2021"), std::pair(DateTimeEdit::Month, "4"),
                                     std::pair(DateTimeEdit::Day, "31")}) {
        date->field(part)->setFocus(Qt::TabFocusReason);
        typeAtFocus(QString::fromLatin1(text));
    }
    QTest::mouseClick(page->previousButton(), Qt::LeftButton);
    test::settle();
    // The stored event of 1 June 2010 is now in the same fields, and the note about the other
    // event's day must not stay with it.
    EXPECT_EQ(date->field(DateTimeEdit::Day)->text(), QStringLiteral("1"));
    EXPECT_TRUE(date->rangeNote()->isHidden());

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialog.isVisible()) << "OK holds";
    // OK has gone back to the event it refuses, and the day is still 31: leaving the event neither
    // cleared it nor turned it into 1 May.
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_EQ(date->field(DateTimeEdit::Day)->text(), QStringLiteral("31"));
    EXPECT_EQ(date->rangeNote()->text(), QStringLiteral("Nap: 1 és 30 között lehet"));
    EXPECT_EQ(page->conflictLabel()->text(),
              QStringLiteral("A(z) „Névtelen esemény” életesemény dátuma (2021. 04. 31.) így nem menthető: Nap: 1 és 30 "
                             "között lehet"));
    EXPECT_EQ(QApplication::focusWidget(), date->field(DateTimeEdit::Day));
    auto current = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(current);
    // The manager's chart still has only the event it was opened with, though the page lists two.
    EXPECT_EQ(current->lifeEvents.size(), 1) << "nothing written while OK holds";
}

// Here the faulty event is two steps away, behind another event and another tab, and OK has to
// undo both steps to show it.
TEST_F(LifeEventKeys, TheEditorsOkOpensTheNamedEventThatLacksItsDate)
{
    auto chart = storedEva();
    LifeEvent::Options o;
    o.name = QStringLiteral("Költözés");
    chart->lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 12), chart->location, o)};
    RadixHoroscope::save(chart);
    EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*chart->id), {});
    test::settle();
    auto* editor = test::openContent<EditHoroscopeDialog>(&m_host);
    ASSERT_NE(editor, nullptr);
    editor->page()->tabs()->setCurrentIndex(1);
    test::settle();
    LifeEventsPage* page = editor->page()->lifeEventsPage();
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    test::settle();
    typeAtFocus(QStringLiteral("Baleset"));
    page->previousButton()->click();
    // On the first tab the events page is out of sight, so the tab index checked after OK can be 1
    // only if OK switched to it.
    editor->page()->tabs()->setCurrentIndex(0);
    test::settle();
    ASSERT_TRUE(editor->okButton()->isEnabled());
    // The button's top left corner on the screen, taken before the click, to compare with its
    // place once the message is shown.
    const QPoint okAt = editor->okButton()->mapToGlobal(QPoint());

    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(editor->okButton()->mapToGlobal(QPoint()), okAt) << "the dialog neither grows nor moves";
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), editor) << "OK holds";
    EXPECT_EQ(editor->page()->tabs()->currentIndex(), 1);
    EXPECT_EQ(page->currentIndex(), 1);
    // With no date entered there is nothing to quote, so the wording differs from the one for a
    // date out of range, and the focus goes to the year, the first field to fill.
    EXPECT_EQ(page->conflictLabel()->text(),
              QStringLiteral("A(z) „Baleset” életeseménynek nincs teljes dátuma; így nem menthető."));
    EXPECT_FALSE(page->conflictLabel()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->field(DateTimeEdit::Year));
}

// A settlement typed over the event's place but not chosen names no place: the field is marked, and
// OK holds with the reason and hands the keys to the field, the event keeping its place. Chosen, it
// is the place stored.
TEST_F(LifeEventKeys, APlaceTypedButNotChosenIsMarkedAndRefusedAtOk)
{
    test::TwoSettlements gazetteer;
    auto chart = storedEva();
    LifeEvent::Options o;
    o.name = QStringLiteral("Költözés");
    chart->lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 12), chart->location, o)};
    RadixHoroscope::save(chart);
    EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*chart->id), {});
    test::settle();
    auto* editor = test::openContent<EditHoroscopeDialog>(&m_host);
    ASSERT_NE(editor, nullptr);
    editor->page()->tabs()->setCurrentIndex(1);
    test::settle();
    LifeEventsPage* page = editor->page()->lifeEventsPage();
    PlacesAutocomplete* places = page->placeEdit()->placesField();
    QLineEdit* line = places->field()->lineEdit();
    EXPECT_FALSE(line->property("problem").toBool());

    line->setFocus(Qt::TabFocusReason);
    // Ctrl+A selects the "Budapest" already in the field, so the typed name replaces it.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeAtFocus(QStringLiteral("Szeged"));
    ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000)) << "the suggestion shows";
    // The text matches a settlement's name in full and is still marked: what counts is the choice
    // from the list, not the spelling.
    EXPECT_TRUE(line->property("problem").toBool());
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), editor) << "OK holds";
    EXPECT_EQ(page->conflictLabel()->text(),
              QStringLiteral("A(z) „Költözés” életesemény helye („Szeged”) beírva, de nincs kiválasztva; mentéshez "
                             "válassza ki a javaslatok közül."));
    EXPECT_FALSE(page->conflictLabel()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(GeoLocation::fromMap(page->current().at("location")).city, QStringLiteral("Budapest"))
        << "the event keeps the place taken";

    // Only a part of the name is typed this time, so "Szeged" in the field afterwards can come
    // only from the suggestion taken with Down and Return.
    line->selectAll();
    typeAtFocus(QStringLiteral("Szeg"));
    ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000));
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("Szeged"));
    EXPECT_FALSE(line->property("problem").toBool());
    EXPECT_TRUE(page->conflictLabel()->isHidden());
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), nullptr);
    auto saved = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(saved);
    RadixHoroscope::save(saved);
    SQLite::Database db(DB::path(DB::horoscopesFile).toStdString());
    SQLite::Statement q(db, "SELECT city, lat_deg FROM life_events WHERE horoscope_id = ?");
    q.bind(1, static_cast<int64_t>(*saved->id));
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "Szeged");
    // The chart's own place lies at 47.5 degrees, so 46 shows that the coordinates were stored
    // with the new place and not just its name.
    EXPECT_EQ(q.getColumn(1).getInt(), 46);
}
