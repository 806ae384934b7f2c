// The life-event editor from the keyboard and its message: a suggestion taken with Enter hands
// the keys on, Tab walks the form as it is read, and an event left without its date is said
// when OK is pressed, without moving the form under the pointer.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"

#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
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

void pressKey(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(k), modifiers);
    test::settle();
}

void typeAtFocus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    test::typeText(focus, text);
    test::settle();
}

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
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        HoroscopeManager::reset();
        test::settle();
        test::useLanguage(QStringLiteral("en"));
    }
    // The chart editor on its life events tab, a new event open and the name holding the keys.
    LifeEventsPage* newEventInEditor()
    {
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
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        test::settle();
        return page;
    }

    QWidget m_host;
};

} // namespace

TEST_F(LifeEventKeys, ASuggestionTakenWithEnterHandsTheKeysToTheDate)
{
    LifeEventsPage* page = newEventInEditor();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page->nameField()->lineEdit());
    typeAtFocus(QStringLiteral("Házas"));
    ASSERT_TRUE(test::waitFor([&] { return page->nameField()->optionsVisible(); }));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Házasság"));
    EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->field(DateTimeEdit::Year))
        << "Enter on a suggestion moves on to the year";
    typeAtFocus(QStringLiteral("2015"));
    pressKey(Qt::Key_Tab);
    typeAtFocus(QStringLiteral("6"));
    pressKey(Qt::Key_Tab);
    typeAtFocus(QStringLiteral("20"));

    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Házasság"));
    const Json& m = page->current();
    EXPECT_EQ(json::string(m, "name"), QStringLiteral("Házasság"));
    EXPECT_EQ(json::integer(m, "year"), 2015);
    EXPECT_EQ(json::integer(m, "month"), 6);
    EXPECT_EQ(json::integer(m, "day"), 20);
    EXPECT_EQ(m.at("analogies"), Json::parse("[7,9]")) << "the scheme's houses came with the name";

    // On through the time and its era to the place; back from the year to the name.
    for (DateTimeEdit::Part part : {DateTimeEdit::Hour, DateTimeEdit::Minute, DateTimeEdit::Second}) {
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->field(part)) << part;
    }
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->eraBox());
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->placeEdit()->placesField()->field()->lineEdit());
    page->dateEdit()->field(DateTimeEdit::Year)->setFocus();
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page->nameField()->lineEdit());
}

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
    editor->page()->tabs()->setCurrentIndex(0);
    test::settle();
    ASSERT_TRUE(editor->okButton()->isEnabled());
    const QPoint okAt = editor->okButton()->mapToGlobal(QPoint());

    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(editor->okButton()->mapToGlobal(QPoint()), okAt) << "the dialog neither grows nor moves";
    ASSERT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), editor) << "OK holds";
    EXPECT_EQ(editor->page()->tabs()->currentIndex(), 1);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_EQ(page->conflictLabel()->text(),
              QStringLiteral("A(z) „Baleset” életeseménynek nincs teljes dátuma; így nem menthető."));
    EXPECT_FALSE(page->conflictLabel()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->field(DateTimeEdit::Year));
}
