// A field with suggestions keeps what was typed until a suggestion is chosen by Enter or a click on
// its row; the arrow keys only move the highlight, and a click elsewhere takes nothing and reaches
// what was clicked, a control just under the field included. Clicks go through the window, as a
// person's do, with the event loop running between press and release.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"
#include "support/qt_print.h"

#include "calc/calc.h"
#include "core/db.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <SQLiteCpp/Database.h>

using namespace orvelle;
using S = EditHoroscopePageState;

namespace {

// A click at the point of the widget (its centre by default) as the window delivers it: to
// whatever lies there, the focus moving on the press.
void clickThroughWindow(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    QWidget* top = widget->window();
    const QPoint point = widget->mapTo(top, at.value_or(widget->rect().center()));
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, point);
    test::settle();
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, point);
    test::settle();
}

// The form around the field scrolled to it, as a person scrolls to what they fill in.
QScrollArea* scrollFormTo(QWidget* field)
{
    QScrollArea* form = nullptr;
    for (QWidget* w = field->parentWidget(); w && !form; w = w->parentWidget())
        form = qobject_cast<QScrollArea*>(w);
    if (!form)
        return nullptr;
    form->verticalScrollBar()->setValue(field->mapTo(form->widget(), QPoint()).y() - 40);
    test::settle();
    return form;
}

void clickRow(AutocompleteField* field, int row)
{
    QListWidget* list = field->optionsList();
    clickThroughWindow(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// Three settlements that start alike, in place of the run's gazetteer until the end of the scope.
struct SzeSettlements {
    QString file = DB::path(DB::citiesFile);
    QString kept = file + QStringLiteral(".kept-by-suggestion-test");
    SzeSettlements()
    {
        QFile::remove(kept);
        QFile::rename(file, kept);
        SQLite::Database db = DB::open(DB::citiesFile);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude "
                "REAL, longitude REAL);"
                "INSERT INTO cities VALUES (1, 'Szeged', 'Magyarország', 'Europe/Budapest', 46.253, 20.1414),"
                " (2, 'Szekszárd', 'Magyarország', 'Europe/Budapest', 46.35, 18.7),"
                " (3, 'Szentes', 'Magyarország', 'Europe/Budapest', 46.65, 20.26)");
    }
    ~SzeSettlements()
    {
        QFile::remove(file);
        QFile::rename(kept, file);
    }
};

class SuggestionChoice : public ::testing::Test {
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
    EditHoroscopePage* openEditor()
    {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Kata");
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                                 QStringLiteral("Europe/Budapest"));
        o.tags = {QStringLiteral("Family")};
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 15, 14, 30), o);
        RadixHoroscope::save(chart);
        EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*chart->id));
        test::settle();
        AppDialog* d = test::openDialog(&m_host);
        auto* dialog = d ? qobject_cast<EditHoroscopeDialog*>(d->content()) : nullptr;
        return dialog ? dialog->page() : nullptr;
    }

    QWidget m_host;
};

// One field of the chart editor: what to type in it, the control just under it that the list
// would lie over, and what the field's host holds afterwards.
struct SuggestionCase {
    const char* field;
    QString typed;
    std::function<AutocompleteField*(EditHoroscopePage*)> open;
    std::function<QWidget*(EditHoroscopePage*)> under;
    // What the host holds for the field's text: typed and kept, or a suggestion taken.
    std::function<QString(EditHoroscopePage*)> held;
};

} // namespace

TEST_F(SuggestionChoice, TheTypedTextStaysUntilEnterOrAClickOnARowTakesASuggestion)
{
    const SzeSettlements settlements;
    const auto lifeEvent = [](EditHoroscopePage* page) { return page->lifeEventsPage(); };
    const QList<SuggestionCase> cases{
        {"life-event name", QStringLiteral("Utazas"),
         [&](EditHoroscopePage* page) {
             page->tabs()->setCurrentIndex(1);
             test::settle();
             QTest::mouseClick(lifeEvent(page)->newButton(), Qt::LeftButton);
             test::settle();
             return lifeEvent(page)->nameField();
         },
         [&](EditHoroscopePage* page) { return lifeEvent(page)->dateEdit()->field(DateTimeEdit::Month); },
         [&](EditHoroscopePage* page) {
             const Json& event = lifeEvent(page)->current();
             // A scheme taken brings its analogies; a typed name has none.
             const auto analogies = event.find("analogies");
             const bool some = analogies != event.end() && analogies->is_array() && !analogies->empty();
             return optionName(event) + (some ? QStringLiteral(" +analogies") : QString());
         }},
        {"settlement", QStringLiteral("Sze"),
         [](EditHoroscopePage* page) {
             QTest::mouseClick(page->toggle(2), Qt::LeftButton);
             test::settle();
             return page->placeField()->field();
         },
         [](EditHoroscopePage* page) { return page->field(S::LatitudeDegree); },
         [](EditHoroscopePage* page) {
             const std::optional<Place> place = page->placeField()->place();
             return place ? place->nameText() : page->placeField()->text();
         }},
        {"country", QStringLiteral("Sw"),
         [](EditHoroscopePage* page) {
             QTest::mouseClick(page->toggle(2), Qt::LeftButton);
             test::settle();
             return page->countryField();
         },
         [](EditHoroscopePage* page) { return page->field(S::LatitudeSecond); },
         [](EditHoroscopePage* page) { return page->state().country; }},
    };
    for (const SuggestionCase& c : cases) {
        SCOPED_TRACE(c.field);
        EditHoroscopePage* page = openEditor();
        ASSERT_NE(page, nullptr);
        AutocompleteField* field = c.open(page);
        QLineEdit* edit = field->lineEdit();
        QWidget* under = c.under(page);
        const auto typeIn = [&] {
            clickThroughWindow(edit);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            test::typeText(edit, c.typed);
            return test::waitFor([&] { return field->optionsVisible() && !field->options().isEmpty(); });
        };
        // The list and the control under it then show in the form together.
        QScrollArea* form = scrollFormTo(edit);
        ASSERT_NE(form, nullptr);
        // Where the list opens, the control it would lie over stands just under the field.
        const int gap = under->mapTo(edit->window(), QPoint()).y() - edit->mapTo(edit->window(), QPoint(0, edit->height())).y();
        ASSERT_LT(gap + under->height() / 2, AutocompleteField::kRowHeight * 2);

        ASSERT_TRUE(typeIn());
        test::settle();
        const QWidget* port = form->viewport();
        ASSERT_TRUE(port->rect().contains(under->mapTo(port, under->rect().center()))) << "in view";
        clickThroughWindow(under);
        EXPECT_EQ(edit->text(), c.typed) << "a click elsewhere takes no suggestion";
        EXPECT_EQ(c.held(page), c.typed);
        EXPECT_EQ(QApplication::focusWidget(), under) << "the click reaches what it was aimed at";
        EXPECT_FALSE(field->optionsVisible());

        ASSERT_TRUE(typeIn());
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Up);
        EXPECT_EQ(edit->text(), c.typed) << "the arrows only move the highlight";
        const QString highlighted = optionName(field->options()[field->highlighted()]);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), highlighted) << "Enter takes the highlighted suggestion";
        EXPECT_TRUE(c.held(page).startsWith(highlighted)) << c.held(page).toStdString();

        ASSERT_TRUE(typeIn());
        const QString second = optionName(field->options().value(1, field->options()[0]));
        clickRow(field, field->options().size() > 1 ? 1 : 0);
        EXPECT_EQ(edit->text(), second) << "a click on a row takes it";
        EXPECT_TRUE(c.held(page).startsWith(second)) << c.held(page).toStdString();
        TearDown();
    }
}

TEST_F(SuggestionChoice, LeavingTheTagsByAClickMakesTheTypedTextAChipAndTheFocusGoesWhereClicked)
{
    EditHoroscopePage* page = openEditor();
    ASSERT_NE(page, nullptr);
    ChipInput* tags = page->tagInput();
    QLineEdit* edit = tags->field()->lineEdit();
    ASSERT_NE(scrollFormTo(edit), nullptr);
    clickThroughWindow(edit);
    test::typeText(edit, QStringLiteral("Fa"));
    ASSERT_TRUE(test::waitFor([&] { return tags->field()->optionsVisible(); }));
    ASSERT_EQ(optionName(tags->field()->options().value(0)), QStringLiteral("Family"));

    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("Fa")) << "the arrows only move the highlight";
    QWidget* comment = page->commentField()->viewport();
    const QRect shown = comment->visibleRegion().boundingRect();
    ASSERT_GT(shown.height(), 10);
    clickThroughWindow(comment, shown.center());
    EXPECT_EQ(tags->chips(), (QStringList{"Family", "Fa"})) << "the typed text, not the suggestion";
    EXPECT_EQ(QApplication::focusWidget(), page->commentField()) << "the focus stays where the click put it";

    ASSERT_NE(scrollFormTo(edit), nullptr);
    clickThroughWindow(edit);
    test::typeText(edit, QStringLiteral("Fam"));
    ASSERT_TRUE(test::waitFor([&] { return tags->field()->optionsVisible(); }));
    tags->removeChip(QStringLiteral("Family"));
    clickRow(tags->field(), 0);
    EXPECT_EQ(tags->chips(), (QStringList{"Fa", "Family"}));
    EXPECT_EQ(QApplication::focusWidget(), edit) << "ready for the next tag";
}

// The start page's quick search over the page's buttons: a click on a button under the list
// presses that button and opens no chart.
TEST_F(SuggestionChoice, AClickOnAButtonUnderTheQuickSearchPressesTheButton)
{
    HoroscopeManager::init();
    for (const char* name : {"Anna", "Annamária"}) {
        RadixHoroscope::Options o;
        o.name = QString::fromUtf8(name);
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        RadixHoroscope::save(chart);
    }
    QWidget window;
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setSpacing(40);
    int opened = 0;
    auto* search = new QuickSearchTextField(QuickSearchOptions{.onSelected = [&](const RadixHoroscopePtr&) { ++opened; }});
    layout->addWidget(search);
    auto* button = new QPushButton(QStringLiteral("Open"));
    layout->addWidget(button);
    layout->addStretch();
    ASSERT_TRUE(test::showActive(window));
    QSignalSpy pressed(button, &QPushButton::clicked);

    QLineEdit* edit = search->lineEdit();
    clickThroughWindow(edit);
    test::typeText(edit, QStringLiteral("Ann"));
    search->findChild<QTimer*>(QStringLiteral("quickSearchPause"))->start(0);
    ASSERT_TRUE(test::waitFor([&] { return search->field()->options().size() == 2 && search->field()->optionsVisible(); }));
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("Ann")) << "the arrows only move the highlight";
    clickThroughWindow(button);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("Ann"));
    test::drain();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(HoroscopeManager::current(), nullptr);
}
