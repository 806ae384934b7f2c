// The chart editor from the keyboard: Enter in Tags adds the tag and nothing else, Tab goes
// the way the chart is read, a value past its range keeps its keys and says the range, and
// Escape closes a list first and asks before typed work is thrown away.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"

#include "core/db.h"
#include "storage/horoscope_manager.h"
#include "storage/suggestions.h"
#include "support/chart_database.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/input/keyboard_focus_mark.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/navigation/navigator.h"
#include "ui/window/my_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <SQLiteCpp/Database.h>
#include <optional>

using namespace orvelle;
using S = EditHoroscopePageState;

namespace {

// Drives the chart editor with key and mouse events and checks where the focus goes, what the
// form's state holds and what reaches the save callback. The fixture gives a test a fresh chart
// database and a shown host window, and open() puts the editor over it; tests of the page form
// build a whole MyApp instead. Keys go to whatever widget holds the focus, so a step often depends
// on where the one before left it. Dialogs are polled for after an action, since they need not
// appear or vanish at once. storedKata() supplies a chart that was saved and opened again.
RadixHoroscopePtr storedKata()
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Kata");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Magyarország"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 15, 14, 30), o);
    RadixHoroscope::save(chart);
    return RadixHoroscope::open(*chart->id);
}

// Looks the focus up anew for each key, so a Tab sent here moves the target of the next call. The
// ASSERT leaves only this helper: the calling test records the failure and goes on.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(k), modifiers);
}

// Same target rule as key(): the text lands in the focused widget, with no field named by the
// caller. A wrong Tab order therefore shows up as text in the wrong field.
void typeHere(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    test::typeText(focus, text);
}

// GoogleTest builds a new fixture object for each test, so m_host and the dialogs parented to it
// do not carry over. What is static or on disk does, which is why SetUp and TearDown renew it.
class EditorKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::quietUi();
        test::useLanguage(QStringLiteral("en"));
        test::ensureKeyStorage();
        test::freshChartDatabase();
        EnterKeyGuard::install();
        test::registerRoutePages();
        m_host.resize(1400, 1000);
        // The host must be the active window: without one QApplication::focusWidget() is null and
        // key() and typeHere() fail.
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave the editor or its question open.
        // findChildren returns a list of its own, so closing dialogs does not disturb the loop.
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        // The manager's state is static and would reach the next test. It is reset after the
        // dialogs have had a turn of events to close, and the second settle handles what the reset
        // itself sets off.
        HoroscopeManager::reset();
        test::settle();
    }
    // Shows the editor and returns the dialog's content, or null when no dialog is open or it
    // holds something else, so callers assert on the result. A null chart opens an empty form. It
    // looks up the open dialog rather than the one just made, so an earlier editor should be gone
    // before the next call.
    EditHoroscopeDialog* open(const RadixHoroscopePtr& chart, EditHoroscopeDialog::OnSaved onSaved = {})
    {
        EditHoroscopeDialog::show(&m_host, chart, std::move(onSaved));
        test::settle();
        AppDialog* d = test::openDialog(&m_host);
        return d ? qobject_cast<EditHoroscopeDialog*>(d->content()) : nullptr;
    }
    // Null while no question is open, which lets waitFor poll it both for the question's
    // appearance and for its going.
    SaveChangesDialog* question() { return test::openContent<SaveChangesDialog>(&m_host); }
    bool editorOpen() { return test::openContent<EditHoroscopeDialog>(&m_host) != nullptr; }

    QWidget m_host;
};

} // namespace

TEST_F(EditorKeys, EnterInTagsAddsTheTagAndTouchesNoOtherControl)
{
    RadixHoroscopePtr saved;
    EditHoroscopeDialog* dialog = open(storedKata(), [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    QLineEdit* tags = page->tagInput()->field()->lineEdit();
    tags->setFocus();
    QTest::keyClicks(tags, "x1");
    // Sent to the tag field itself, not to the focus, so the hasFocus() check below really tells
    // whether Enter moved the focus away.
    QTest::keyClick(tags, Qt::Key_Return);
    test::settle();

    EXPECT_EQ(page->state().tags, QStringList{QStringLiteral("x1")});
    // These three are the stored chart's own settings. An Enter that leaked to the era, calendar
    // or time zone control would change one of them.
    EXPECT_FALSE(page->state().isBC);
    EXPECT_EQ(page->state().calendarType, CalendarType::Gregorian);
    EXPECT_EQ(page->state().timeZoneType, TimeZoneType::ZONE);
    EXPECT_TRUE(tags->hasFocus()) << "ready for the next tag";
    // Still open means that Enter did not take the form, as it does in the number fields.
    EXPECT_TRUE(editorOpen());

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Checked with no wait: the save callback has to run within the click on OK.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dateTime, ChartDateTime(1990, 5, 15, 14, 30));
    EXPECT_EQ(saved->calendarType, CalendarType::Gregorian);
    EXPECT_EQ(saved->tags, QStringList{QStringLiteral("x1")});
}

// Every section opened from the keyboard, its More a Tab stop just before what it opens.
TEST_F(EditorKeys, AChartTypedFromTheKeyboardAloneIsSavedAsTyped)
{
    RadixHoroscopePtr saved;
    EditHoroscopeDialog* dialog = open(nullptr, [&](const RadixHoroscopePtr& c, bool) {
        saved = c;
        // The editor only hands the chart over; storing it is left to the callback. The save here
        // gives the chart the id by which it is opened again below.
        RadixHoroscope::save(c);
    });
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    ASSERT_TRUE(page->nameField()->hasFocus()) << "the name takes the keys first";

    typeHere(QStringLiteral("Kovács Éva"));
    // Shift+Tab reaches a Qt widget as Key_Backtab with the Shift modifier, so both are given.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), page->toggle(0)) << "the basic data's More, above the name";
    key(Qt::Key_Space);
    EXPECT_TRUE(page->genderBox()->isVisible());
    // The toggle sits above the name, so Tab returns to the name first. Only then comes the gender
    // box, a stop that exists because the section was opened.
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->nameField());
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->genderBox());
    key(Qt::Key_Down); // Male
    // Tab comes before the typing, so the first round leaves the gender box for the year and the
    // last one ends in the second, still focused.
    for (const char* part : {"1990", "5", "15", "14", "30", "0"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    EXPECT_EQ(page->field(S::Second)->text(), QStringLiteral("0"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->bcLabel()) << "the era after the date and time";
    key(Qt::Key_Tab);
    // One more stop lies between the era's label and the toggle, hence two Tabs.
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->toggle(1)) << "the time settings' More after the era";
    // The keypad's Enter is a key of its own in Qt, Key_Enter rather than Key_Return. The three
    // toggles are opened with Space, keypad Enter and Return in turn, so each key is covered once.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(page->timeSettings()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page->toggle(1)) << "the toggle keeps the focus";
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->calendarBox());
    // Rule and zone name; the shift is the rules' under zone time.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->zoneNameBox());
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->toggle(2)) << "the place's More before the place";
    key(Qt::Key_Return);
    ASSERT_TRUE(page->locationSettings()->isVisible());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->placeField()->field()->lineEdit());
    typeHere(QStringLiteral("Budapest"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->countryField()->lineEdit());
    typeHere(QStringLiteral("Magyarország"));
    key(Qt::Key_Tab); // latitude's direction
    // The direction was passed without a key, so it keeps its preset value. The loop then steps
    // through degree, minute and second, as the longitude loop does below.
    for (const char* part : {"47", "29", "52"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    key(Qt::Key_Tab); // longitude's direction
    for (const char* part : {"19", "2", "25"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->houseSystemBox());
    key(Qt::Key_Up); // from Placidus one up: Page-Polich
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->tagInput()->field()->lineEdit());
    typeHere(QStringLiteral("család"));
    // Enter here adds the tag and keeps the focus; the same key in the longitude's second, a few
    // lines down, takes the whole form.
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page->tagInput()->field()->lineEdit()) << "for the next tag";
    // Back past the house system to the last number field, where Enter takes the form.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), page->field(S::LongitudeSecond));
    // The OK button's tooltip names what keeps the form from being taken, so it is printed if the
    // form is not valid.
    ASSERT_TRUE(dialog->isFormValid()) << dialog->okButton()->toolTip().toStdString();
    key(Qt::Key_Return);
    test::settle();

    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->id);
    // The checks read a chart opened again by its id, not the object the editor handed over, so
    // they cover the storing too.
    const RadixHoroscopePtr back = RadixHoroscope::open(*saved->id);
    EXPECT_EQ(back->name(), QStringLiteral("Kovács Éva"));
    EXPECT_EQ(back->dateTime, ChartDateTime(1990, 5, 15, 14, 30, 0));
    EXPECT_EQ(back->location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(back->location.country, QStringLiteral("Magyarország"));
    // Degrees, minutes and seconds become one decimal: 47 + 0.48333 + 0.01444 = 47.49778. The
    // longitude is 19 + 0.03333 + 0.00694 = 19.04028. Both are positive, so the preset directions
    // are north and east.
    EXPECT_NEAR(back->location.position.latitude, 47 + 29 / 60.0 + 52 / 3600.0, 1e-9);
    EXPECT_NEAR(back->location.position.longitude, 19 + 2 / 60.0 + 25 / 3600.0, 1e-9);
    // No key typed a zone name; its box was only passed with Tab, so the editor supplied this
    // value.
    EXPECT_EQ(back->location.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(back->timeZoneType, TimeZoneType::ZONE);
    EXPECT_EQ(back->calendarType, CalendarType::Gregorian);
    EXPECT_EQ(back->genderId, 1);
    // The number stored for the entry one above Placidus, picked with the single Up.
    EXPECT_EQ(back->houseSystem, 84);
    EXPECT_EQ(back->tags, QStringList{QStringLiteral("család")});
}

TEST_F(EditorKeys, AValuePastItsRangeKeepsItsKeysAndSaysTheRange)
{
    // One wrong entry and the message it must give in both languages. The texts are UTF-8 and are
    // decoded as such below.
    struct Case {
        S::Text field;
        const char* typed;
        const char* english;
        const char* hungarian;
    };
    // Each value lies just outside or well past one end: 14 is over 12, 70 over 59 and 95 over 90,
    // while the day's 0 falls below the lower end of 1.
    const Case cases[] = {
        {S::Month, "14", "Month: must be 1 to 12", "Hónap: 1 és 12 között lehet"},
        {S::Day, "0", "Day: must be 1 to 31", "Nap: 1 és 31 között lehet"},
        {S::Minute, "70", "Minute: must be 0 to 59", "Perc: 0 és 59 között lehet"},
        {S::LatitudeDegree, "95", "Latitude – Degree: must be 0 to 90", "Szélesség – Fok: 0 és 90 között lehet"},
    };
    for (const char* language : {"en", "hu"}) {
        // Set before the editor is opened, so that its texts are built in this language. With two
        // languages and four cases the editor is opened eight times.
        test::useLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            EditHoroscopeDialog* dialog = open(storedKata());
            ASSERT_NE(dialog, nullptr);
            EditHoroscopePage* page = dialog->page();
            // The stored chart starts out valid, so the disabled OK further down is due to the
            // typed value alone.
            ASSERT_TRUE(dialog->okButton()->isEnabled());
            // Relies on the order of the enum: the place's number fields, latitude included, come
            // from LongitudeDegree on, and the date and time fields before it. The place's fields
            // lie behind the third toggle and must be visible before they can take the focus.
            if (c.field >= S::LongitudeDegree)
                QTest::mouseClick(page->toggle(2), Qt::LeftButton);
            TextFormFieldSelectAll* field = page->field(c.field);
            field->setFocus(); // selects the whole text: typing replaces it
            QTest::keyClicks(field, c.typed);
            // The std::string makes this a comparison of the characters; two const char* would
            // compare addresses.
            const QString message = QString::fromUtf8(language == std::string("en") ? c.english : c.hungarian);
            // The text stays as typed, neither cut short nor moved into the range: 14 remains 14
            // in the month.
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << message.toStdString();
            EXPECT_TRUE(field->property("problem").toBool()) << message.toStdString();
            EXPECT_EQ(field->toolTip(), message);
            QLabel* note = c.field >= S::LongitudeDegree ? page->placeRangeNote() : page->dateRangeNote();
            EXPECT_TRUE(note->isVisible()) << message.toStdString();
            EXPECT_EQ(note->text(), message);
            EXPECT_FALSE(dialog->okButton()->isEnabled()) << message.toStdString();
            EXPECT_TRUE(dialog->okButton()->toolTip().contains(message)) << dialog->okButton()->toolTip().toStdString();
            // Cancel asks before the typed value goes; Discard lets it go.
            dialog->cancelButton()->click();
            SaveChangesDialog* q = nullptr;
            ASSERT_TRUE(test::waitFor([&] { return (q = question()) != nullptr; }));
            q->discardButton()->click();
            // The next round's open() looks up whichever dialog is open, so this one must be gone
            // first.
            ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
        }
    }
}

TEST_F(EditorKeys, EscapeClosesAnOpenListFirstAndAsksBeforeChangesAreLost)
{
    // Without changes Escape closes the editor at once.
    EditHoroscopeDialog* dialog = open(nullptr);
    ASSERT_NE(dialog, nullptr);
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
    EXPECT_EQ(question(), nullptr);

    // A list open under a field: Escape closes the list, also a list that found nothing.
    RadixHoroscopePtr saved;
    dialog = open(storedKata(), [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    page->nameField()->setFocus();
    // The name is changed before the list is opened. If the Escape meant for the list reached the
    // editor, the question would appear and the check below would catch it.
    QTest::keyClicks(page->nameField(), "Kata Anna");
    AutocompleteField* tags = page->tagInput()->field();
    tags->lineEdit()->setFocus();
    QTest::keyClicks(tags->lineEdit(), "q");
    // Nothing is stored that matches q, yet the list opens; it is this empty list that Escape must
    // close first.
    ASSERT_TRUE(test::waitFor([&] { return tags->optionsVisible(); }));
    key(Qt::Key_Escape);
    test::settle();
    EXPECT_FALSE(tags->optionsVisible());
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(question(), nullptr);

    // With changes it asks: Cancel keeps everything as typed.
    key(Qt::Key_Escape);
    SaveChangesDialog* q = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (q = question()) != nullptr; }));
    EXPECT_EQ(q->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(q->discardButton()->text(), QStringLiteral("Discard"));
    EXPECT_EQ(q->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(q->saveButton()->isEnabled());
    QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return question() == nullptr; }));
    test::settle();
    ASSERT_TRUE(editorOpen());
    // page is the pointer taken before the question, so the same form has survived with its typed
    // name.
    EXPECT_EQ(page->state().name, QStringLiteral("Kata Anna"));

    // Save takes the form as OK does.
    page->nameField()->setFocus();
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return (q = question()) != nullptr; }));
    QTest::mouseClick(q->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name(), QStringLiteral("Kata Anna"));

    // Discard drops it; an incomplete form offers no Save, and says why.
    saved.reset();
    dialog = open(nullptr, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    ASSERT_NE(dialog, nullptr);
    typeHere(QStringLiteral("Béla"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return (q = question()) != nullptr; }));
    EXPECT_FALSE(q->saveButton()->isEnabled());
    // Only the name was typed, so the place is among the things still needed and the tooltip must
    // mention it.
    EXPECT_TRUE(q->saveButton()->toolTip().contains(QStringLiteral("Place"))) << q->saveButton()->toolTip().toStdString();
    QTest::mouseClick(q->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
    EXPECT_FALSE(saved);
    // Neither the saving nor the discarding made a chart the manager's current one; the editor
    // only calls back.
    EXPECT_TRUE(HoroscopeManager::isEmpty());
}

TEST_F(EditorKeys, TheNameTakesTheKeysWhenTheEditorOpensAsADialogOrAsAPage)
{
    // At 1200 the editor fits as a dialog over the window; at 600 it is shown as a page.
    for (int width : {1200, 600}) {
        MyAppOptions o;
        o.checkForUpdates = false;
        MyApp window(ThemeMode::light, std::move(o));
        window.resize(width, 800);
        // The fixture's host is already active, so this window has to take over, or the keys would
        // go to the wrong one.
        ASSERT_TRUE(test::showActive(window));
        ASSERT_TRUE(window.navigator()->pushNamed(QStringLiteral("/new")));
        test::settle();
        auto* editor = test::openContent<EditHoroscopeDialog>(&window);
        // With no dialog open the editor is looked for inside the navigator's current page
        // instead.
        if (!editor)
            editor = window.navigator()->currentPage()->findChild<EditHoroscopeDialog*>();
        ASSERT_NE(editor, nullptr) << width;
        EXPECT_EQ(QApplication::focusWidget(), editor->page()->nameField()) << width;
        typeHere(QStringLiteral("Kata"));
        // With the basic data's More closed the gender box is no stop, and Tab goes from the name
        // straight to the year.
        key(Qt::Key_Tab);
        typeHere(QStringLiteral("1990"));
        EXPECT_EQ(editor->page()->state().name, QStringLiteral("Kata")) << width;
        EXPECT_EQ(editor->page()->state().year, 1990) << width;
    }
}

// Shown as a page (a window narrower than the box), the editor takes Escape as the box does: an
// open list closes first; then with changes it asks the box's question, without it leaves.
TEST_F(EditorKeys, EscapeOnTheEditorPageClosesAListFirstThenAsksOrLeaves)
{
    MyAppOptions o;
    o.checkForUpdates = false;
    MyApp window(ThemeMode::light, std::move(o));
    window.resize(600, 900);
    ASSERT_TRUE(test::showActive(window));
    Navigator* nav = window.navigator();
    // Null when nothing is pushed or the page on top holds no editor, so it serves both to find
    // the editor and to tell that it has gone.
    const auto editorPage = [&]() -> EditHoroscopeDialog* {
        QWidget* page = nav->depth() > 0 ? nav->currentPage() : nullptr;
        return page ? page->findChild<EditHoroscopeDialog*>() : nullptr;
    };
    const auto pageQuestion = [&] { return test::openContent<SaveChangesDialog>(&window); };

    // Without changes Escape leaves the page.
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/new")));
    test::settle();
    ASSERT_NE(editorPage(), nullptr);
    EXPECT_EQ(test::openDialog(&window), nullptr) << "a page, not a box";
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return nav->depth() == 0; }));
    EXPECT_EQ(pageQuestion(), nullptr);

    // A list open under a field closes first; then the question, whose Cancel keeps the form.
    const RadixHoroscopePtr chart = storedKata();
    // Made the current chart first, so that the result of Save and Discard can be read from
    // HoroscopeManager::current() below.
    HoroscopeManager::open(chart);
    test::settle();
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/edit"), {{QStringLiteral("horoscope"), chart}}));
    test::settle();
    EditHoroscopeDialog* editor = editorPage();
    ASSERT_NE(editor, nullptr);
    EditHoroscopePage* page = editor->page();
    typeHere(QStringLiteral("Kata Anna"));
    AutocompleteField* tags = page->tagInput()->field();
    tags->lineEdit()->setFocus();
    QTest::keyClicks(tags->lineEdit(), "q");
    ASSERT_TRUE(test::waitFor([&] { return tags->optionsVisible(); }));
    key(Qt::Key_Escape);
    test::settle();
    EXPECT_FALSE(tags->optionsVisible());
    // Compared by pointer: it must be the same editor, not one rebuilt with the typed text lost.
    EXPECT_EQ(editorPage(), editor);
    EXPECT_EQ(pageQuestion(), nullptr);

    key(Qt::Key_Escape);
    SaveChangesDialog* q = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (q = pageQuestion()) != nullptr; }));
    EXPECT_EQ(q->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(q->discardButton()->text(), QStringLiteral("Discard"));
    EXPECT_EQ(q->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return pageQuestion() == nullptr; }));
    test::settle();
    ASSERT_EQ(editorPage(), editor);
    EXPECT_EQ(page->state().name, QStringLiteral("Kata Anna"));

    // Save takes the form as OK does and leaves the page.
    page->nameField()->setFocus();
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return (q = pageQuestion()) != nullptr; }));
    QTest::mouseClick(q->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return nav->depth() == 0; }));
    // The page was opened by route with no callback from the test, so the outcome is read from the
    // manager's current chart.
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Kata Anna"));

    // Discard leaves it and drops what was typed.
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/edit"), {{QStringLiteral("horoscope"), chart}}));
    test::settle();
    ASSERT_NE(editorPage(), nullptr);
    typeHere(QStringLiteral("Béla"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitFor([&] { return (q = pageQuestion()) != nullptr; }));
    QTest::mouseClick(q->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return nav->depth() == 0; }));
    // The name from the Save above still stands; Béla would mean that the discarded text had been
    // taken.
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Kata Anna"));
}

namespace {

// A gazetteer of two settlements in the run's folder, put back as it was found when done.
struct KeysGazetteer {
    QString path = DB::path(DB::citiesFile);
    QByteArray before;
    bool existed = false;

    KeysGazetteer()
    {
        DB::initPath();
        // Taken again because the member's initialiser ran before DB::initPath(); this later value
        // is the one the rest uses.
        path = DB::path(DB::citiesFile);
        // existed records whether the file could be opened, and its bytes are kept in memory. The
        // file object closes at the end of the if, before the file is removed.
        if (QFile f(path); (existed = f.open(QIODevice::ReadOnly)))
            before = f.readAll();
        // The old file has to go first: CREATE TABLE fails if the table is already there.
        QFile::remove(path);
        SQLite::Database db = DB::open(DB::citiesFile);
        // Both names begin with Buda, so Budap is the shortest start that tells Budapest from
        // Budaörs. The database object closes at the end of the constructor.
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude REAL, "
                "longitude REAL);"
                "INSERT INTO cities VALUES (1, 'Budapest', 'Magyarország', 'Europe/Budapest', 47.4979, 19.0402),"
                " (2, 'Budaörs', 'Magyarország', 'Europe/Budapest', 47.4621, 18.9530)");
    }
    ~KeysGazetteer()
    {
        QFile::remove(path);
        // existed is tested before the open, since opening for writing would create an empty file
        // where there was none.
        if (QFile f(path); existed && f.open(QIODevice::WriteOnly))
            f.write(before);
    }
};

// Tab (at most a round) until the widget holds the focus.
bool tabTo(QWidget* target)
{
    // The limit of 60 ends the walk when the target is not in the Tab order, and a lost focus ends
    // it too; both then return false. The focus is read again for each step because every Tab
    // moves it.
    for (int i = 0; i < 60 && QApplication::focusWidget() && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

} // namespace

// Enter and keypad Enter press the button Tab has marked, as Space does: the editor's OK, Cancel
// in its question, OK of a new settlement; and never another button of the dialog, such as a
// question's default OK behind its focused Cancel.
TEST_F(EditorKeys, EnterOnAFocusedButtonPressesThatButton)
{
    KeyboardFocusMark::install();
    // Declared outside the loop, so a settlement added in the first round is still stored in the
    // second.
    KeysGazetteer gazetteer;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {{Qt::Key_Return, Qt::NoModifier},
                                                                 {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& [enter, modifiers] : enters) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Return" : "keypad Enter");

        // The editor's OK, reached by Tab and marked.
        RadixHoroscopePtr saved;
        EditHoroscopeDialog* dialog = open(storedKata(), [&](const RadixHoroscopePtr& c, bool) { saved = c; });
        ASSERT_NE(dialog, nullptr);
        // The name field opens with the focus and its text selected, so the typing replaces Kata
        // instead of adding to it.
        typeHere(QStringLiteral("Kata Anna"));
        ASSERT_TRUE(tabTo(dialog->okButton()));
        EXPECT_TRUE(dialog->okButton()->property("keyFocus").toBool()) << "its focus mark shows";
        key(enter, modifiers);
        ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->name(), QStringLiteral("Kata Anna"));

        // Cancel in the question keeps the editor as typed.
        dialog = open(storedKata());
        ASSERT_NE(dialog, nullptr);
        typeHere(QStringLiteral("Kata Bea"));
        key(Qt::Key_Escape);
        SaveChangesDialog* q = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (q = question()) != nullptr; }));
        test::settle();
        // Walks from wherever the question put the focus, so the test does not depend on which
        // button has it at first.
        ASSERT_TRUE(tabTo(q->cancelButton()));
        key(enter, modifiers);
        ASSERT_TRUE(test::waitFor([&] { return question() == nullptr; }));
        test::settle();
        ASSERT_TRUE(editorOpen());
        EXPECT_EQ(dialog->page()->state().name, QStringLiteral("Kata Bea"));

        // OK of a new settlement stores it and puts it in the place field.
        PlacesAutocomplete* place = dialog->page()->placeField();
        // A new name for each round keeps the count below at 1. The order matters too: a search
        // for Tata could also find Tatabánya if that were stored first.
        const QString town = enter == Qt::Key_Return ? QStringLiteral("Tata") : QStringLiteral("Tatabánya");
        place->field()->lineEdit()->setFocus();
        place->field()->lineEdit()->selectAll();
        typeHere(town);
        QTest::mouseClick(place->addButton(), Qt::LeftButton);
        AbstractDialog* settlement = nullptr;
        // The editor's dialog is open as well, so the new one is known by the City form inside it.
        // Dialogs on their way out are passed over.
        ASSERT_TRUE(test::waitFor([&] {
            for (AppDialog* d : m_host.findChildren<AppDialog*>())
                if (!d->isClosing() && d->content()->findChild<City*>())
                    settlement = static_cast<AbstractDialog*>(d->content());
            return settlement != nullptr;
        }));
        test::settle();
        QPushButton* ok = settlement->button(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(tabTo(ok));
        key(enter, modifiers);
        ASSERT_TRUE(test::waitFor([&] { return !settlement->findChild<City*>() || !settlement->isVisible(); }));
        test::settle();
        EXPECT_EQ(fetchCitySuggestions(town).size(), 1) << "stored";
        EXPECT_EQ(dialog->page()->state().city, town);
        dialog->cancelButton()->click();
        // Cancel may raise the question or close the editor at once, so the wait ends on either.
        // q2 stays null in the second case and there is nothing to discard.
        if (SaveChangesDialog* q2 = nullptr; test::waitFor([&] { return (q2 = question()) != nullptr || !editorOpen(); }) && q2)
            q2->discardButton()->click();
        ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));

        // A question's focused Cancel answers no, though its OK is the default button.
        std::optional<bool> answer;
        confirm(&m_host, [&](bool yes) { answer = yes; });
        AppDialog* asked = test::openDialog(&m_host);
        ASSERT_NE(asked, nullptr);
        // tabTo starts from the focused widget; begun too early it would walk through the window
        // behind the question.
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() && asked->isAncestorOf(QApplication::focusWidget()); }));
        QPushButton* cancel = static_cast<AbstractDialog*>(asked->content())->button(QStringLiteral("Cancel"));
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(tabTo(cancel));
        key(enter, modifiers);
        ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer);
        test::settle();
    }
}

// Once a suggestion is chosen in the place field, Enter there takes the form as in the other
// fields; a name still being typed is not taken by Enter.
TEST_F(EditorKeys, EnterAfterAChosenPlaceTakesTheForm)
{
    KeysGazetteer gazetteer;
    RadixHoroscopePtr saved;
    EditHoroscopeDialog* dialog = open(nullptr, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    typeHere(QStringLiteral("Éva"));
    for (const char* part : {"1990", "5", "15", "14", "30", "0"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    AutocompleteField* place = page->placeField()->field();
    place->lineEdit()->setFocus();
    typeHere(QStringLiteral("Budap"));
    // A list can be open with nothing in it, so the options are checked as well; Down needs an
    // entry to go to.
    ASSERT_TRUE(test::waitFor([&] { return place->optionsVisible() && !place->options().isEmpty(); }));
    key(Qt::Key_Down);
    key(Qt::Key_Return); // chooses
    test::settle();
    ASSERT_EQ(page->state().city, QStringLiteral("Budapest"));
    ASSERT_TRUE(dialog->isFormValid());
    // The form is already valid here, so an Enter that both chose and took the form would have
    // called back.
    EXPECT_FALSE(saved) << "the choice alone takes nothing";
    ASSERT_EQ(QApplication::focusWidget(), place->lineEdit());

    // A name typed after the choice, which no settlement matches (said under the field, no list
    // opened), is not taken by Enter.
    typeHere(QStringLiteral("x"));
    ASSERT_TRUE(test::waitFor([&] { return page->placeField()->hintLine()->isVisible(); }));
    EXPECT_FALSE(place->optionsVisible());
    key(Qt::Key_Return);
    test::settle();
    EXPECT_FALSE(saved);
    ASSERT_TRUE(editorOpen());

    place->lineEdit()->setFocus(); // selects the whole text
    // End drops the selection and puts the caret last, so Backspace removes only the x. Without it
    // the whole name would be deleted.
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    ASSERT_TRUE(test::waitFor([&] { return place->optionsVisible() && !place->options().isEmpty(); }));
    key(Qt::Key_Down);
    key(Qt::Key_Enter, Qt::KeypadModifier); // chooses
    test::settle();
    // The second keypad Enter does what the first could not: with the place chosen and the list
    // closed it takes the form.
    key(Qt::Key_Enter, Qt::KeypadModifier); // takes the form
    ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->location.city, QStringLiteral("Budapest"));
    // The tolerance leaves room for a position kept in whole seconds: 47.4979 is 47° 29′ 52.44″,
    // and losing the 0.44″ shifts it by about 0.00012.
    EXPECT_NEAR(saved->location.position.latitude, 47.4979, 1e-3);
    EXPECT_EQ(saved->dateTime, ChartDateTime(1990, 5, 15, 14, 30, 0));
}
