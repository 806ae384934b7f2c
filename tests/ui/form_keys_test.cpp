// The forms and dialogs driven by the keyboard alone: Tab walks their controls in both
// directions without stopping on anything that cannot show the focus, and a picker takes the
// keys as soon as it opens.
#include "ui_support.h"

#include "support/chart_database.h"
#include "support/key_storage.h"
#include "storage/horoscope_manager.h"
#include "storage/life_event_dto.h"
#include "ui/account/login_screen.h"
#include "ui/browser/search_filters_dialog.h"
#include "ui/browser/tags_filter_dialog.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/import/import_horoscopes_page.h"
#include "storage/city_dto.h"
#include "ui/settings/cities_page.h"
#include "ui/settings/dignities_settings_page.h"
#include "ui/settings/directions_settings_page.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/orbis_settings_page.h"
#include "ui/settings/scores_settings_page.h"
#include "ui/widgets/dates/date_pickers.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/places/place_of_stay_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimeEdit>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Gives the tests an active host window to hang dialogs and pages on. Keys are sent to whichever
// widget has the focus, as from a real keyboard, so the tests depend on that window being active.
class FormKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        freshChartDatabase();
        host = hostWindow(1200, 900);
        QApplication::setActiveWindow(host.get());
    }
    void TearDown() override
    {
        // Dialogs still open after a failed check are children of the host, so they are closed
        // before it is destroyed.
        for (AppDialog* d : host->findChildren<AppDialog*>())
            d->closeWith({});
        host.reset();
        settle();
        HoroscopeManager::reset();
    }

    // The stops Tab (or Shift+Tab) passes from the focused widget until it comes back to it.
    static QList<QWidget*> ring(bool back)
    {
        // With no focus at all the loop does not start, and the list holds a single null entry.
        QWidget* start = QApplication::focusWidget();
        QList<QWidget*> stops{start};
        // The limit of 200 ends the walk if the focus never comes round.
        for (int i = 0; i < 200 && start; ++i) {
            QWidget* at = QApplication::focusWidget();
            // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set.
            QTest::keyClick(at, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* next = QApplication::focusWidget();
            // The walk ends when it is back at the start, when the key moved nothing, or when it
            // meets an earlier stop, which means a loop that leaves the start out. In the first
            // case the focus rests on the start again, ready for a walk the other way.
            if (next == start || next == at || stops.contains(next))
                break;
            stops << next;
        }
        return stops;
    }

    std::unique_ptr<QWidget> host;
};

// Names a widget in failure messages by class and object name, joined with "#".
QString nameOf(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

} // namespace

// A scroll area around a form and a read-only preview draw no focus, so Tab passes them by;
// Shift+Tab goes back the way Tab came, and the dialogs' buttons are reached both ways.
TEST_F(FormKeys, TabStopsOnlyOnControlsThatShowIt)
{
    // One form to walk. buttons lists the texts that must turn up among the stops; others may turn
    // up too, and an empty list leaves just the general rules to check.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* host)> open; // the widget whose controls are walked
        QStringList buttons;
    };
    // Waits until the dialog is showing and returns its content, since focus can move only among
    // visible widgets.
    const auto dialog = [](AppDialog* d) -> QWidget* {
        waitFor([&] { return d->isVisible(); });
        settle();
        return d->content();
    };
    // Puts a settings page or the sign-in screen straight into the host, without a dialog around
    // it. Nothing gives such a page the focus, so it is placed by hand.
    const auto page = [](QWidget* host, QWidget* p) -> QWidget* {
        p->setParent(host);
        p->resize(host->size());
        p->show();
        settle();
        // The widget after the page in the focus chain takes the focus first, whether or not it is
        // a Tab stop. The Tab key that follows then leads on to a control by the normal rules.
        p->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // onto the first control
        return p;
    };
    const Case cases[] = {
        {"search filters",
         [&](QWidget* h) { return dialog(SearchFiltersDialog::open(h, Json::parse(R"({"tags":["x"]})"), {})); },
         {"Cancel", "OK"}},
        {"tags filter", [&](QWidget* h) { return dialog(TagsFilterDialog::open(h, Json::object(), {})); }, {"Cancel", "OK"}},
        {"place of stay",
         [&](QWidget* h) {
             return dialog(PlaceOfStayDialog::select(h,
                                                     GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5),
                                                                 QStringLiteral("HU"), QStringLiteral("Europe/Budapest")),
                                                     {}));
         },
         {"Cancel", "OK"}},
        {"life event scheme",
         [&](QWidget* h) { return dialog((new LifeEventSchemeDialog(std::nullopt))->show(h)); },
         {"Cancel", "OK"}},
        {"chart editor", [&](QWidget* h) { return dialog(EditHoroscopeDialog::show(h)); }, {"Cancel"}},
        {"city", [&](QWidget* h) { return dialog((new CityDialog(CityDTO{}))->show(h)); }, {"Cancel", "OK"}},
        {"import", [&](QWidget* h) { return dialog(showAppDialog(h, [] { return new ImportHoroscopesPage(); })); }, {}},
        {"sign-in", [&](QWidget* h) { return page(h, new LoginScreen()); }, {"Sign In", "Continue Without an Account"}},
        {"orbs", [&](QWidget* h) { return page(h, new OrbisSettingsPage()); }, {}},
        {"scores", [&](QWidget* h) { return page(h, new ScoresSettingsPage()); }, {}},
        {"primary directions",
         [&](QWidget* h) { return page(h, new DirectionsSettingsPage(DirectionsSettingsPage::Kind::primary)); },
         {}},
        {"dignities", [&](QWidget* h) { return page(h, new DignitiesSettingsPage()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* form = c.open(host.get());
        ASSERT_NE(form, nullptr);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (!(QApplication::focusWidget()->focusPolicy() & Qt::TabFocus)) // a bar holding the keys at first
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QList<QWidget*> forth;
        // Both walks start from the same widget, since the forward one ends where it began. If Tab
        // gives A, B, C, D, then Shift+Tab must give A, D, C, B; read backwards without its A that
        // is B, C, D, the same as the forward list without its first stop.
        for (const bool back : {false, true}) {
            const QList<QWidget*> stops = ring(back);
            if (!back)
                forth = stops;
            else
                EXPECT_EQ(QList<QWidget*>(stops.rbegin(), stops.rend() - 1), forth.mid(1)) << "Shift+Tab goes back the same way";
            // A single stop means that the key left the focus where it was.
            EXPECT_GT(stops.size(), 1) << (back ? "Shift+Tab" : "Tab") << " moves on";
            QStringList pressed;
            for (QWidget* w : stops) {
                EXPECT_FALSE(qobject_cast<QScrollArea*>(w)) << nameOf(w).toStdString() << (back ? " (Shift+Tab)" : "");
                // The cast gives null for other widgets, so the read-only rule applies to text
                // areas alone.
                auto* text = qobject_cast<QTextEdit*>(w);
                EXPECT_FALSE(text && text->isReadOnly()) << nameOf(w).toStdString();
                if (auto* b = qobject_cast<QPushButton*>(w))
                    pressed << b->text();
            }
            for (const QString& b : c.buttons)
                EXPECT_TRUE(pressed.contains(b)) << b.toStdString() << (back ? " by Shift+Tab" : " by Tab");
        }
        // Clears the host for the next case, as a leftover form would stay in the focus chain and
        // lengthen the next walk.
        for (AppDialog* d : host->findChildren<AppDialog*>())
            d->closeWith({});
        // Closing the dialogs does not remove a page that was put straight into the host, so it is
        // deleted here.
        if (!qobject_cast<AppDialog*>(form->window()) && form->window() == host.get())
            delete form;
        settle();
    }
}

// The settlement editor is walked as it is read: the name, the country, then each coordinate's
// direction before its degrees, the time zone, and the buttons.
TEST_F(FormKeys, TheSettlementEditorIsWalkedAsItIsRead)
{
    AppDialog* d = (new CityDialog(CityDTO{}))->show(host.get());
    ASSERT_TRUE(waitFor([&] { return d->isVisible(); }));
    settle();
    auto* dialog = qobject_cast<CityDialog*>(d->content());
    ASSERT_NE(dialog, nullptr);
    City* city = dialog->editor();
    GeoPositionForm* p = city->positionForm();
    using F = GeoPositionForm;
    // Thirteen stops in reading order. The country is represented by its line edit, because that
    // is the widget that receives the focus.
    const QList<QWidget*> expected{city->nameField(), city->countryField()->lineEdit(), p->latitudeDirection(),
                                   p->field(F::LatitudeDegrees), p->field(F::LatitudeMinutes), p->field(F::LatitudeSeconds),
                                   p->longitudeDirection(), p->field(F::LongitudeDegrees), p->field(F::LongitudeMinutes),
                                   p->field(F::LongitudeSeconds), city->timeZoneBox(), dialog->cancelButton(),
                                   dialog->okButton()};
    // The name field must have the focus on opening, without a click, since the walk is counted
    // from it.
    ASSERT_EQ(QApplication::focusWidget(), city->nameField());
    QList<QWidget*> stops{city->nameField()};
    // Twelve Tabs lead through the other stops. The lists are compared once at the end, so a
    // failure shows the whole order that was walked and not just the first difference.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_EQ(stops, expected);
}

// The pickers take the keys at once: digits type the time, the arrows move the day, and Tab
// then goes on to the buttons.
TEST_F(FormKeys, PickersTakeTheKeysWhenTheyOpen)
{
    // Stays empty until the dialog calls back, which is how the test knows that an answer came.
    std::optional<QTime> time;
    AppDialog* d = TimePickerDialog::pick(host.get(), QTime(10, 0), [&](std::optional<QTime> t) { time = t; });
    ASSERT_TRUE(waitFor([&] { return d->isVisible(); }));
    settle();
    auto* timeDialog = qobject_cast<TimePickerDialog*>(d->content());
    ASSERT_NE(timeDialog, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), timeDialog->timeEdit());
    // Two digits fill the hour and the edit moves on to the minutes by itself, so "0945" turns
    // 10:00 into 09:45.
    QTest::keyClicks(QApplication::focusWidget(), "0945");
    EXPECT_EQ(timeDialog->timeEdit()->time(), QTime(9, 45));
    // A time edit uses Tab to step between its sections before letting the focus go. Three presses
    // at most are allowed, and the loop ends as soon as the focus has left.
    for (int i = 0; i < 3 && QApplication::focusWidget() == timeDialog->timeEdit(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // section by section, then out
    auto* cancel = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    // The stop after Cancel is the button that accepts, and Space presses it. The time arriving in
    // the callback proves that it was not another one.
    QTest::keyClick(cancel, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return time.has_value(); }));
    EXPECT_EQ(*time, QTime(9, 45));

    std::optional<QDate> date;
    d = DatePickerDialog::pick(host.get(), QDate(2020, 3, 10), QDate(1900, 1, 1), QDate(2100, 1, 1),
                               [&](std::optional<QDate> v) { date = v; });
    ASSERT_TRUE(waitFor([&] { return d->isVisible(); }));
    settle();
    auto* dateDialog = qobject_cast<DatePickerDialog*>(d->content());
    ASSERT_NE(dateDialog, nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus may sit on a view inside the calendar, so ancestry is tested and not equality.
    EXPECT_TRUE(dateDialog->calendar()->isAncestorOf(QApplication::focusWidget()));
    // Right adds a day and Down a week: from the 10th to the 11th, then to the 18th, which Return
    // accepts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return date.has_value(); }));
    EXPECT_EQ(*date, QDate(2020, 3, 18));
}
