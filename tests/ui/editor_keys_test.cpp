// The chart editor from the keyboard: Enter in Tags adds the tag and nothing else, Tab goes
// the way the chart is read, a value past its range keeps its keys and says the range, and
// Escape closes a list first and asks before typed work is thrown away.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"

#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/navigation/navigator.h"
#include "ui/window/my_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

using namespace orvelle;
using S = EditHoroscopePageState;

namespace {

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

void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(k), modifiers);
}

void typeHere(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    test::typeText(focus, text);
}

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
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        HoroscopeManager::reset();
        test::settle();
    }
    EditHoroscopeDialog* open(const RadixHoroscopePtr& chart, EditHoroscopeDialog::OnSaved onSaved = {})
    {
        EditHoroscopeDialog::show(&m_host, chart, std::move(onSaved));
        test::settle();
        AppDialog* d = test::openDialog(&m_host);
        return d ? qobject_cast<EditHoroscopeDialog*>(d->content()) : nullptr;
    }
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
    QTest::keyClick(tags, Qt::Key_Return);
    test::settle();

    EXPECT_EQ(page->state().tags, QStringList{QStringLiteral("x1")});
    EXPECT_FALSE(page->state().isBC);
    EXPECT_EQ(page->state().calendarType, CalendarType::Gregorian);
    EXPECT_EQ(page->state().timeZoneType, TimeZoneType::ZONE);
    EXPECT_TRUE(tags->hasFocus()) << "ready for the next tag";
    EXPECT_TRUE(editorOpen());

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dateTime, ChartDateTime(1990, 5, 15, 14, 30));
    EXPECT_EQ(saved->calendarType, CalendarType::Gregorian);
    EXPECT_EQ(saved->tags, QStringList{QStringLiteral("x1")});
}

TEST_F(EditorKeys, AChartTypedFromTheKeyboardAloneIsSavedAsTyped)
{
    // The time and place sections open, as a user who opened them once finds them; the gender
    // closed.
    App::keyStorage().setValue(QStringLiteral("horoscope.dialog.expandedBasic"), false);
    App::keyStorage().setValue(QStringLiteral("horoscope.dialog.expandedTimeSettings"), true);
    App::keyStorage().setValue(QStringLiteral("horoscope.dialog.expandedLocationSettings"), true);
    RadixHoroscopePtr saved;
    EditHoroscopeDialog* dialog = open(nullptr, [&](const RadixHoroscopePtr& c, bool) {
        saved = c;
        RadixHoroscope::save(c);
    });
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    ASSERT_TRUE(page->nameField()->hasFocus()) << "the name takes the keys first";

    typeHere(QStringLiteral("Kovács Éva"));
    for (const char* part : {"1990", "5", "15", "14", "30", "0"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    EXPECT_EQ(page->field(S::Second)->text(), QStringLiteral("0"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->bcLabel()) << "the era after the date and time";
    // Era, calendar, rule, zone name; the shift is the rules' under zone time.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->zoneNameBox());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->placeField()->field()->lineEdit());
    typeHere(QStringLiteral("Budapest"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->countryField()->lineEdit());
    typeHere(QStringLiteral("Magyarország"));
    key(Qt::Key_Tab); // latitude's direction
    for (const char* part : {"47", "29", "52"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    key(Qt::Key_Tab); // longitude's direction
    for (const char* part : {"19", "2", "25"}) {
        key(Qt::Key_Tab);
        typeHere(QString::fromLatin1(part));
    }
    key(Qt::Key_Tab); // house system
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->tagInput()->field()->lineEdit());
    typeHere(QStringLiteral("család"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page->tagInput()->field()->lineEdit()) << "for the next tag";
    // Back past the house system to the last number field, where Enter takes the form.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), page->field(S::LongitudeSecond));
    ASSERT_TRUE(dialog->isFormValid()) << dialog->okButton()->toolTip().toStdString();
    key(Qt::Key_Return);
    test::settle();

    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->id);
    const RadixHoroscopePtr back = RadixHoroscope::open(*saved->id);
    EXPECT_EQ(back->name(), QStringLiteral("Kovács Éva"));
    EXPECT_EQ(back->dateTime, ChartDateTime(1990, 5, 15, 14, 30, 0));
    EXPECT_EQ(back->location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(back->location.country, QStringLiteral("Magyarország"));
    EXPECT_NEAR(back->location.position.latitude, 47 + 29 / 60.0 + 52 / 3600.0, 1e-9);
    EXPECT_NEAR(back->location.position.longitude, 19 + 2 / 60.0 + 25 / 3600.0, 1e-9);
    EXPECT_EQ(back->location.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(back->timeZoneType, TimeZoneType::ZONE);
    EXPECT_EQ(back->calendarType, CalendarType::Gregorian);
    EXPECT_EQ(back->tags, QStringList{QStringLiteral("család")});
}

TEST_F(EditorKeys, AValuePastItsRangeKeepsItsKeysAndSaysTheRange)
{
    App::keyStorage().setValue(QStringLiteral("horoscope.dialog.expandedLocationSettings"), true);
    struct Case {
        S::Text field;
        const char* typed;
        const char* english;
        const char* hungarian;
    };
    const Case cases[] = {
        {S::Month, "14", "Month: must be 1 to 12", "Hónap: 1 és 12 között lehet"},
        {S::Day, "0", "Day: must be 1 to 31", "Nap: 1 és 31 között lehet"},
        {S::Minute, "70", "Minute: must be 0 to 59", "Perc: 0 és 59 között lehet"},
        {S::LatitudeDegree, "95", "Latitude – Degree: must be 0 to 90", "Szélesség – Fok: 0 és 90 között lehet"},
    };
    for (const char* language : {"en", "hu"}) {
        test::useLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            EditHoroscopeDialog* dialog = open(storedKata());
            ASSERT_NE(dialog, nullptr);
            EditHoroscopePage* page = dialog->page();
            ASSERT_TRUE(dialog->okButton()->isEnabled());
            TextFormFieldSelectAll* field = page->field(c.field);
            field->setFocus(); // selects the whole text: typing replaces it
            QTest::keyClicks(field, c.typed);
            const QString message = QString::fromUtf8(language == std::string("en") ? c.english : c.hungarian);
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
    QTest::keyClicks(page->nameField(), "Kata Anna");
    AutocompleteField* tags = page->tagInput()->field();
    tags->lineEdit()->setFocus();
    QTest::keyClicks(tags->lineEdit(), "q");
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
    EXPECT_TRUE(q->saveButton()->toolTip().contains(QStringLiteral("Place"))) << q->saveButton()->toolTip().toStdString();
    QTest::mouseClick(q->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !editorOpen(); }));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(HoroscopeManager::isEmpty());
}

TEST_F(EditorKeys, TheNameTakesTheKeysWhenTheEditorOpensAsADialogOrAsAPage)
{
    for (int width : {1200, 600}) {
        MyAppOptions o;
        o.checkForUpdates = false;
        MyApp window(ThemeMode::light, std::move(o));
        window.resize(width, 800);
        ASSERT_TRUE(test::showActive(window));
        ASSERT_TRUE(window.navigator()->pushNamed(QStringLiteral("/new")));
        test::settle();
        auto* editor = test::openContent<EditHoroscopeDialog>(&window);
        if (!editor)
            editor = window.navigator()->currentPage()->findChild<EditHoroscopeDialog*>();
        ASSERT_NE(editor, nullptr) << width;
        EXPECT_EQ(QApplication::focusWidget(), editor->page()->nameField()) << width;
        typeHere(QStringLiteral("Kata"));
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
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Kata Anna"));
}
