// The chart editor: its form and time rules, the editor dialog with the chart manager and the
// chart database, the life-event editor and dialog, and the chart-pair dialog.
#include "calc/calc.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_page.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/views/tables/horoscope_details_table.h"
#include "wheel/astrogram_controller.h"
#include "ui/dialogs/open_synastry_dialog.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/input/keyboard_focus_mark.h"
#include "ui/widgets/input/wheel_guard.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui_support.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using namespace orvelle;
using S = EditHoroscopePageState;

namespace {

using test::typeOver;

// Puts the sign and the three shift texts into one list, so that a test compares a whole time
// shift in a single expectation. The parts are the form's own texts, without padding: a shift of 1
// h 16 min 12 s east reads "+", "1", "16", "12".
QStringList shiftOf(const S& s)
{
    // The sign is held apart from the digits, and a value below zero is what gives the minus. A
    // shift of nothing therefore compares as "+", "0", "0", "0".
    return {s.timezoneOffsetSign < 0 ? QStringLiteral("-") : QStringLiteral("+"), s.texts[S::ShiftHours],
            s.texts[S::ShiftMinutes], s.texts[S::ShiftSeconds]};
}

// Builds a form state straight from numbers, with no page or widget behind it. Calendar, time rule
// and zone stay at the state's own defaults: a test sets the ones it needs and then calls
// dateTimeCheck to have the rest decided.
S stateAt(int year, int month, int day, int hour, int minute, int second, double longitude, double latitude)
{
    S s;
    s.year = year;
    s.month = month;
    s.day = day;
    s.hour = hour;
    s.minute = minute;
    s.second = second;
    // The first argument picks the axis, false for longitude and true for latitude. The side goes
    // in as its own flag because whole degrees cannot carry it: -0.1275 is 0° 7' 39" west, and its
    // degree is a plain 0.
    s.setCoordinate(false, DMS::fromDouble(longitude), longitude < 0);
    s.setCoordinate(true, DMS::fromDouble(latitude), latitude < 0);
    return s;
}

// A place with everything filled in, the zone name too, so choosing it needs no zone look-up. In
// the form's whole units the longitude 19.0402 is 19° 2' 24" and the latitude 47.4979 is 47° 29'
// 52".
Place budapest()
{
    Place p;
    p.lng = 19.0402;
    p.lat = 47.4979;
    p.name = QStringLiteral("Budapest");
    p.country = QStringLiteral("Magyarország");
    p.timeZoneName = QStringLiteral("Europe/Budapest");
    return p;
}

// Makes a chart in memory for noon on 1 January 1970, named "Stored". It has no row in the
// database and no computed result until a test saves or calculates it. The city and zone name say
// London whatever the longitude is, so tests that look at the zone must count on "Europe/London".
// The offset is in seconds, -12600 being three and a half hours west.
RadixHoroscopePtr editorChartAt(double longitude, TimeZoneType type, int offset)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Stored");
    o.location = GeoLocation(QStringLiteral("London"), GeoPosition(longitude, 51.5), QStringLiteral("UK"),
                             QStringLiteral("Europe/London"), offset);
    o.timeZoneType = type;
    return std::make_shared<RadixHoroscope>(ChartDateTime(1970, 1, 1, 12), o);
}

// Every column of the chart's row as stored, byte for byte.
QByteArray rowBytes(qint64 id)
{
    // A connection of its own reads what the database holds, not what the chart in memory says. An
    // id without a row gives an empty array.
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT * FROM horoscopes WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    return q.executeStep() ? test::storedRowBytes(q) : QByteArray();
}

// A wheel turn as the window system delivers it, so it passes on to the parents it is not
// taken by.
void turnWheel(QWidget* over, int delta)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    // The turn goes in as the vertical angle delta, counted in eighths of a degree: 120 is one
    // notch of an ordinary wheel, and a positive value scrolls up. The pixel delta is left empty,
    // as with a mouse wheel.
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // notify, as the window system's delivery does: sendEvent would clear the spontaneous mark.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(over, &wheel);
}

// Opens the editor through the same static call the program uses, then lets the event loop run,
// because the form is made over later turns and its dialog is found open only after them. Gives
// null when no dialog is open or when the open one holds something else, so callers assert on it
// before use. The widget belongs to its dialog and goes with it.
EditHoroscopeDialog* openEditor(QWidget* host, const RadixHoroscopePtr& chart,
                                EditHoroscopeDialog::OnSaved onSaved = {})
{
    EditHoroscopeDialog::show(host, chart, std::move(onSaved));
    test::settle();
    AppDialog* d = test::openDialog(host);
    return d ? qobject_cast<EditHoroscopeDialog*>(d->content()) : nullptr;
}

// Gives a test a known start: a quiet interface, English texts, key storage and a fresh chart
// database. The open charts live in the static HoroscopeManager and the language is program-wide,
// so both are put back afterwards; otherwise one test's charts or language would leak into the
// next.
class ChartEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the language is changed below, since TearDown has to give back the one that
        // stood here before the test.
        m_language = App::currentLanguageCode();
        test::quietUi();
        // Many expectations compare whole shown texts, such as "Life events (2)", and hold only in
        // English. Tests that look at Hungarian switch for themselves.
        test::useLanguage(QStringLiteral("en"));
        test::ensureKeyStorage();
        test::freshChartDatabase();
    }
    void TearDown() override
    {
        // The event loop runs on both sides of the reset: what the test left queued is done while
        // its charts are still there, and what the reset itself queues is done before the next
        // test starts.
        test::settle();
        HoroscopeManager::reset();
        test::settle();
        test::useLanguage(m_language);
    }
    QString m_language;
};

} // namespace

// Checks the two borders that dateTimeCheck decides by. June 1582 is still Julian and June 1583
// Gregorian; at this place local mean time lasts through 23:59:59 on 30 September 1890 and zone
// time starts one second later, at midnight on 1 October.
TEST(EditorRules, CalendarAndTimeRuleFollowTheDate)
{
    // Years before Christ are plain negative numbers, -500 being B.C. 500, the same value the era
    // control on the page gives.
    struct Case {
        int year, month, day, hour, minute, second;
        CalendarType calendar;
        TimeZoneType rule;
    };
    const Case cases[] = {
        {1582, 6, 1, 12, 0, 0, CalendarType::Julian, TimeZoneType::LMT},
        {1583, 6, 1, 12, 0, 0, CalendarType::Gregorian, TimeZoneType::LMT},
        {-500, 6, 1, 12, 0, 0, CalendarType::Julian, TimeZoneType::LMT},
        {1890, 9, 30, 23, 59, 59, CalendarType::Gregorian, TimeZoneType::LMT},
        {1890, 10, 1, 0, 0, 0, CalendarType::Gregorian, TimeZoneType::ZONE},
    };
    for (const Case& c : cases) {
        S s = stateAt(c.year, c.month, c.day, c.hour, c.minute, c.second, 19.05, 47.5);
        // The start is put at local mean time, so the last case passes only if the check itself
        // moves the rule to zone time, and the others only if it leaves the rule alone.
        s.timeZoneType = TimeZoneType::LMT;
        s.dateTimeCheck();
        EXPECT_EQ(s.calendarType, c.calendar) << c.year;
        EXPECT_EQ(s.timeZoneType, c.rule) << c.year << "-" << c.month << "-" << c.day;
    }
}

// Goes through the four sources a shift can have: the longitude under local mean time, nothing
// under Greenwich time, the zone's own rules under zone time, and the typed value under the manual
// rule.
TEST(EditorRules, ShiftUnderEachRule)
{
    S lmt = stateAt(1800, 1, 1, 12, 0, 0, 19.05, 47.5); // 19° 3' 0" E
    lmt.dateTimeCheck();
    // A degree of longitude is four minutes of time, or 240 seconds: 19.05 × 240 = 4572 s, which
    // is 1 h 16 min 12 s, and plus because the place lies east.
    EXPECT_EQ(shiftOf(lmt), (QStringList{"+", "1", "16", "12"}));
    // The zone name is optional text, and an unset one would not equal an empty string. Under
    // local mean time it is therefore set, and set to nothing.
    EXPECT_EQ(lmt.timezoneName, QString());

    // In 1900 zone time is already in force, and from there on a chosen Greenwich rule stands
    // through the check. Before that border it gives way to local mean time, as the page test with
    // the year 1700 shows.
    S gmt = stateAt(1900, 6, 1, 12, 0, 0, 19.05, 47.5);
    gmt.timeZoneType = TimeZoneType::GMT;
    gmt.dateTimeCheck();
    EXPECT_EQ(gmt.timeZoneType, TimeZoneType::GMT);
    EXPECT_EQ(shiftOf(gmt), (QStringList{"+", "0", "0", "0"}));
    EXPECT_FALSE(gmt.isDST);

    // Neither a rule nor a zone name is given here: the check finds the zone from the coordinates.
    // Its shift is the total in force, one hour of standard time plus one of summer time.
    S summer = stateAt(1990, 7, 1, 12, 0, 0, 19.05, 47.5);
    summer.dateTimeCheck();
    EXPECT_EQ(summer.timezoneName, QStringLiteral("Europe/Budapest"));
    EXPECT_TRUE(summer.isDST);
    EXPECT_EQ(shiftOf(summer), (QStringList{"+", "2", "0", "0"}));

    // The shift is set for 1600 and the year then moved to 1500, across the calendar border and
    // far before zone time. The calendar is decided anew, while the manual rule and its shift
    // survive. The shift goes in as seconds: -12600 is minus 3 h 30 min.
    S manual = stateAt(1600, 1, 1, 12, 0, 0, 19.05, 47.5);
    manual.timeZoneType = TimeZoneType::MANUAL;
    manual.setShift(-12600);
    manual.year = 1500;
    manual.dateTimeCheck();
    EXPECT_EQ(manual.calendarType, CalendarType::Julian);
    EXPECT_EQ(manual.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(shiftOf(manual), (QStringList{"-", "3", "30", "0"}));
}

// A zone name can come from a stored chart or another system's list and be unknown here. The check
// must neither throw nor swap the name for another; it falls back to a shift of zero without
// daylight saving.
TEST(EditorRules, AZoneTheSystemDoesNotKnowLeavesTheFormConsistent)
{
    S s = stateAt(1990, 7, 1, 12, 0, 0, 19.05, 47.5);
    s.timezoneName = QStringLiteral("Nowhere/Atlantis");
    // With these arguments the name given above is kept, although the coordinates would lead to
    // Europe/Budapest.
    EXPECT_NO_THROW(s.dateTimeCheck(false, true, false));
    EXPECT_EQ(s.timezoneName, QStringLiteral("Nowhere/Atlantis"));
    EXPECT_EQ(shiftOf(s), (QStringList{"+", "0", "0", "0"}));
    EXPECT_FALSE(s.isDST);
    // A year beyond what a reading holds fails nothing either.
    S far = stateAt(1990, 7, 1, 12, 0, 0, 19.05, 47.5);
    far.year = 999999999;
    EXPECT_NO_THROW(far.dateTimeCheck());
}

TEST(EditorRules, APlaceTakesItsSideAndItsZone)
{
    S s = stateAt(1990, 5, 15, 14, 0, 0, 0, 0);
    Place london;
    london.lng = -0.1275;
    london.lat = 51.5072;
    london.name = QStringLiteral("London");
    london.country = QStringLiteral("UK");
    s.updatePlace(london);
    EXPECT_EQ(s.longitudeDirection, -1);
    EXPECT_EQ(s.texts[S::LongitudeDegree], QStringLiteral("0"));
    EXPECT_EQ(s.texts[S::LongitudeMinute], QStringLiteral("7"));
    EXPECT_EQ(s.texts[S::LongitudeSecond], QStringLiteral("39"));
    // The position joins the direction to the three texts again. Taken from the texts alone it
    // would lie east of Greenwich.
    EXPECT_LT(s.position().longitude, 0);
    EXPECT_EQ(s.timezoneName, QStringLiteral("Europe/London"));
    EXPECT_EQ(s.city, QStringLiteral("London"));
}

// Follows the validity the page reports through its callback while a form is filled in field by
// field. The last report counts, since a single typed text may cause several.
TEST_F(ChartEditor, ANewChartIsInvalidUntilDateAndPlaceAreFilled)
{
    QList<bool> reports;
    EditHoroscopePage page(nullptr, {}, [&](bool v) { reports << v; });
    ASSERT_TRUE(test::showActive(page));
    typeOver(page.field(S::Month), QStringLiteral("0"));
    EXPECT_EQ(page.field(S::Month)->text(), QStringLiteral("0")) << "kept as typed, and refused";
    typeOver(page.field(S::Month), QStringLiteral("13"));
    EXPECT_EQ(page.field(S::Month)->text(), QStringLiteral("13"));
    // There is no year 0 between B.C. 1 and A.D. 1, so this text keeps the form invalid even when
    // the rest of the date is complete.
    typeOver(page.field(S::Year), QStringLiteral("0"));
    // The day is typed while the month still reads 13. It is judged with the final month, and
    // April does have a 30th.
    typeOver(page.field(S::Day), QStringLiteral("30"));
    typeOver(page.field(S::Month), QStringLiteral("4"));
    typeOver(page.field(S::Hour), QStringLiteral("14"));
    typeOver(page.field(S::Minute), QStringLiteral("0"));
    typeOver(page.field(S::Second), QStringLiteral("0"));
    EXPECT_FALSE(reports.last()) << "year 0";
    typeOver(page.field(S::Year), QStringLiteral("1990"));
    EXPECT_FALSE(reports.last()) << "no place";
    // A chosen place fills the city, the coordinates and the zone in one step, which was the last
    // thing the form lacked.
    page.choosePlace(budapest());
    EXPECT_TRUE(reports.last());
    EXPECT_TRUE(page.isValid());
    typeOver(page.field(S::LatitudeSecond), QString());
    // The key press makes sure that the field ends up empty, whether or not typing an empty text
    // sends a key of its own.
    QTest::keyClick(page.field(S::LatitudeSecond), Qt::Key_Backspace);
    EXPECT_FALSE(reports.last()) << "an empty coordinate text";
}

// Loads a chart into the form and reads it back from the widgets. What could get lost is the sign:
// of a longitude with degree 0, shown as W in the direction box, and of a negative manual shift,
// shown in a sign box beside three positive numbers.
TEST_F(ChartEditor, LoadingKeepsTheWestAndTheManualShift)
{
    EditHoroscopePage west(editorChartAt(-0.1275, TimeZoneType::ZONE, 0), {}, {});
    EXPECT_EQ(west.longitudeDirectionBox()->currentText(), QStringLiteral("W"));
    EXPECT_EQ(west.field(S::LongitudeDegree)->text(), QStringLiteral("0"));
    EXPECT_EQ(west.field(S::LongitudeMinute)->text(), QStringLiteral("7"));
    EXPECT_EQ(west.field(S::LongitudeSecond)->text(), QStringLiteral("39"));
    EXPECT_LT(west.state().position().longitude, 0);

    EditHoroscopePage manual(editorChartAt(19.05, TimeZoneType::MANUAL, -12600), {}, {});
    test::settle();
    EXPECT_EQ(manual.shiftSignBox()->currentText(), QStringLiteral("-"));
    EXPECT_EQ(manual.field(S::ShiftHours)->text(), QStringLiteral("3"));
    EXPECT_EQ(manual.field(S::ShiftMinutes)->text(), QStringLiteral("30"));
    EXPECT_EQ(manual.field(S::ShiftSeconds)->text(), QStringLiteral("0"));
    // The way back from sign and texts to seconds gives the loaded number again: -(3 × 3600 + 30 ×
    // 60) = -12600.
    EXPECT_EQ(manual.state().timezoneOffset(), -12600);
}

// OK writes the form into the very chart the dialog was given and hands it to the callback. With a
// callback the dialog leaves opening and storing to the caller; without one, a new chart is opened
// in the manager, as later tests show.
TEST_F(ChartEditor, OkWritesTheFormIntoTheChartForTheCallback)
{
    RadixHoroscopePtr saved;
    bool savedNew = false;
    auto chart = editorChartAt(-0.5, TimeZoneType::GMT, 0);
    // 30' W with 59.9 seconds of latitude over 47° 30'.
    chart->location.position.latitude = 47.5 + 59.9 / 3600.0;
    chart->dateTime = ChartDateTime(1990, 4, 30, 12);
    EditHoroscopeDialog dialog(chart, [&](const RadixHoroscopePtr& c, bool isNew) {
        saved = c;
        savedNew = isNew;
    });
    ASSERT_TRUE(test::showActive(dialog));
    test::settle();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // An edit of the date makes the page decide the time rule again. In 1990 zone time is long in
    // force, so the chart's Greenwich rule stands.
    typeOver(dialog.page()->field(S::Day), QStringLiteral("29"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // The same object comes back, not a copy, so whoever else holds the chart sees the edit too.
    ASSERT_EQ(saved, chart);
    EXPECT_FALSE(savedNew);
    EXPECT_DOUBLE_EQ(chart->location.position.longitude, -0.5);
    // The coordinate fields hold whole seconds. The 59.9 seconds are cut to 59, not rounded up to
    // the next minute, and the chart gets what the form showed.
    EXPECT_DOUBLE_EQ(chart->location.position.latitude, 47.5 + 59.0 / 3600.0);
    EXPECT_EQ(chart->dateTime, ChartDateTime(1990, 4, 29, 12));
    EXPECT_EQ(chart->timeZoneType, TimeZoneType::GMT);
    EXPECT_FALSE(chart->location.timezone.isEmpty()) << "an empty zone name is looked up";
    EXPECT_TRUE(chart->isModified);
    ASSERT_TRUE(chart->result) << "computed once, by the manager, for the callback to store";
    EXPECT_EQ(chart->result->dateTime, chart->dateTime.withUtc(true));
    // The manager's list stays empty: computing the result for the callback did not open the
    // chart.
    EXPECT_TRUE(HoroscopeManager::isEmpty()) << "nothing opened or switched";
}

// A click on OK acts before the tag field's own leave would make its text a chip.
TEST_F(ChartEditor, ATagTypedButNotEnteredIsTakenByOk)
{
    RadixHoroscopePtr saved;
    auto chart = editorChartAt(-0.5, TimeZoneType::GMT, 0);
    chart->tags = {QStringLiteral("client")};
    EditHoroscopeDialog dialog(chart, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    ASSERT_TRUE(test::showActive(dialog));
    test::settle();
    QLineEdit* tagField = dialog.page()->tagInput()->field()->lineEdit();
    tagField->setFocus();
    // The blanks at both ends are part of the test: the tag is stored without them.
    QTest::keyClicks(tagField, QStringLiteral(" vip "));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_EQ(saved, chart);
    // The typed tag joins the chips at the end and the chart's earlier tag keeps its place before
    // it.
    EXPECT_EQ(chart->tags, (QStringList{"client", "vip"}));
}

// The tag field stands at the foot of the scrolled form: the panel that answers the typing, here
// "No result.", opens where it leaves OK in sight and within reach of the pointer, in the wide
// window's dialog and in the narrow window's page.
TEST_F(ChartEditor, TheTagFieldsAnswerLeavesOkInSight)
{
    // The editor has two homes: in a wide window it is a dialog laid over the host, in a narrow
    // one it is itself the page. The panel has to find its room in both, so the same steps run in
    // each.
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "dialog at 1600" : "page at 600");
        QWidget host;
        host.resize(wide ? 1600 : 600, 1000);
        EditHoroscopeDialog* dialog = nullptr;
        if (wide) {
            ASSERT_TRUE(test::showActive(host));
            dialog = openEditor(&host, editorChartAt(19.04, TimeZoneType::GMT, 0));
        } else {
            auto* layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            dialog = new EditHoroscopeDialog(editorChartAt(19.04, TimeZoneType::GMT, 0));
            layout->addWidget(dialog);
            ASSERT_TRUE(test::showActive(host));
        }
        ASSERT_NE(dialog, nullptr);
        test::settle();
        QLineEdit* tagField = dialog->page()->tagInput()->field()->lineEdit();
        // Scrolled just far enough for the field to show at the foot of the form.
        QScrollArea* form = nullptr;
        // Climbs from the field to the scroll area around it, which is the one that has to be
        // moved.
        for (QWidget* w = tagField->parentWidget(); w && !form; w = w->parentWidget())
            form = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(form, nullptr);
        // Margins of zero stop the scrolling as soon as the field is in view, which leaves it at
        // the lower edge. That is the tightest place for a panel: right under it stand the
        // buttons.
        form->ensureWidgetVisible(tagField, 0, 0);
        test::settle();
        QTest::mouseClick(tagField, Qt::LeftButton);
        // No tag contains these letters, so the panel has only its "No result." line to show.
        QTest::keyClicks(tagField, QStringLiteral("zzq"));
        test::settle();
        QFrame* panel = dialog->page()->tagInput()->field()->optionsPanel();
        ASSERT_TRUE(panel && panel->isVisible());
        QWidget* top = panel->window();
        // Panel and buttons have different parents, so their places can be compared only in the
        // coordinates of the window they share.
        const QRect shown(panel->mapTo(top, QPoint()), panel->size());
        for (QPushButton* button : {dialog->okButton(), dialog->cancelButton()}) {
            const QRect at(button->mapTo(top, QPoint()), button->size());
            EXPECT_FALSE(shown.intersects(at)) << button->text().toStdString();
            // Rectangles that do not meet would still let some other widget lie over the button.
            // Asking the window what stands at the button's centre shows that a click there really
            // reaches it.
            EXPECT_EQ(top->childAt(at.center()), button) << button->text().toStdString();
        }
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        test::settle();
    }
}

// The form is made in the box it is shown in: one made first and then moved there was restyled
// whole on the turn the editor opens, every list box making its list of choices for it.
TEST_F(ChartEditor, OpeningTheEditorRestylesNoListBox)
{
    // Under the program's style sheet, as it runs: without one, a move restyles nothing.
    // The style's font and palette go back with the sheet, so that no later test lays out in them.
    const QString before = qApp->styleSheet();
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    // A guard and not plain lines at the end, because a failed ASSERT leaves the function early
    // and the sheet, font and palette have to go back then too.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(before);
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    AppStyle::apply(LightTheme().themeData);
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    // Set on the application, this filter sees the events of every object in the program's main
    // thread. It notes the list boxes that get a style change and returns false, so the events go
    // on to their targets as usual.
    struct Restyles : QObject {
        QList<QComboBox*> boxes;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::StyleChange)
                if (auto* box = qobject_cast<QComboBox*>(watched))
                    boxes.append(box);
            return false;
        }
    } restyles;
    qApp->installEventFilter(&restyles);
    EditHoroscopeDialog::show(&host);
    // The watch covers just the call that opens the editor; the turns in which the form is then
    // made are not counted.
    qApp->removeEventFilter(&restyles);
    test::settle();
    AppDialog* d = test::openDialog(&host);
    ASSERT_NE(d, nullptr);
    auto* dialog = qobject_cast<EditHoroscopeDialog*>(d->content());
    ASSERT_NE(dialog, nullptr);
    // Without this line the next one would also hold for a form with no list boxes in it.
    EXPECT_GE(dialog->page()->findChildren<QComboBox*>().size(), 8);
    EXPECT_TRUE(restyles.boxes.isEmpty()) << restyles.boxes.size() << " list boxes restyled";
    // The form made late still takes the keys at its name as it opens.
    EXPECT_EQ(QApplication::focusWidget(), dialog->page()->nameField());
}

// Opening the editor is spread over turns of the event loop, so that the window paints and
// takes input between them: the first turn makes the top of the form, a later one the rest, and
// the dialog shows only once the form is whole. One closed before that is never shown.
TEST_F(ChartEditor, TheEditorOpensInPiecesAndShowsOnlyTheWholeForm)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    AppDialog* d = EditHoroscopeDialog::show(&host);
    ASSERT_NE(d, nullptr);
    // The box comes back at once, still hidden, so that a caller can already close it or wait on
    // it.
    EXPECT_FALSE(d->isVisible());
    // The turn that makes the box makes none of the form: its fields come in later turns.
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("nameField")), nullptr);
    EXPECT_EQ(d->findChild<PlacesAutocomplete*>(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->isVisible()) << "not shown with half a form";
    // How many turns the form takes is left open; the test waits for the dialog to show and then
    // checks that the form is whole.
    ASSERT_TRUE(test::waitFor([&] { return d->isVisible(); }));
    auto* dialog = qobject_cast<EditHoroscopeDialog*>(d->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(d->findChild<PlacesAutocomplete*>(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), dialog->page()->nameField());
    // The making of the form fills its fields in code. That must not count as typing, or closing
    // an untouched editor would find changes in it.
    EXPECT_FALSE(dialog->page()->hasChanges());
    // The box holds the whole form: its comment field, the last piece's last control, is in it.
    QWidget* comment = dialog->page()->commentField();
    EXPECT_TRUE(comment->isVisibleTo(d));
    EXPECT_GE(d->box()->width(), 650);
    d->closeWith({});
    test::settle();

    AppDialog* early = EditHoroscopeDialog::show(&host);
    ASSERT_NE(early, nullptr);
    // The guarded pointer turns null when the dialog is deleted, so the loop below can go on
    // looking without touching a dead object.
    QPointer<AppDialog> watched(early);
    // Closed before the event loop has had a single turn, while the pieces of the form are still
    // waiting to be made.
    early->closeWith({});
    // Several rounds, so that a piece still queued would get its turn and show the dialog if the
    // closing had not stopped it.
    for (int i = 0; i < 10; ++i) {
        test::settle();
        ASSERT_TRUE(!watched || !watched->isVisible()) << "a dialog closed while it was made showed";
    }
}

// Takes one chart the whole way: typed into an empty editor, opened by OK, saved, dropped from
// memory, found in the recent list, read back from the database and shown in a second form. A
// field that any of these steps loses shows up in the comparison at the end.
TEST_F(ChartEditor, KataIsCreatedSavedAndReopenedAsEntered)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    // No chart and no callback are given: the editor makes a new chart, and OK opens it in the
    // manager.
    EditHoroscopeDialog::show(&host);
    test::settle();
    AppDialog* d = test::openDialog(&host);
    ASSERT_NE(d, nullptr);
    auto* dialog = qobject_cast<EditHoroscopeDialog*>(d->content());
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    typeOver(page->nameField(), QStringLiteral("Kata"));
    typeOver(page->field(S::Year), QStringLiteral("1990"));
    typeOver(page->field(S::Month), QStringLiteral("5"));
    typeOver(page->field(S::Day), QStringLiteral("15"));
    typeOver(page->field(S::Hour), QStringLiteral("14"));
    typeOver(page->field(S::Minute), QStringLiteral("0"));
    typeOver(page->field(S::Second), QStringLiteral("0"));
    page->choosePlace(budapest());
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();

    // The manager's current chart may also be a pair of charts, so it is cast before its birth
    // fields can be read.
    auto opened = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->name(), QStringLiteral("Kata"));
    EXPECT_TRUE(opened->isModified);
    RadixHoroscope::save(opened);
    HoroscopeManager::close(opened, true);
    // Nothing of the first chart may remain open, so that the comparison below is made with what
    // was stored.
    HoroscopeManager::reset();

    const QList<RadixHoroscopePtr> recent = HoroscopeManager::getRecentList();
    ASSERT_FALSE(recent.isEmpty());
    RadixHoroscopePtr back = RadixHoroscope::open(*recent.first()->id);
    EditHoroscopePage again(back, {}, {});
    test::settle();
    EXPECT_EQ(again.nameField()->text(), QStringLiteral("Kata"));
    EXPECT_EQ(again.field(S::Year)->text(), QStringLiteral("1990"));
    EXPECT_EQ(again.field(S::Month)->text(), QStringLiteral("5"));
    EXPECT_EQ(again.field(S::Day)->text(), QStringLiteral("15"));
    EXPECT_EQ(again.field(S::Hour)->text(), QStringLiteral("14"));
    EXPECT_EQ(again.state().city, QStringLiteral("Budapest"));
    EXPECT_EQ(again.state().timezoneName, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(again.field(S::LongitudeDegree)->text(), QStringLiteral("19"));
    // The longitude 19.0402 has 0.0402 × 60 = 2.4 minutes over its degrees, and the field shows
    // the whole ones.
    EXPECT_EQ(again.field(S::LongitudeMinute)->text(), QStringLiteral("2"));
    EXPECT_EQ(again.field(S::LatitudeDegree)->text(), QStringLiteral("47"));
    const CalculationResult r = Calc::radixFromHoroscope(back->chartFields());
    // The first planet is the Sun. It moves about 0.04° in an hour, eighty times the tolerance, so
    // a zone or summer-time error made anywhere on the way would be caught. At 14:00 summer time
    // in Budapest it is 12:00 UT.
    EXPECT_NEAR(r.planets.first()->longitude, 54.3961, 0.0005);
}

// Walks through the life-events tab of a new chart: the blank form it starts with, filling that in
// by its house boxes, adding a second event, and taking a ready-made scheme from the name field.
TEST_F(ChartEditor, LifeEventsTabEditsAndCountsTheEvents)
{
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Life events"));
    // Turning to the tab is what the test relies on to have the life-events page made; it is asked
    // for only after that.
    page.tabs()->setCurrentIndex(1);
    LifeEventsPage* events = page.lifeEventsPage();
    ASSERT_NE(events, nullptr) << "built with the default place although the form has none";
    EXPECT_EQ(events->lifeEvents().size(), 1) << "a blank form stands ready";
    // The two counts differ on purpose: lifeEvents holds the map behind the blank form, while
    // eventCount leaves it out until something is entered or New event is pressed.
    EXPECT_EQ(events->eventCount(), 0);
    const Json& first = events->current();
    EXPECT_EQ(first["hour"], 12);
    EXPECT_EQ(first["minute"], 0);
    EXPECT_EQ(first["priority"], 1);
    EXPECT_EQ(first["isActive"], true);
    EXPECT_TRUE(events->approachButton(0)->isChecked());

    // The click lands near the left edge, at half height, where the tick mark stands. A click in
    // the middle of a wide box could miss both mark and text.
    for (int h : {4, 1, 10})
        QTest::mouseClick(events->houseBox(h), Qt::LeftButton, {}, QPoint(8, events->houseBox(h)->height() / 2));
    // The houses stay in the order they were ticked, 4, 1, 10, and are not sorted.
    EXPECT_EQ(events->current()["analogies"], Json::parse("[4, 1, 10]"));
    EXPECT_EQ(events->chooser()->currentText(), QStringLiteral("Unnamed life event")) << "filled in, it is an event";

    // The blank form had become an event by its ticks, so this adds a second one. The tab title
    // carries a number from two events up.
    QTest::mouseClick(events->newButton(), Qt::LeftButton);
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Life events (2)"));

    Json scheme = Json::object();
    scheme["name"] = "Házasság";
    scheme["analogies"] = Json::parse("[7]");
    scheme["determines"] = Json::parse("[\"D\"]");
    scheme["aspectDirection"] = -1;
    scheme["priority"] = 2;
    // Sends the signal a pick from the name field's suggestions sends, without going through its
    // list.
    emit events->nameField()->selected(scheme);
    EXPECT_EQ(events->current()["name"], "Házasság");
    EXPECT_EQ(events->current()["priority"], 2);
    EXPECT_TRUE(events->approachButton(-1)->isChecked());
    // The scheme's "D" appears as planet box 3, its -1 as the approach button of that value, and
    // its 7 as house box 7, so one pick sets name, priority, direction, planets and houses
    // together.
    EXPECT_TRUE(events->planetBox(3)->isChecked());
    EXPECT_TRUE(events->houseBox(7)->isChecked());
}

// Compares the chooser with the tab title from no event up to two and back to none. The blank form
// is what keeps them apart from the number of maps the page holds, and it must not appear in
// either.
TEST_F(ChartEditor, TheLifeEventsTabListsAndCountsOnlyTheEventsAdded)
{
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    QTest::mouseClick(page.tabs()->tabBar(), Qt::LeftButton, {}, page.tabs()->tabBar()->tabRect(1).center());
    LifeEventsPage* events = page.lifeEventsPage();
    ASSERT_NE(events, nullptr);
    QComboBox* chooser = events->chooser();
    EXPECT_EQ(chooser->count(), 0) << "no event stands in the list before one is added";
    EXPECT_EQ(chooser->currentText(), QString());
    EXPECT_EQ(chooser->placeholderText(), QStringLiteral("No life events yet"));

    // The first New event opens the blank form as that event; the second adds another.
    struct Step {
        int count;
        QString title;
    };
    // The first press turns the blank form into a listed event instead of adding a map beside it,
    // so the chooser goes from none to one and the title still has no number.
    for (const Step& step : {Step{1, QStringLiteral("Life events")}, Step{2, QStringLiteral("Life events (2)")}}) {
        QTest::mouseClick(events->newButton(), Qt::LeftButton);
        EXPECT_EQ(chooser->count(), step.count);
        EXPECT_EQ(chooser->currentIndex(), step.count - 1);
        EXPECT_EQ(chooser->currentText(), QStringLiteral("Unnamed life event"));
        EXPECT_EQ(page.tabs()->tabText(1), step.title);
        // The keys go to the name after each press, ready for the new event to be named.
        EXPECT_EQ(QApplication::focusWidget(), events->nameField()->lineEdit());
    }

    // Deleting both leaves the blank form again, listed and counted as none.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(events->deleteButton(), Qt::LeftButton);
        test::settle();
        AppDialog* question = test::openDialog(events->window());
        ASSERT_NE(question, nullptr);
        // True is the yes of the question; the deletion happens on that answer.
        question->closeWith(true);
        test::settle();
    }
    EXPECT_EQ(chooser->count(), 0);
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Life events"));
    // getLifeEvents gives what would go into the chart. The page still holds the map behind its
    // blank form, and that one is left out.
    EXPECT_TRUE(events->getLifeEvents().isEmpty());
}

// Puts the dialog into a host as its whole page, the way a narrow window shows it, and checks that
// the row of the life-event controls fits a width of 600.
TEST_F(ChartEditor, AsAPageInASixHundredWindowTheLifeEventRowIsWhole)
{
    QWidget host;
    host.resize(600, 900);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new EditHoroscopeDialog(nullptr);
    layout->addWidget(dialog);
    ASSERT_TRUE(test::showActive(host));
    dialog->page()->tabs()->setCurrentIndex(1);
    test::settle();
    EXPECT_EQ(host.width(), 600) << "the form widened its window";
    LifeEventsPage* events = dialog->page()->lifeEventsPage();
    ASSERT_NE(events, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(events->nextButton()), static_cast<QWidget*>(events->activeSwitch())}) {
        const QRect shown(w->mapTo(&host, QPoint()), w->size());
        // A control partly past the edge would fail here, since its whole rectangle has to lie
        // within the host.
        EXPECT_TRUE(host.rect().contains(shown)) << w->metaObject()->className();
    }
}

// Checks the slide between the tabs by the animation object the page holds while it runs: it is
// there and running after a click, gone when the slide ends, and not made when animations are off.
TEST_F(ChartEditor, TabsSlideForTheSharedDurationAndNotAtAllWithAnimationsOff)
{
    EditHoroscopePage page(nullptr, {}, {});
    page.resize(700, 700);
    ASSERT_TRUE(test::showActive(page));
    QTabBar* bar = page.tabs()->tabBar();
    const auto clickTab = [&](int i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ASSERT_EQ(page.tabs()->currentIndex(), i);
    };

    // True turns the animations on for this part; the fixture had switched them off.
    test::quietUi(true);
    clickTab(1);
    ASSERT_NE(page.tabAnimation(), nullptr);
    EXPECT_EQ(page.tabAnimation()->duration(), 300);
    EXPECT_EQ(page.tabAnimation()->state(), QAbstractAnimation::Running);
    // A null animation is the page's sign that the slide is over. Only then does the position of
    // the page mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.tabAnimation() == nullptr; }));
    EXPECT_EQ(page.tabs()->currentWidget()->pos().x(), 0);

    // Switching back mid-slide leaves no page out of place.
    clickTab(0);
    ASSERT_NE(page.tabAnimation(), nullptr);
    clickTab(1);
    // The first page was still on its way in when the second click came. The broken-off slide has
    // to set it back to its place, or it would appear shifted the next time it is shown.
    EXPECT_EQ(page.tabs()->widget(0)->pos().x(), 0);

    test::quietUi(false);
    clickTab(0);
    EXPECT_EQ(page.tabAnimation(), nullptr);
    // Both pages are checked, the hidden one too, as it may have been moved by an earlier slide.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(page.tabs()->widget(i)->pos().x(), 0) << i;
}

// The delete button opens a question and changes nothing by itself. Answered with no, the event
// stays in the list.
TEST_F(ChartEditor, DeleteAsksFirst)
{
    QWidget host;
    host.resize(1000, 800);
    ASSERT_TRUE(test::showActive(host));
    // A life-events page used on its own, without the chart editor around it. Asked for a new
    // event on an empty list, it takes the blank form as that event and counts it, unlike the
    // editor's tab, which starts at none.
    auto* events = new LifeEventsPage({}, nullptr, RadixHoroscope::defaultLocation(), true, {}, {}, &host);
    events->resize(900, 700);
    events->show();
    EXPECT_EQ(events->lifeEvents().size(), 1) << "the new event is the blank form of a chart without events";
    EXPECT_EQ(events->eventCount(), 1);
    QTest::mouseClick(events->deleteButton(), Qt::LeftButton);
    test::settle();
    AppDialog* question = test::openDialog(&host);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively), nullptr);
    bool asked = false;
    for (QLabel* l : question->findChildren<QLabel*>())
        asked = asked || l->text() == QStringLiteral("Do you really want to delete this life event?");
    EXPECT_TRUE(asked);
    // False is the answer no, given straight to the dialog instead of by its button.
    question->closeWith(false);
    test::settle();
    EXPECT_EQ(events->eventCount(), 1);
}

// Deletes three events one after the other, each time with yes. The page must stay on a valid
// position throughout and always have one form to show, also when the last event is gone.
TEST_F(ChartEditor, DeleteAnsweredYesKeepsThePlaceAndNeverEmptiesTheList)
{
    QWidget host;
    host.resize(1000, 800);
    ASSERT_TRUE(test::showActive(host));
    int changes = 0;
    auto* events = new LifeEventsPage({}, nullptr, RadixHoroscope::defaultLocation(), true, {},
                                      [&] { ++changes; }, &host);
    events->resize(900, 700);
    events->show();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(events->newButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(events->lifeEvents().size(), 3);
    // The middle one of three, so that the first deletion can show the position being kept and the
    // second one show it moving back.
    events->open(1);
    // One round of delete, question and yes. A failed ASSERT in here leaves the lambda and not the
    // test; the checks after each call then tell what state was reached.
    const auto deleteYes = [&] {
        const int before = changes;
        QTest::mouseClick(events->deleteButton(), Qt::LeftButton);
        test::settle();
        AppDialog* question = test::openDialog(&host);
        ASSERT_NE(question, nullptr);
        question->closeWith(true);
        test::settle();
        EXPECT_GT(changes, before) << "the deletion is reported";
    };
    // {maps left, position, events listed}: the position stays unless it falls off the end; the
    // last event gives way to the blank form, which is listed as none.
    struct Left {
        int size, index, listed;
    };
    // With three events and position 1 open, the first deletion leaves two and position 1 shows
    // the former third. The second leaves one, where position 1 no longer exists, so it becomes 0.
    // The third leaves a single map again, but a blank one that the chooser does not list.
    for (const Left& left : {Left{2, 1, 2}, Left{1, 0, 1}, Left{1, 0, 0}}) {
        SCOPED_TRACE(left.listed);
        deleteYes();
        EXPECT_EQ(events->lifeEvents().size(), left.size);
        EXPECT_EQ(events->currentIndex(), left.index);
        EXPECT_EQ(events->chooser()->count(), left.listed);
    }
    // Compared with a freshly made blank event, so nothing of the deleted one may remain in the
    // fields.
    EXPECT_EQ(events->current(), events->createEmptyEvent()) << "the only event gives way to a blank one";
}

// Checks both sides of the border between the two layouts. At 600 the parts stand under one
// another, houses, planets, then approach; at 601 they stand side by side in the same order, and
// the chooser joins the line of the buttons.
TEST_F(ChartEditor, TheLifeEventEditorNarrowsAtSixHundredWide)
{
    for (const auto& [width, narrow] : {std::pair{600, true}, std::pair{601, false}}) {
        SCOPED_TRACE(width);
        LifeEventsPage page({}, nullptr, RadixHoroscope::defaultLocation(), false);
        page.resize(width, 900);
        ASSERT_TRUE(test::showActive(page));
        test::settle();
        // A form that needs more room would push its window wider, and the test would then measure
        // the wrong layout.
        ASSERT_EQ(page.width(), width);
        EXPECT_EQ(page.isNarrow(), narrow);
        // The controls sit in different containers, so their rectangles are brought into the
        // coordinates of the page before they are compared.
        const auto at = [&](QWidget* w) { return QRect(w->mapTo(&page, QPoint(0, 0)), w->size()); };
        const QRect add = at(page.newButton());
        const QRect del = at(page.deleteButton());
        const QRect chooser = at(page.chooser());
        const QRect houses = at(page.houseBox(1));
        const QRect planets = at(page.planetBox(0));
        const QRect approach = at(page.approachButton(0));
        // "New event" and delete share the first line in both layouts.
        EXPECT_NEAR(add.center().y(), del.center().y(), 3);
        if (narrow) {
            EXPECT_LT(del.left() - add.right(), 40) << "delete right after New event";
            EXPECT_GE(chooser.top(), add.bottom());
            EXPECT_GT(chooser.width(), width - 150);
            EXPECT_GT(planets.top(), houses.bottom());
            EXPECT_GT(approach.top(), planets.bottom());
        } else {
            EXPECT_NEAR(chooser.center().y(), add.center().y(), 3);
            EXPECT_GT(del.left(), chooser.right());
            // In the wide layout the chooser is held to a part of the line: at 601 the bound is
            // the larger of 300 and 401, so at most 401.
            EXPECT_LE(chooser.width(), std::max(300, width - 200));
            EXPECT_GT(planets.left(), houses.right());
            EXPECT_GT(approach.left(), planets.right());
        }
    }
}

// Two events clash when moment, place and houses agree; the name does not tell them apart. The
// editor has to find this before the save does, and the end of the test shows the database
// refusing the same pair.
TEST_F(ChartEditor, TwoEventsTheDatabaseWouldTakeForOneAreRefusedBeforeOk)
{
    auto event = [](const QString& name) {
        // Both events get the same moment, place and house 7, and only the name differs.
        LifeEvent::Options o;
        o.name = name;
        o.analogies = {7};
        return std::make_shared<LifeEvent>(ChartDateTime(2010, 6, 1, 12), RadixHoroscope::defaultLocation(), o);
    };
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    chart->lifeEvents = {event(QStringLiteral("A")), event(QStringLiteral("B"))};
    EditHoroscopeDialog dialog(chart, [](const RadixHoroscopePtr&, bool) {});
    ASSERT_TRUE(test::showActive(dialog));
    test::settle();
    // Loading alone does not raise the conflict: OK is free until the first edit on the
    // life-events page has the list checked.
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.page()->tabs()->setCurrentIndex(1);
    LifeEventsPage* events = dialog.page()->lifeEventsPage();
    ASSERT_NE(events, nullptr);
    events->houseBox(7)->click(); // settles the conflict check for the loaded list
    // The second click puts house 7 back, so the event ends as it was loaded, now with the list
    // checked.
    events->houseBox(7)->click();
    EXPECT_FALSE(events->conflictMessage().isEmpty());
    EXPECT_FALSE(events->conflictLabel()->isHidden());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // House 1 beside house 7 makes this event's houses differ from the other's, which is enough to
    // end the conflict.
    events->houseBox(1)->click();
    EXPECT_TRUE(events->conflictMessage().isEmpty());
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    // The chart database refuses such a pair; the chart stays modified.
    chart->isModified = true;
    // OK was not pressed, so the chart itself still holds the two clashing events from the start.
    EXPECT_ANY_THROW(RadixHoroscope::save(chart));
    EXPECT_TRUE(chart->isModified);
    // Without an id the chart has no row: the refused save left nothing half written under it.
    EXPECT_FALSE(chart->id);
}

// The message names the moment as the chart's header does: a B.C. year with its era, whole.
TEST_F(ChartEditor, TheDuplicateEventsMessageDatesTheEventAsTheHeaderDoes)
{
    // The expected texts include both brackets, so a date cut short at either end would not match.
    // The era is in the words of the language, "B.C." or "i.e.", and a year of our era carries
    // none.
    struct Case {
        const char* language;
        ChartDateTime when;
        const char* shown;
    };
    const Case cases[] = {
        {"en", ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), "(B.C. 44. 03. 15. 12:00:00)"},
        {"hu", ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), "(i.e. 44. 03. 15. 12:00:00)"},
        {"en", ChartDateTime(2010, 6, 1, 12, 0, 0), "(2010. 06. 01. 12:00:00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Switched before the dialog is made, so that its texts come up in this language. The
        // fixture gives the earlier language back.
        test::useLanguage(QString::fromUtf8(c.language));
        auto event = [&](const QString& name) {
            LifeEvent::Options o;
            o.name = name;
            o.analogies = {7};
            return std::make_shared<LifeEvent>(c.when, RadixHoroscope::defaultLocation(), o);
        };
        auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
        chart->lifeEvents = {event(QStringLiteral("A")), event(QStringLiteral("B"))};
        EditHoroscopeDialog dialog(chart, [](const RadixHoroscopePtr&, bool) {});
        ASSERT_TRUE(test::showActive(dialog));
        test::settle();
        dialog.page()->tabs()->setCurrentIndex(1);
        LifeEventsPage* events = dialog.page()->lifeEventsPage();
        ASSERT_NE(events, nullptr);
        events->houseBox(7)->click(); // settles the conflict check for the loaded list
        events->houseBox(7)->click();
        ASSERT_FALSE(events->conflictLabel()->isHidden());
        EXPECT_TRUE(events->conflictLabel()->text().contains(QString::fromUtf8(c.shown)))
            << events->conflictLabel()->text().toStdString();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
    }
}

// The dialog gets no chart from the test: what is entered lands in the one the manager holds. OK
// must write the event, mark the chart as modified and send a single switch event, so that
// listeners redraw once.
TEST_F(ChartEditor, LifeEventsDialogOkWritesTheEventsAndSwitches)
{
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    // The chart is computed before it goes to the manager, as an open chart would be.
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    HoroscopeManager::add(chart);
    int switches = 0;
    // The subscription ends with this variable, so the counter is not called after the test has
    // left it.
    ScopedSubscription sub = HoroscopeManager::onSwitch().listen([&](const SwitchEvent&) { ++switches; });
    LifeEventsDialog dialog(nullptr, true);
    ASSERT_TRUE(test::showActive(dialog));
    LifeEventsPage* page = dialog.page();
    ASSERT_EQ(page->lifeEvents().size(), 1) << "a chart without events: the new one is the blank form";
    typeOver(page->dateEdit()->field(DateTimeEdit::Year), QStringLiteral("2001"));
    typeOver(page->dateEdit()->field(DateTimeEdit::Month), QStringLiteral("2"));
    typeOver(page->dateEdit()->field(DateTimeEdit::Day), QStringLiteral("3"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(chart->lifeEvents.size(), 1);
    // Only the date was typed. The time is the blank form's own noon, 12:00:00.
    EXPECT_EQ(chart->lifeEvents.first()->dateTime, ChartDateTime(2001, 2, 3, 12, 0, 0));
    EXPECT_TRUE(chart->isModified);
    EXPECT_EQ(switches, 1);
}

// An event with a name but without a whole date cannot be stored, and leaving it out quietly would
// lose what was typed. So OK stays pressable, and pressing it keeps the dialog open, names the
// event and moves the focus to where the date goes on.
TEST_F(ChartEditor, ANamedEventWithoutAFullDateIsSaidAtOkInsteadOfVanishing)
{
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    chart->lifeEvents = {};
    HoroscopeManager::add(chart);
    LifeEventsDialog dialog(nullptr, true);
    ASSERT_TRUE(test::showActive(dialog));
    LifeEventsPage* page = dialog.page();
    QLineEdit* year = page->dateEdit()->field(DateTimeEdit::Year);
    // Taken on the screen, before and after the message, to show that the message has room of its
    // own and does not push the fields away from the pointer.
    const QPoint yearAt = year->mapToGlobal(QPoint());
    typeOver(page->nameField()->lineEdit(), QStringLiteral("Wedding"));
    typeOver(year, QStringLiteral("2001"));
    test::settle();
    // While the date is being typed nothing is said, and nothing moves under the pointer.
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(page->conflictLabel()->isHidden());
    EXPECT_EQ(year->mapToGlobal(QPoint()), yearAt);

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialog.isVisible()) << "OK holds";
    // The refused OK has written nothing into the chart, not even the name.
    EXPECT_TRUE(chart->lifeEvents.isEmpty());
    EXPECT_FALSE(page->conflictLabel()->isHidden());
    EXPECT_EQ(page->conflictLabel()->text(),
              QStringLiteral("The life event \"Wedding\" has no full date; it cannot be saved so."));
    EXPECT_EQ(year->mapToGlobal(QPoint()), yearAt);
    EXPECT_EQ(QApplication::focusWidget(), page->dateEdit()->field(DateTimeEdit::Month))
        << "the keys go to the first part of the date still missing";

    QTest::keyClicks(QApplication::focusWidget(), "6");
    // Tab leads from the month to the day, so the two digits complete the date as 9 June 2001
    // without the mouse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "9");
    test::settle();
    EXPECT_TRUE(page->conflictLabel()->isHidden()) << "the message goes with the fault";
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(chart->lifeEvents.size(), 1);
    EXPECT_EQ(chart->lifeEvents.first()->name, QStringLiteral("Wedding"));
    EXPECT_EQ(chart->lifeEvents.first()->dateTime.day(), 9);
}

// The dialog offers the open single charts for the two sides of a pair. With one chart it can only
// explain why it is blocked; with a pair already made it starts from the charts of that pair and
// puts the chosen ones in their place.
TEST_F(ChartEditor, PairDialogChoosesAmongTheOpenCharts)
{
    auto anna = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    anna->setName(QStringLiteral("Anna"));
    anna->result = Calc::radixFromHoroscope(anna->chartFields());
    HoroscopeManager::add(anna);
    {
        OpenSynastryDialog one(nullptr, anna);
        ASSERT_TRUE(test::showActive(one));
        EXPECT_EQ(one.firstBox()->currentText(), QStringLiteral("Anna"));
        // The one open chart is taken by the first list and is not offered in the second, since a
        // chart is not paired with itself.
        EXPECT_EQ(one.secondBox()->count(), 0);
        EXPECT_FALSE(one.confirmButton()->isEnabled());
        EXPECT_TRUE(one.blockedNote()->isVisible());
        EXPECT_EQ(one.blockedNote()->text(), QStringLiteral("A synastry needs at least two open horoscopes."));
    }
    auto bela = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    bela->setName(QString());
    // The second chart has the same moment and place, so the first one's result serves for it as
    // well.
    bela->result = anna->result;
    HoroscopeManager::add(bela);
    // The pair is built from the two values, so at first it holds charts of its own and not the
    // open ones. Only Modify below puts the open charts themselves into it.
    auto pair = std::make_shared<SynastryHoroscope>(*anna, *bela);
    HoroscopeManager::add(pair);
    OpenSynastryDialog change(pair);
    ASSERT_TRUE(test::showActive(change));
    // The pair holds copies of Anna and the unnamed chart: each is listed once, preselected.
    EXPECT_EQ(change.candidates().size(), 2);
    EXPECT_EQ(change.firstBox()->count() + change.secondBox()->count(), 2);
    EXPECT_EQ(change.firstBox()->currentText(), QStringLiteral("Anna"));
    EXPECT_EQ(change.secondBox()->currentText(), QStringLiteral("Unnamed"));
    EXPECT_EQ(change.confirmButton()->text(), QStringLiteral("Modify"));
    EXPECT_TRUE(change.blockedNote()->isHidden());
    change.firstBox()->setFocus();
    // The data of an entry is its number among the candidates. The text position would not do,
    // because each list leaves out the other's choice.
    change.firstBox()->setCurrentIndex(change.firstBox()->findData(0));
    // Qt sends activated for a choice made by the user and not for an index set in code, so the
    // test sends it after each setting.
    emit change.firstBox()->activated(change.firstBox()->currentIndex());
    change.secondBox()->setCurrentIndex(change.secondBox()->findData(1));
    emit change.secondBox()->activated(change.secondBox()->currentIndex());
    EXPECT_EQ(change.firstBox()->findData(1), -1) << "the second choice is not offered as first";
    EXPECT_NE(change.secondBox()->findText(QStringLiteral("Unnamed")), -1);
    QTest::mouseClick(change.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(pair->inner, anna) << "the chosen chart itself";
    EXPECT_EQ(pair->outer, bela);
    EXPECT_EQ(HoroscopeManager::current(), pair);
    // A weak pointer watches the chart without keeping it alive. After the manager has closed it
    // and the local pointer is reset, the pair alone can still hold it.
    std::weak_ptr<RadixHoroscope> held = bela;
    HoroscopeManager::close(bela, true);
    bela.reset();
    EXPECT_FALSE(held.expired()) << "the pair still holds the chart it shows";
}

// The editors bring their own routes: the router holds no page of its own.
TEST_F(ChartEditor, TheEditorsRegisterTheirRoutes)
{
    // The registry is shared by the whole program, and earlier code may have filled it. Both pages
    // are taken out first, so that the routes found later come from the calls made here.
    AppRouter::unregisterPage(QStringLiteral("EditHoroscopeDialog"));
    AppRouter::unregisterPage(QStringLiteral("LifeEventsDialog"));
    for (const char* route : {"/new", "/edit", "/lifeevents", "/lifeevents/new"})
        EXPECT_FALSE(AppRouter::canOpen(QString::fromLatin1(route))) << route;

    EditHoroscopeDialog::registerPage();
    LifeEventsDialog::registerPage();
    for (const char* route : {"/new", "/edit", "/lifeevents", "/lifeevents/new"})
        EXPECT_TRUE(AppRouter::canOpen(QString::fromLatin1(route))) << route;
    // The registry hands back a function that makes the page; called without arguments, it gives a
    // widget with no parent, which the unique pointer deletes.
    const std::unique_ptr<QWidget> editor(AppRouter::registeredPage(QStringLiteral("EditHoroscopeDialog"))({}));
    EXPECT_TRUE(qobject_cast<EditHoroscopeDialog*>(editor.get()));
}


// The form accepts a year that the engine cannot compute, so the failure comes at OK. Nothing may
// have changed by then: the test compares the moment, the name, the modified mark, the Sun, the
// switch count and the stored row, and then goes on in the same dialog with a year that works.
TEST_F(ChartEditor, OkWithAMomentTheEngineCannotComputeKeepsTheDialogAndTheChart)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    // Saved first, so the chart has a row to compare and starts out unmodified.
    RadixHoroscope::save(chart);
    HoroscopeManager::add(chart);
    const QByteArray stored = rowBytes(*chart->id);
    const ChartDateTime before = chart->dateTime;
    const double sunBefore = chart->result->planets.first()->longitude;
    int switches = 0;
    ScopedSubscription sub = HoroscopeManager::onSwitch().listen([&](const SwitchEvent&) { ++switches; });

    EditHoroscopeDialog* dialog = openEditor(&host, chart);
    ASSERT_NE(dialog, nullptr);
    typeOver(dialog->page()->nameField(), QStringLiteral("Renamed"));
    typeOver(dialog->page()->field(S::Year), QStringLiteral("99999"));
    // OK is still free: the year is well formed, and whether the ephemeris reaches it is found
    // only by computing.
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();

    AppDialog* still = test::openDialog(&host);
    ASSERT_NE(still, nullptr) << "the dialog stays open";
    // It is the same widget with its typed texts, not a new editor opened after the failure.
    EXPECT_EQ(still->content(), dialog);
    QLabel* note = dialog->page()->dateNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("outside the ephemeris range"))) << note->text().toStdString();
    EXPECT_TRUE(dialog->page()->field(S::Year)->property("problem").toBool());
    EXPECT_EQ(chart->dateTime, before);
    // The new name was fine in itself, but it is not taken without the date: OK writes the whole
    // form or none of it.
    EXPECT_EQ(chart->name(), QStringLiteral("Stored"));
    EXPECT_FALSE(chart->isModified);
    EXPECT_DOUBLE_EQ(chart->result->planets.first()->longitude, sunBefore);
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(rowBytes(*chart->id), stored);

    // Hungarian reads the same place in its own words.
    test::useLanguage(QStringLiteral("hu"));
    // The message is made when OK is pressed, so a second press brings it in the language now set.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(note->text().contains(QStringLiteral("efemerisz"))) << note->text().toStdString();
    test::useLanguage(QStringLiteral("en"));

    // A year the engine holds clears the message and OK goes through.
    typeOver(dialog->page()->field(S::Year), QStringLiteral("1971"));
    EXPECT_FALSE(note->isVisible());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(chart->dateTime.year(), 1971);
    EXPECT_EQ(chart->name(), QStringLiteral("Renamed"));
    EXPECT_TRUE(chart->isModified);
    // One switch in all: the two refused presses sent none.
    EXPECT_EQ(switches, 1);
    EXPECT_NE(chart->result->planets.first()->longitude, sunBefore);
}

// The same refusal for the two other ways into the editor: a new chart, which must not be opened,
// and an edit with a callback that would store the chart, which must not be called.
TEST_F(ChartEditor, ANewChartOrTheBrowsersEditWithAnImpossibleYearLosesNothing)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    EditHoroscopeDialog* dialog = openEditor(&host, nullptr);
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    typeOver(page->nameField(), QStringLiteral("Typed"));
    for (auto [field, text] : {std::pair{S::Year, "6000"}, {S::Month, "5"}, {S::Day, "15"}, {S::Hour, "14"},
                               {S::Minute, "0"}, {S::Second, "0"}})
        typeOver(page->field(field), QString::fromLatin1(text));
    page->choosePlace(budapest());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_NE(test::openDialog(&host), nullptr);
    // The new chart reaches the manager only after it could be computed, so nothing half made
    // stands among the open charts.
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Typed")) << "nothing typed is lost";
    EXPECT_TRUE(page->dateNote()->isVisible());
    test::openDialog(&host)->closeWith();
    test::settle();

    // The browser's edit saves in its callback: it is not reached.
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    bool saved = false;
    EditHoroscopeDialog* browserEdit = openEditor(&host, chart, [&](const RadixHoroscopePtr&, bool) { saved = true; });
    ASSERT_NE(browserEdit, nullptr);
    // A slip of the hand, one digit too many: the form takes it as a year and the engine refuses
    // it.
    typeOver(browserEdit->page()->field(S::Year), QStringLiteral("19900"));
    QTest::mouseClick(browserEdit->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(saved);
    EXPECT_EQ(chart->dateTime.year(), 1970);
    EXPECT_NE(test::openDialog(&host), nullptr);
}

// A day its month lacks is refused as typed, never moved to another date: its range stands beside
// the field and OK is greyed. The month's length follows the year and the calendar (1500 is Julian,
// where every fourth year has its 29 February).
TEST_F(ChartEditor, ATypedDayItsMonthLacksIsRefusedBesideTheField)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    EditHoroscopeDialog* dialog = openEditor(&host, nullptr);
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    typeOver(page->nameField(), QStringLiteral("Typed"));
    for (auto [field, text] : {std::pair{S::Hour, "9"}, {S::Minute, "15"}, {S::Second, "0"}})
        typeOver(page->field(field), QString::fromLatin1(text));
    page->choosePlace(budapest());

    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* refusal; // none: a real day
    };
    // Of the refused ones, April has 30 days and 2023 is no leap year; 1900 is none either, being
    // a Gregorian century not divisible by 400. Of the accepted ones, 1984 is a leap year and 1500
    // is one by the Julian rule of every fourth year.
    const Case cases[] = {
        {"1985", "4", "31", "Day: must be 1 to 30"}, {"2023", "2", "30", "Day: must be 1 to 28"},
        {"1900", "2", "29", "Day: must be 1 to 28"}, {"1984", "2", "29", nullptr},
        {"1500", "2", "29", nullptr},                {"1985", "4", "30", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(c.year, c.month, c.day).toStdString());
        // The cases are typed over one another in the same form, so each also shows that the mark
        // and the note of the one before are taken back when the date becomes real.
        typeOver(page->field(S::Year), QString::fromLatin1(c.year));
        typeOver(page->field(S::Month), QString::fromLatin1(c.month));
        typeOver(page->field(S::Day), QString::fromLatin1(c.day));
        EXPECT_EQ(dialog->okButton()->isEnabled(), c.refusal == nullptr);
        EXPECT_EQ(page->field(S::Day)->property("problem").toBool(), c.refusal != nullptr);
        EXPECT_EQ(page->dateRangeNote()->isVisible(), c.refusal != nullptr);
        if (c.refusal)
            EXPECT_EQ(page->dateRangeNote()->text(), QString::fromLatin1(c.refusal));
        // The date has two notes. The range of the day goes into the one beside the field, and the
        // other, which speaks of moments, stays silent.
        EXPECT_FALSE(page->dateNote()->isVisible()) << page->dateNote()->text().toStdString();
        EXPECT_EQ(page->field(S::Day)->text(), QString::fromLatin1(c.day)) << "kept as typed";
    }
    // The form now holds the last case, 30 April 1985, a real day, so OK goes through and the
    // chart has exactly what was typed.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();
    const auto opened = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->dateTime.year(), 1985);
    EXPECT_EQ(opened->dateTime.month(), 4);
    EXPECT_EQ(opened->dateTime.day(), 30);
}

// A greyed button alone leaves the user guessing. The reason stands in the tooltip and in a line
// of its own with the same words, the fields concerned are marked, and all of it goes away once
// the form is complete.
TEST_F(ChartEditor, ADisabledOkSaysWhyAndMarksTheFields)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    EditHoroscopeDialog* dialog = openEditor(&host, nullptr);
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    // The seconds and the place are left out, and the reason has to name both.
    for (auto [field, text] : {std::pair{S::Year, "1990"}, {S::Month, "5"}, {S::Day, "15"}, {S::Hour, "14"},
                               {S::Minute, "0"}})
        typeOver(page->field(field), QString::fromLatin1(text));
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    const QString why = dialog->okButton()->toolTip();
    EXPECT_TRUE(why.contains(QStringLiteral("Second"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("Place"))) << why.toStdString();
    EXPECT_TRUE(dialog->blockedNote()->isVisible()) << "a line, not only the hover, says why";
    EXPECT_EQ(dialog->blockedNote()->text(), why);
    EXPECT_TRUE(page->field(S::Second)->property("problem").toBool());
    EXPECT_FALSE(page->field(S::Minute)->property("problem").toBool());
    EXPECT_TRUE(page->findChildren<QLabel*>().size() > 0);
    bool starred = false;
    // Looks through the labels for the one with the star, since the page gives no direct way to
    // it.
    for (QLabel* l : page->findChildren<QLabel*>())
        starred = starred || l->text() == QStringLiteral("Second *");
    EXPECT_TRUE(starred) << "required fields carry their mark";

    typeOver(page->field(S::Second), QStringLiteral("0"));
    page->choosePlace(budapest());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    EXPECT_TRUE(dialog->okButton()->toolTip().isEmpty());
    EXPECT_TRUE(dialog->blockedNote()->isHidden());

    // A latitude typed beyond its range keeps its keys and refuses OK with the range.
    if (!page->locationSettings()->isVisible())
        QTest::mouseClick(page->toggle(2), Qt::LeftButton);
    TextFormFieldSelectAll* degree = page->field(S::LatitudeDegree);
    typeOver(degree, QStringLiteral("95"));
    EXPECT_EQ(degree->text(), QStringLiteral("95"));
    EXPECT_TRUE(degree->property("problem").toBool());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_TRUE(dialog->okButton()->toolTip().contains(QStringLiteral("Latitude – Degree: must be 0 to 90")))
        << dialog->okButton()->toolTip().toStdString();
    EXPECT_TRUE(dialog->blockedNote()->isVisible());
    EXPECT_TRUE(dialog->blockedNote()->text().contains(QStringLiteral("Latitude – Degree: must be 0 to 90")));
    typeOver(degree, QStringLiteral("90"));
    // At 90 degrees there is nothing beyond the pole, so the minutes fall to 0 with it. Any
    // minutes left over would put the latitude outside its range.
    EXPECT_EQ(page->field(S::LatitudeMinute)->text(), QStringLiteral("0")) << "the top still clears the minutes";
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // Minutes end at 59. The text is kept as typed and blocks OK, like the latitude above.
    typeOver(page->field(S::LongitudeMinute), QStringLiteral("75"));
    EXPECT_EQ(page->field(S::LongitudeMinute)->text(), QStringLiteral("75"));
    EXPECT_FALSE(dialog->okButton()->isEnabled());
}

// A wheel turn that happens to pass over a closed drop-down must move the form and leave the value
// alone. Once the user has given the control the focus, the wheel changes it again.
TEST_F(ChartEditor, TheWheelOverAClosedDropDownScrollsTheFormInstead)
{
    WheelGuard::install();
    auto chart = editorChartAt(19.05, TimeZoneType::ZONE, 0);
    EditHoroscopePage page(chart, {}, {});
    // Low enough for the form not to fit, so that there is something to scroll.
    page.resize(700, 300);
    ASSERT_TRUE(test::showActive(page));
    test::settle();
    if (!page.timeSettings()->isVisible())
        QTest::mouseClick(page.toggle(1), Qt::LeftButton);
    test::settle();
    QComboBox* zone = page.zoneTypeBox();
    auto* scroll = qobject_cast<QScrollArea*>(page.tabs()->currentWidget());
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(zone);
    test::settle();
    // The focus is put elsewhere, for the rule depends on whether the drop-down holds it.
    page.nameField()->setFocus();
    const int rule = zone->currentIndex();
    const int top = scroll->verticalScrollBar()->value();
    // The form has to be scrolled down somewhat already, or the upward turns below would have no
    // way to go.
    ASSERT_GT(top, 0);
    // Up, down and up again leaves one notch upwards, so the scroll position ends lower than it
    // began. Both directions pass over the box without changing its entry.
    turnWheel(zone, 120);
    turnWheel(zone, -120);
    turnWheel(zone, 120);
    test::settle();
    EXPECT_EQ(zone->currentIndex(), rule) << "the unfocused drop-down keeps its value";
    EXPECT_EQ(page.state().timeZoneType, TimeZoneType::ZONE);
    EXPECT_LT(scroll->verticalScrollBar()->value(), top) << "the page scrolls";

    // Focused, it takes the wheel as before.
    zone->setFocus();
    turnWheel(zone, -120);
    EXPECT_NE(zone->currentIndex(), rule);

    // Strong focus is taken by Tab and by a click but not by the wheel. With wheel focus the first
    // notch would take the focus and the next one change the value.
    EXPECT_EQ(zone->focusPolicy(), Qt::StrongFocus) << "a wheel does not take the focus for it";

    // A spin box in a plain window, outside the editor, shows that the guard covers the program's
    // other controls as well.
    QWidget host;
    auto* other = new QLineEdit(&host);
    auto* spin = new QSpinBox(&host);
    spin->move(0, 40);
    spin->setRange(0, 10);
    spin->setValue(5);
    ASSERT_TRUE(test::showActive(host));
    other->setFocus();
    turnWheel(spin, 120);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(QApplication::focusWidget(), other);
}

// The era is chosen by two words, of which the one in force is marked. Behind them the year
// changes its sign: 500 becomes -500 by the B.C. word and 500 again by the other.
TEST_F(ChartEditor, TheEraControlShowsTheChosenEraPlainly)
{
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    typeOver(page.field(S::Year), QStringLiteral("500"));
    EXPECT_FALSE(page.eraSwitch()->isVisible()) << "no tick box between the two words";
    EXPECT_TRUE(page.adLabel()->property("current").toBool());
    EXPECT_FALSE(page.bcLabel()->property("current").toBool());
    QTest::mouseClick(page.bcLabel(), Qt::LeftButton);
    EXPECT_EQ(page.state().year, -500);
    EXPECT_TRUE(page.bcLabel()->property("current").toBool());
    EXPECT_NE(page.bcLabel()->styleSheet(), page.adLabel()->styleSheet()) << "the era in force looks chosen";
    QTest::mouseClick(page.adLabel(), Qt::LeftButton);
    EXPECT_EQ(page.state().year, 500);
}

// Tab from the seconds reaches the era segments and each shows that it holds the focus; a
// button pressed with the mouse does not stay lit. The same holds for the program's plain buttons.
TEST_F(ChartEditor, TheFocusTheTabKeyMovesIsSeenOnButtons)
{
    KeyboardFocusMark::install();
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    // Puts back the sheet, font and palette however the test ends, so that later tests do not lay
    // out in this style.
    const auto restyle = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    AppStyle::apply(LightTheme().themeData);
    // Compares the drawn pixels, so the test asks whether the focus can be seen and not how the
    // mark is made.
    auto look = [](QWidget* w) { return w->grab().toImage(); };

    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    test::settle();
    QPushButton* bc = page.bcLabel();
    QPushButton* ad = page.adLabel();
    const QImage bcPlain = look(bc), adPlain = look(ad);
    // Focus given with the mouse as its reason leaves no mark, so what is seen next comes from the
    // Tab key alone.
    page.field(S::Second)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(page.field(S::Second), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bc);
    EXPECT_NE(look(bc), bcPlain);
    QTest::keyClick(bc, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ad);
    // The mark goes with the focus: the button just left looks again as it did at the start.
    EXPECT_EQ(look(bc), bcPlain);
    EXPECT_NE(look(ad), adPlain);
    QTest::mouseClick(ad, Qt::LeftButton); // the era in force: the click changes nothing else
    EXPECT_EQ(look(ad), adPlain);
    // The time settings' More comes next, marked as the other buttons are.
    QPushButton* more = page.toggle(1);
    const QImage morePlain = look(more);
    QTest::keyClick(ad, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), more);
    EXPECT_NE(look(more), morePlain);

    // In the dialog, opened in pieces, Tab goes from the comment, the last field, on to the
    // buttons instead of typing into the comment.
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    AppDialog* d = EditHoroscopeDialog::show(&host);
    ASSERT_TRUE(test::waitFor([&] { return d->isVisible(); }));
    auto* dialog = qobject_cast<EditHoroscopeDialog*>(d->content());
    ASSERT_NE(dialog, nullptr);
    QPlainTextEdit* comment = dialog->page()->commentField();
    comment->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(comment, "Ikrek");
    // A text edit takes Tab as a character unless it is told otherwise, so the comment has to be
    // set to pass it on. Its text stays as typed, and the focus arrives at Cancel.
    QTest::keyClick(comment, Qt::Key_Tab);
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("Ikrek"));
    auto* cancel = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel->property("keyFocus").toBool());
    d->closeWith({});
    test::settle();

    // Two buttons in a bare window, with nothing of the editor around them: the mark works
    // program-wide.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* first = new QPushButton(QStringLiteral("Mégse"), &row);
    auto* second = new QPushButton(QStringLiteral("OK"), &row);
    layout->addWidget(first);
    layout->addWidget(second);
    ASSERT_TRUE(test::showActive(row));
    test::settle();
    const QImage plain = look(second), firstPlain = look(first);
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_NE(look(second), plain);
    QTest::keyClick(second, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(look(second), plain);
    EXPECT_NE(look(first), firstPlain) << "the way back marks too";
    QTest::mouseClick(second, Qt::LeftButton);
    // The mouse gave this button the focus, so it holds it without showing the mark.
    EXPECT_EQ(look(second), plain);
}

namespace {

// Opens a section of the form with its toggle unless it is open already.
void expand(EditHoroscopePage& page, int section)
{
    // One widget stands for each section: the gender box for the first, the time settings for the
    // second and the place settings for the third.
    QWidget* body = section == 0 ? page.genderBox() : section == 1 ? page.timeSettings() : page.locationSettings();
    // Asks whether the section would show within the page, which does not depend on the page
    // itself being on screen.
    if (!body->isVisibleTo(&page))
        QTest::mouseClick(page.toggle(section), Qt::LeftButton);
    ASSERT_TRUE(body->isVisibleTo(&page));
}

// Steps a closed drop-down to an entry with the arrow keys, as a keyboard user does.
void choose(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    // A text that is not in the list ends the helper here, before the keys go looking for it.
    ASSERT_GE(target, 0) << text.toStdString();
    box->setFocus();
    // On a closed drop-down each arrow key selects the next entry and reports it as the user's
    // choice, so the page also reacts to the entries passed on the way. The limit of a thousand
    // steps ends the loop if the keys do not move the choice; the zone list has about six hundred.
    for (int guard = 0; box->currentIndex() != target && guard < 1000; ++guard)
        QTest::keyClick(box, target > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentText(), text);
}

// Types a date at noon through the fields, year first, so that the day is typed with its month
// already known. The year has to be positive: the field holds no sign, and a year B.C. is made
// afterwards with the era control.
void typeDate(EditHoroscopePage& page, int year, int month, int day)
{
    typeOver(page.field(S::Year), QString::number(year));
    typeOver(page.field(S::Month), QString::number(month));
    typeOver(page.field(S::Day), QString::number(day));
    typeOver(page.field(S::Hour), QStringLiteral("12"));
    typeOver(page.field(S::Minute), QStringLiteral("0"));
    typeOver(page.field(S::Second), QStringLiteral("0"));
}

} // namespace

// The calendar and the time rule follow the date, and a choice from their lists is an exception
// that lasts until the date is edited. Typing another day in 1700 therefore brings back the
// Gregorian calendar and local mean time.
TEST_F(ChartEditor, ACalendarOrRuleChosenFromItsListIsDecidedAgainAtTheNextDateEdit)
{
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    expand(page, 1);
    typeDate(page, 1700, 6, 1);
    EXPECT_EQ(page.calendarBox()->currentText(), QStringLiteral("Gregorian"));
    EXPECT_EQ(page.zoneTypeBox()->currentText(), QStringLiteral("Local Mean Time"));

    choose(page.calendarBox(), QStringLiteral("Julian"));
    EXPECT_EQ(page.state().calendarType, CalendarType::Julian);
    typeOver(page.field(S::Day), QStringLiteral("2"));
    EXPECT_EQ(page.state().calendarType, CalendarType::Gregorian);
    EXPECT_EQ(page.calendarBox()->currentText(), QStringLiteral("Gregorian"));

    choose(page.zoneTypeBox(), QStringLiteral("Greenwich Mean Time"));
    EXPECT_EQ(page.state().timeZoneType, TimeZoneType::GMT);
    EXPECT_EQ(shiftOf(page.state()), (QStringList{"+", "0", "0", "0"}));
    typeOver(page.field(S::Day), QStringLiteral("3"));
    EXPECT_EQ(page.state().timeZoneType, TimeZoneType::LMT) << "1700 is before zone time";
    EXPECT_EQ(page.zoneTypeBox()->currentText(), QStringLiteral("Local Mean Time"));
}

// The daylight line states the zone's own rule at the chart's moment: a southern summer is
// summer time, a southern winter is not, whatever 1 January was.
TEST_F(ChartEditor, TheDaylightLineFollowsTheZoneAtTheChartsMoment)
{
    // The shift is the total in force. In Sydney the January hours are 10 of standard time and 1
    // of summer time; in Santiago the January -3 is -4 with the summer hour added.
    struct Case {
        const char* zone;
        double latitude, longitude;
        int month;
        QStringList shift;
        bool daylight;
    } cases[] = {
        {"Australia/Sydney", -33.8688, 151.2093, 1, {"+", "11", "0", "0"}, true},
        {"Australia/Sydney", -33.8688, 151.2093, 7, {"+", "10", "0", "0"}, false},
        {"Europe/Budapest", 47.4979, 19.0402, 1, {"+", "1", "0", "0"}, false},
        {"Europe/Budapest", 47.4979, 19.0402, 7, {"+", "2", "0", "0"}, true},
        {"America/Santiago", -33.4489, -70.6693, 1, {"-", "3", "0", "0"}, true},
    };
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    expand(page, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " month " + std::to_string(c.month));
        Place place;
        place.lat = c.latitude;
        place.lng = c.longitude;
        // Takes the part after the slash, such as "Sydney", as the place's name. The place itself
        // carries no zone name, so the page has to find the zone from the coordinates.
        place.name = QString::fromLatin1(c.zone).section(u'/', 1);
        page.choosePlace(place);
        // The date is typed after the place, with the page still showing the case before, so the
        // line has to follow both.
        typeDate(page, 1985, c.month, 26);
        EXPECT_EQ(page.state().timezoneName, QString::fromLatin1(c.zone));
        EXPECT_EQ(shiftOf(page.state()), c.shift);
        // The zone database itself, at the same instant, agrees with the table.
        const QTimeZone zone(QByteArray(c.zone));
        const QDateTime noon(QDate(1985, c.month, 26), QTime(12, 0), zone);
        // An assertion on the table itself: if the zone data of the system disagreed with it, the
        // checks on the page would prove nothing.
        ASSERT_EQ(zone.isDaylightTime(noon), c.daylight);
        EXPECT_TRUE(page.dstLabel()->isVisible());
        EXPECT_EQ(page.dstLabel()->text().toStdString(),
                  c.daylight ? "Daylight saving time applies" : "No daylight saving time applies");
    }
}

// A zone picked from the list holds, and converts, until the place moves. Then the zone is looked
// up from the new coordinates, even if they have changed by a single minute.
TEST_F(ChartEditor, AZoneChosenFromTheListGivesWayToTheLookUpAtTheNextPlaceChange)
{
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    expand(page, 1);
    expand(page, 2);
    typeDate(page, 1990, 7, 1);
    // The coordinates are typed field by field, as for a place that is not in the list, and the
    // zone follows from them alone.
    const std::pair<S::Text, const char*> budapest[] = {{S::LatitudeDegree, "47"}, {S::LatitudeMinute, "29"},
                                                       {S::LatitudeSecond, "0"},  {S::LongitudeDegree, "19"},
                                                       {S::LongitudeMinute, "2"}, {S::LongitudeSecond, "0"}};
    for (const auto& [text, value] : budapest)
        typeOver(page.field(text), QString::fromLatin1(value));
    EXPECT_EQ(page.zoneNameBox()->currentText(), QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(shiftOf(page.state()), (QStringList{"+", "2", "0", "0"}));

    choose(page.zoneNameBox(), QStringLiteral("Europe/London"));
    EXPECT_EQ(page.state().timezoneName, QStringLiteral("Europe/London"));
    // London kept summer time in July 1990, so its shift is one hour where Budapest had two.
    EXPECT_EQ(shiftOf(page.state()), (QStringList{"+", "1", "0", "0"})) << "the chosen zone converts";
    EXPECT_EQ(page.field(S::ShiftHours)->text(), QStringLiteral("1"));

    typeOver(page.field(S::LongitudeMinute), QStringLiteral("3"));
    EXPECT_EQ(page.state().timezoneName, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(page.zoneNameBox()->currentText(), QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(page.field(S::ShiftHours)->text(), QStringLiteral("2"));
}

// The six hundred zone names are put in the list when it is first shown (the time rules open
// folded); until then it holds the chart's zone, and after that every zone with it chosen.
TEST_F(ChartEditor, TheZoneListIsFilledWhenFirstShownKeepingTheChartsZone)
{
    EditHoroscopePage page(editorChartAt(19.05, TimeZoneType::ZONE, 3600), {}, {});
    ASSERT_TRUE(test::showActive(page));
    test::settle();
    QComboBox* zones = page.zoneNameBox();
    EXPECT_EQ(zones->currentText(), QStringLiteral("Europe/London"));
    if (!zones->isVisibleTo(&page)) {
        // Folded, the list holds little more than the chart's own zone. The check is skipped if
        // the section is open already.
        EXPECT_LE(zones->count(), 2);
    }
    expand(page, 1);
    test::settle();
    // Filling the list must not move the choice: the zone that was there alone is found again
    // among the others.
    EXPECT_GT(zones->count(), 300);
    EXPECT_EQ(zones->currentText(), QStringLiteral("Europe/London"));
    choose(zones, QStringLiteral("Europe/Madrid"));
    EXPECT_EQ(page.state().timezoneName, QStringLiteral("Europe/Madrid"));
}

// The three charts are alike in place and stored zone name and differ in their time rule. A zone
// name means something only under zone time; under the other two the form drops it and hides its
// list.
TEST_F(ChartEditor, LoadingAChartKeepsItsZoneNameOnlyUnderZoneTime)
{
    struct Case {
        TimeZoneType rule;
        const char* ruleText;
        const char* zone;
    };
    const Case cases[] = {
        {TimeZoneType::ZONE, "Zone time", "Europe/London"},
        {TimeZoneType::GMT, "Greenwich Mean Time", ""},
        {TimeZoneType::LMT, "Local Mean Time", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruleText);
        EditHoroscopePage page(editorChartAt(19.05, c.rule, 3600), {}, {});
        ASSERT_TRUE(test::showActive(page));
        expand(page, 1);
        test::settle();
        EXPECT_EQ(page.zoneTypeBox()->currentText(), QString::fromLatin1(c.ruleText));
        // Here an unset name and an empty one count as the same.
        EXPECT_EQ(page.state().timezoneName.value_or(QString()), QString::fromLatin1(c.zone));
        EXPECT_EQ(page.zoneNameBox()->currentText(), QString::fromLatin1(c.zone));
        EXPECT_EQ(page.zoneNameBox()->isVisibleTo(&page), c.rule == TimeZoneType::ZONE);
    }
}

// The year B.C. has to come through the whole way: era word, state, chart, stored row, reload and
// form. If the sign were lost at one of them, the chart would come back in A.D. 100.
TEST_F(ChartEditor, TheEraChosenOnThePageSurvivesASaveAndAReload)
{
    QWidget host;
    host.resize(1400, 1000);
    ASSERT_TRUE(test::showActive(host));
    EditHoroscopeDialog* dialog = openEditor(&host, nullptr);
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage* page = dialog->page();
    typeOver(page->nameField(), QStringLiteral("Caesar"));
    typeDate(*page, 100, 7, 12);
    // The date was typed as A.D. 100 and is turned over afterwards, so the change of era alone
    // moves the year to -100.
    QTest::mouseClick(page->bcLabel(), Qt::LeftButton);
    EXPECT_EQ(page->state().year, -100);
    page->choosePlace(budapest());
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();

    auto opened = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->dateTime.year(), -100);
    RadixHoroscope::save(opened);
    HoroscopeManager::close(opened, true);
    HoroscopeManager::reset();

    // The chart was closed in the manager, but the test still holds it, and so its id can be used
    // to read the row.
    RadixHoroscopePtr back = RadixHoroscope::open(*opened->id);
    EXPECT_EQ(back->dateTime.year(), -100);
    EditHoroscopePage again(back, {}, {});
    ASSERT_TRUE(test::showActive(again));
    test::settle();
    // The field shows the year without its sign, and the era word beside it says the rest.
    EXPECT_EQ(again.field(S::Year)->text(), QStringLiteral("100"));
    EXPECT_EQ(again.state().year, -100);
    EXPECT_TRUE(again.bcLabel()->property("current").toBool());
    EXPECT_FALSE(again.adLabel()->property("current").toBool());
}

// A section opened in one editor is folded again in the next, so the same keys from the name
// on reach the same fields in every editor.
TEST_F(ChartEditor, EachSectionToggleShowsOrHidesItsPartAndEveryEditorStartsFolded)
{
    // Gives the widget that stands for a section, the same three that expand uses.
    auto body = [](EditHoroscopePage& page, int section) -> QWidget* {
        return section == 0 ? page.genderBox() : section == 1 ? page.timeSettings() : page.locationSettings();
    };
    for (int section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        {
            // The first editor is gone before the second is made, so only something remembered
            // outside the page could open the section there.
            EditHoroscopePage page(nullptr, {}, {});
            ASSERT_TRUE(test::showActive(page));
            EXPECT_FALSE(body(page, section)->isVisibleTo(&page));
            EXPECT_EQ(page.toggle(section)->text(), QStringLiteral("More"));
            QTest::mouseClick(page.toggle(section), Qt::LeftButton);
            EXPECT_TRUE(body(page, section)->isVisibleTo(&page));
            EXPECT_EQ(page.toggle(section)->text(), QStringLiteral("Less"));
            if (section == 2) {
                EXPECT_TRUE(page.countryField()->isVisibleTo(&page)) << "the country goes with the place section";
            }
        }
        EditHoroscopePage next(nullptr, {}, {});
        ASSERT_TRUE(test::showActive(next));
        EXPECT_FALSE(body(next, section)->isVisibleTo(&next));
        EXPECT_EQ(next.toggle(section)->text(), QStringLiteral("More"));
        if (section == 2) {
            EXPECT_FALSE(next.countryField()->isVisibleTo(&next));
        }
    }
}

// Budapest put its clocks from 03:00 back to 02:00 on 25 October 2026: 02:30:13 came twice. A
// stored chart of the second shows that reading in its editor, keeps it through OK and an edit,
// and the editor chooses the first in its place.
TEST_F(ChartEditor, TheEditorShowsKeepsAndChoosesTheReadingOfARepeatedHour)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Visszaállítás");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    // The fold marks the second of the two equal readings. Without it the same date and time would
    // mean the first.
    auto saved = std::make_shared<RadixHoroscope>(ChartDateTime(2026, 10, 25, 2, 30, 13).withFold(true), o);
    saved->result = Calc::radixFromHoroscope(saved->chartFields());
    RadixHoroscope::save(saved);
    // The test works on the chart as read back from the database, so the choice of reading has to
    // be stored with it.
    const RadixHoroscopePtr chart = RadixHoroscope::open(*saved->id);
    HoroscopeManager::open(chart);
    test::settle();
    // The second reading is in standard time: 02:30:13 less one hour is 01:30:13 UT. The first, in
    // summer time, is two hours ahead and so 00:30:13 UT.
    ASSERT_EQ(chart->result->gmt.time, ChartDateTime(2026, 10, 25, 1, 30, 13));
    // Reads the row afresh and computes its instant anew, so it tells what was saved and not what
    // the chart in memory holds.
    const auto instantStored = [&] {
        return Calc::radixFromHoroscope(RadixHoroscope::open(*chart->id)->chartFields(), false, false).gmt.time;
    };

    QWidget host;
    host.resize(1200, 900);
    ASSERT_TRUE(test::showActive(host));
    EditHoroscopeDialog* dialog = openEditor(&host, chart);
    ASSERT_NE(dialog, nullptr);
    EditHoroscopePage& page = *dialog->page();
    // Folded, the time settings hide the choice: the date's note tells it.
    EXPECT_EQ(page.dateNote()->text(), QStringLiteral("This time came twice here (the clocks were put back); the "
                                                      "chart is cast for the second, 01:30:13 UT."));
    expand(page, 1);
    EXPECT_FALSE(page.dateNote()->isVisible()) << "said once";
    EXPECT_EQ(shiftOf(page.state()), (QStringList{"+", "1", "0", "0"}));
    EXPECT_EQ(page.dstLabel()->text(), QStringLiteral("No daylight saving time applies"));
    const auto readingBox = [](EditHoroscopePage& p) { return p.findChild<QComboBox*>(QStringLiteral("readingBox")); };
    ASSERT_NE(readingBox(page), nullptr);
    ASSERT_TRUE(readingBox(page)->isVisible());
    EXPECT_EQ(readingBox(page)->currentText(), QStringLiteral("The second, 01:30:13 UT"));
    EXPECT_EQ(readingBox(page)->itemText(0), QStringLiteral("The first, 00:30:13 UT"));

    // OK on the form as it came changes nothing.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(chart->isModified);
    EXPECT_EQ(chart->result->gmt.time, ChartDateTime(2026, 10, 25, 1, 30, 13));

    // An edit of the second keeps the second reading.
    dialog = openEditor(&host, chart);
    ASSERT_NE(dialog, nullptr);
    typeOver(dialog->page()->field(S::Second), QStringLiteral("14"));
    // Return in a field does what OK does: the dialog closes and the chart has the edit.
    QTest::keyClick(dialog->page()->field(S::Second), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(test::openDialog(&host), nullptr);
    EXPECT_TRUE(chart->isModified);
    // One second later than before and still the second reading. Falling back to the first would
    // give 00:30:14.
    EXPECT_EQ(chart->result->gmt.time, ChartDateTime(2026, 10, 25, 1, 30, 14));
    EXPECT_FALSE(chart->result->gmt.isDST);
    RadixHoroscope::save(chart);
    EXPECT_EQ(instantStored(), ChartDateTime(2026, 10, 25, 1, 30, 14));

    // The first reading, chosen with the keyboard: an hour earlier, in summer time.
    dialog = openEditor(&host, chart);
    ASSERT_NE(dialog, nullptr);
    expand(*dialog->page(), 1);
    // The entries name the instants of the time now typed, hence 14 seconds and not the 13 of the
    // start.
    choose(readingBox(*dialog->page()), QStringLiteral("The first, 00:30:14 UT"));
    EXPECT_EQ(shiftOf(dialog->page()->state()), (QStringList{"+", "2", "0", "0"}));
    EXPECT_EQ(dialog->page()->dstLabel()->text(), QStringLiteral("Daylight saving time applies"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(chart->result->gmt.time, ChartDateTime(2026, 10, 25, 0, 30, 14));
    EXPECT_TRUE(chart->result->gmt.isDST);
    RadixHoroscope::save(chart);
    EXPECT_EQ(instantStored(), ChartDateTime(2026, 10, 25, 0, 30, 14));
    HoroscopeManager::close(chart, true);
    test::settle();
}

// Budapest put its clocks from 02:00 to 03:00 on 25 March 1990: 02:30 never was. Samoa went from
// -10 to +14 over 30 December 2011: that whole day never was. The editor says so and names the
// reading the chart is cast for, its date too when the day moves; the header shows that reading,
// and the details the offset and the saving in force at the instant.
TEST_F(ChartEditor, AClockTimeTheZoneSkippedIsSaidWithTheReadingItIsCastFor)
{
    Place apia;
    apia.lng = -171.76;
    apia.lat = -13.83;
    apia.name = QStringLiteral("Apia");
    apia.country = QStringLiteral("Samoa");
    apia.timeZoneName = QStringLiteral("Pacific/Apia");
    // For Budapest the typed 02:30 is read with the hour in force before the gap: 01:30 UT, which
    // is 03:30 on the clocks put forward. In Apia noon at -10 is 22:00 UT on the same day, and at
    // +14 that is noon on 31 December.
    struct Case {
        const char* language;
        Place place;
        ChartDateTime typed;
        const char* skipped;
        QStringList shift;
        const char* header;
        const char* gmt;
        const char* details;
    } cases[] = {
        {"en", budapest(), ChartDateTime(1990, 3, 25, 2, 30),
         "This time did not exist here (the clocks were put forward); the chart is cast for 03:30:00 local "
         "time, 01:30:00 UT.",
         {"+", "2", "0", "0"}, "1990. 03. 25. 03:30:00", "1990. 03. 25. 01:30:00", "+2:00:00"},
        {"hu", budapest(), ChartDateTime(1990, 3, 25, 2, 30),
         "Ez az időpont itt nem létezett (az órákat előreállították); a képlet időpontja 03:30:00 helyi idő, "
         "01:30:00 világidő.",
         {"+", "2", "0", "0"}, "1990. 03. 25. 03:30:00", "1990. 03. 25. 01:30:00", "+2:00:00"},
        // A date is held on one line (no-break spaces) wherever the note wraps.
        {"en", apia, ChartDateTime(2011, 12, 30, 12, 0),
         "This time did not exist here (the clocks were put forward); the chart is cast for 2011.\u00a012.\u00a031. "
         "12:00:00 local time, 2011.\u00a012.\u00a030. 22:00:00 UT.",
         {"+", "14", "0", "0"}, "2011. 12. 31. 12:00:00", "2011. 12. 30. 22:00:00", "+14:00:00"},
        {"hu", apia, ChartDateTime(2011, 12, 30, 12, 0),
         "Ez az időpont itt nem létezett (az órákat előreállították); a képlet időpontja 2011.\u00a012.\u00a031. "
         "12:00:00 helyi idő, 2011.\u00a012.\u00a030. 22:00:00 világidő.",
         {"+", "14", "0", "0"}, "2011. 12. 31. 12:00:00", "2011. 12. 30. 22:00:00", "+14:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed.toIsoString().toStdString());
        // Set before the page is made, so its notes are built in the language of the case.
        test::useLanguage(c.language);
        EditHoroscopePage page(nullptr, {}, {});
        ASSERT_TRUE(test::showActive(page));
        page.choosePlace(c.place);
        typeOver(page.field(S::Year), QString::number(c.typed.year()));
        typeOver(page.field(S::Month), QString::number(c.typed.month()));
        typeOver(page.field(S::Day), QString::number(c.typed.day()));
        typeOver(page.field(S::Hour), QString::number(c.typed.hour()));
        typeOver(page.field(S::Minute), QString::number(c.typed.minute()));
        typeOver(page.field(S::Second), QStringLiteral("0"));
        // Folded, the time settings hide the time line: the date's note tells it.
        EXPECT_TRUE(page.dateNote()->isVisible());
        EXPECT_EQ(page.dateNote()->text(), QString::fromUtf8(c.skipped));
        expand(page, 1);
        EXPECT_TRUE(page.dstLabel()->isVisible());
        EXPECT_EQ(page.dstLabel()->text(), QString::fromUtf8(c.skipped));
        EXPECT_FALSE(page.dateNote()->isVisible()) << "said once";
        // The offset in force at the instant, past the gap.
        EXPECT_EQ(shiftOf(page.state()), c.shift);

        // The chart cast for it: its header, and the details' GMT, shift and saving.
        RadixHoroscope::Options o;
        // The chart is made from the typed time, gap and all, not from the moment the note names.
        // Header and details have to arrive at that moment by themselves.
        o.location = GeoLocation(c.place.nameText(), GeoPosition(*c.place.lng, *c.place.lat), c.place.countryText(),
                                 *c.place.timeZoneName);
        auto chart = std::make_shared<RadixHoroscope>(c.typed, o);
        HoroscopeManager::open(chart);
        test::settle();
        EXPECT_EQ(HoroscopeName::linesOf(chart).second, QString::fromLatin1(c.header));
        // The wheel's controller is one shared object. It is brought into a known state here and
        // emptied again after the checks, so no case sees the result of another.
        AstrogramController& wheel = AstrogramController::instance();
        wheel.setType(AstrogramType::radix);
        wheel.setSynastryPaintMode(SynastryPaintMode::innerOuter);
        wheel.setOuterResult(std::nullopt);
        wheel.setResult(chart->result);
        // The table is not given a chart: it shows the result that was just set in the controller.
        HoroscopeDetailsTable details;
        details.resize(900, 1200);
        EXPECT_EQ(details.timeGrid()->text(1, 1), QString::fromLatin1(c.gmt));
        EXPECT_EQ(details.timeGrid()->text(2, 1), QString::fromLatin1(c.details));
        // Both gaps end in a time with daylight saving, so the answer is yes in each case, in the
        // language of the case. The comparison goes through std::string, since two plain character
        // pointers would be compared by address.
        EXPECT_EQ(details.timeGrid()->text(3, 1), c.language == std::string("hu") ? QStringLiteral("Igen")
                                                                                   : QStringLiteral("Yes"));
        wheel.setResult(std::nullopt);
        HoroscopeManager::close(chart, true);
        test::settle();
    }
    test::useLanguage("en");

    // Past the gap the time line is the zone's own again.
    EditHoroscopePage page(nullptr, {}, {});
    ASSERT_TRUE(test::showActive(page));
    page.choosePlace(budapest());
    expand(page, 1);
    typeDate(page, 1990, 3, 25);
    // Three o'clock is the first hour after the gap. Changing the hour alone, on the same day, has
    // to bring the ordinary line back.
    typeOver(page.field(S::Hour), QStringLiteral("3"));
    EXPECT_EQ(page.dstLabel()->text(), QStringLiteral("Daylight saving time applies"));
    EXPECT_EQ(shiftOf(page.state()), (QStringList{"+", "2", "0", "0"}));
}

// A life event's date is typed in its chart's calendar: a Julian chart takes 29 February of
// B.C. 41 and of 1500 unmarked and keeps them as typed; the chart turned Gregorian marks the day
// that calendar lacks and OK refuses it, turned back it is a date again.
TEST_F(ChartEditor, ALifeEventsDateIsTypedInTheChartsCalendar)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Caesar");
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    o.location = GeoLocation(QStringLiteral("Roma"), GeoPosition(12.48, 41.89), QStringLiteral("IT"),
                             QStringLiteral("Europe/Rome"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), o);
    RadixHoroscopePtr saved;
    EditHoroscopeDialog dialog(chart, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    dialog.resize(1200, 900);
    ASSERT_TRUE(test::showActive(dialog));
    EditHoroscopePage* page = dialog.page();
    QTabBar* tabs = page->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    test::settle();
    LifeEventsPage* events = page->lifeEventsPage();
    ASSERT_NE(events, nullptr);
    DateTimeEdit* date = events->dateEdit();
    QLineEdit* day = date->field(DateTimeEdit::Day);

    // Enters one event for 29 February through the fields and ticks a house, and expects neither a
    // mark on the day nor a range note. It is used while the chart is Julian.
    const auto typeEvent = [&](const char* era, const char* year, int house) {
        choose(date->eraBox(), QString::fromLatin1(era));
        typeOver(date->field(DateTimeEdit::Year), QString::fromLatin1(year));
        typeOver(date->field(DateTimeEdit::Month), QStringLiteral("2"));
        typeOver(day, QStringLiteral("29"));
        QTest::mouseClick(events->houseBox(house), Qt::LeftButton, {}, QPoint(8, events->houseBox(house)->height() / 2));
        EXPECT_FALSE(day->property("problem").toBool()) << year;
        EXPECT_TRUE(date->rangeNote()->isHidden()) << date->rangeNote()->text().toStdString();
    };
    // With no year 0, B.C. 41 counts as -40 for the leap rule and so has its 29 February. The year
    // 1500 has it in the Julian calendar but not in the Gregorian, as a century not divisible by
    // 400.
    typeEvent("B.C.", "41", 1);
    QTest::mouseClick(events->newButton(), Qt::LeftButton);
    typeEvent("A.D.", "1500", 2);

    // Goes over to the first tab for the calendar and back to the events, as a user would, so the
    // event page has to take up the change while it is out of sight.
    const auto chooseCalendar = [&](const char* calendar) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        expand(*page, 1);
        choose(page->calendarBox(), QString::fromLatin1(calendar));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        test::settle();
    };
    chooseCalendar("Gregorian");
    EXPECT_EQ(day->text(), QStringLiteral("29")) << "kept as typed";
    // The open event is the one of 1500. Its text is left alone and only judged anew by the other
    // calendar.
    EXPECT_TRUE(day->property("problem").toBool());
    EXPECT_EQ(date->rangeNote()->text(), QStringLiteral("Day: must be 1 to 28"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    // The callback was not reached, so the chart has been neither changed nor handed over.
    EXPECT_EQ(saved, nullptr) << "OK holds";
    EXPECT_TRUE(events->conflictLabel()->text().contains(QStringLiteral("Day: must be 1 to 28")))
        << events->conflictLabel()->text().toStdString();

    chooseCalendar("Julian");
    EXPECT_FALSE(day->property("problem").toBool());
    EXPECT_TRUE(events->conflictLabel()->isHidden());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(saved, chart);
    QList<ChartDateTime> stored;
    for (const LifeEventPtr& e : chart->lifeEvents)
        stored << e->dateTime;
    // Both events carry the Julian calendar of their chart, and the years B.C. and A.D. come out
    // as -41 and 1500 in the order they were entered.
    EXPECT_EQ(stored, (QList<ChartDateTime>{ChartDateTime(-41, 2, 29, 12, 0, 0, 0, CalendarType::Julian),
                                            ChartDateTime(1500, 2, 29, 12, 0, 0, 0, CalendarType::Julian)}));
}

// A calendar refused at OK and turned back leaves the stored chart as it was: OK marks nothing
// unsaved, while a change that stays (the name) still does.
TEST_F(ChartEditor, ACalendarRefusedAndTurnedBackLeavesTheChartSaved)
{
    test::freshChartDatabase();
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Julian");
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    o.location = budapest;
    LifeEvent::Options wedding;
    wedding.name = QStringLiteral("Wedding");
    o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(1500, 2, 29, 12, 0, 0, 0, CalendarType::Julian), budapest,
                                                wedding);
    auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1490, 5, 1, 12, 0, 0, 0, CalendarType::Julian), o);
    RadixHoroscope::save(stored);

    // Both rounds start from the same stored row. With the calendar alone the chart must come out
    // unmodified; with the name changed as well, the mark must be set, which shows that it was not
    // merely switched off.
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed too" : "calendar alone");
        // Computed, as the editor is given an open chart.
        const RadixHoroscopePtr chart = HoroscopeManager::calculate(*RadixHoroscope::open(*stored->id));
        ASSERT_FALSE(chart->isModified);
        RadixHoroscopePtr saved;
        EditHoroscopeDialog dialog(chart, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
        dialog.resize(1200, 900);
        ASSERT_TRUE(test::showActive(dialog));
        EditHoroscopePage* page = dialog.page();
        expand(*page, 1);
        choose(page->calendarBox(), QStringLiteral("Gregorian"));
        // The year 1500 has no 29 February in the Gregorian calendar, so the wedding event makes
        // OK refuse.
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(saved, nullptr) << "OK holds";
        QTabBar* tabs = page->tabs()->tabBar();
        // The refusal may have brought the life-events tab to the front, and the calendar list is
        // on the first one.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        choose(page->calendarBox(), QStringLiteral("Julian"));
        if (renamed)
            typeOver(page->nameField(), QStringLiteral("Julian II"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(saved, chart);
        EXPECT_EQ(chart->calendarType, CalendarType::Julian);
        // OK went through both times; only a difference from the stored chart counts as unsaved
        // work, not the detour through the other calendar.
        EXPECT_EQ(chart->isModified, renamed);
    }
}

// Events the editor never opened keep their fields and follow the chart's calendar, as a load
// reads them; a calendar that lacks an event's day is refused at OK, naming the event and its
// date, and nothing of the chart moves until the day or the calendar is mended.
TEST_F(ChartEditor, UnopenedLifeEventsFollowTheChartsCalendarOrOkIsRefused)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Julian");
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    o.location = budapest;
    // The second of March exists in both calendars and the 29th of February 1500 in the Julian one
    // alone, so exactly one of the two events stands in the way of the change.
    const ChartDateTime plain(1500, 3, 2, 12, 0, 0, 0, CalendarType::Julian);
    const ChartDateTime leap(1500, 2, 29, 12, 0, 0, 0, CalendarType::Julian);
    LifeEvent::Options wedding;
    wedding.name = QStringLiteral("Wedding");
    o.lifeEvents << std::make_shared<LifeEvent>(plain, budapest)
                 << std::make_shared<LifeEvent>(leap, budapest, wedding);
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1490, 5, 1, 12, 0, 0, 0, CalendarType::Julian), o);
    RadixHoroscopePtr saved;
    EditHoroscopeDialog dialog(chart, [&](const RadixHoroscopePtr& c, bool) { saved = c; });
    dialog.resize(1200, 900);
    ASSERT_TRUE(test::showActive(dialog));
    EditHoroscopePage* page = dialog.page();
    expand(*page, 1);
    // The life-events tab has not been opened up to here, so the events have to be checked from
    // the chart's own list.
    choose(page->calendarBox(), QStringLiteral("Gregorian"));
    const QString refusal =
        QStringLiteral("The date of the life event \"Wedding\" (1500. 02. 29.) cannot be saved so: Day: must be 1 to 28");
    EXPECT_EQ(dialog.typedWorkProblem(), refusal) << "the quit question says it before OK is pressed";
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(saved, nullptr) << "OK holds";
    EXPECT_EQ(chart->calendarType, CalendarType::Julian);
    ASSERT_EQ(chart->lifeEvents.size(), 2);
    EXPECT_EQ(chart->lifeEvents[1]->dateTime, leap) << "nothing of the chart moves";
    LifeEventsPage* events = page->lifeEventsPage();
    // The refusal itself has brought up the page for the events, on the event concerned and with
    // the focus in its day.
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(page->tabs()->currentIndex(), 1) << "the tab that tells it is shown";
    EXPECT_TRUE(events->conflictLabel()->isVisible());
    EXPECT_EQ(events->conflictLabel()->text(), refusal);
    EXPECT_EQ(events->nameField()->text(), QStringLiteral("Wedding"));
    EXPECT_EQ(events->dateEdit()->field(DateTimeEdit::Day)->text(), QStringLiteral("29")) << "kept as it stood";
    EXPECT_EQ(QApplication::focusWidget(), events->dateEdit()->field(DateTimeEdit::Day));

    // The day mended to the first of March: the chart turns Gregorian with both events.
    typeOver(events->dateEdit()->field(DateTimeEdit::Month), QStringLiteral("3"));
    typeOver(events->dateEdit()->field(DateTimeEdit::Day), QStringLiteral("1"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(saved, chart);
    EXPECT_EQ(chart->calendarType, CalendarType::Gregorian);
    QList<ChartDateTime> stored;
    for (const LifeEventPtr& e : chart->lifeEvents)
        stored << e->dateTime;
    // The day numbers are kept and only the calendar changes. The first event stays 2 March; it is
    // not converted to 12 March, the Gregorian date of the same Julian day.
    EXPECT_EQ(stored, (QList<ChartDateTime>{ChartDateTime(1500, 3, 2, 12, 0, 0, 0, CalendarType::Gregorian),
                                            ChartDateTime(1500, 3, 1, 12, 0, 0, 0, CalendarType::Gregorian)}));
}
