/*
 * Drives the text inputs as a user would, by keys and clicks, and reads back their text,
 * selection, focus and signals. The first tests cover how a field selects its text when it gains
 * the focus and when it submits. Then a wrapper is checked to keep the focus away from the
 * controls inside it. The rest retypes parts of a date and time edit and compares the last date it
 * reported, where an empty optional stands for no valid date. The widgets have to be in a shown,
 * active window before a test relies on the focus.
 */
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/input/no_focus.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui_test_support.h"
#include "support/qt_print.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Two fields in a window: the focus starts in the first, Tab moves it to the second.
struct TwoFields {
    QWidget window;
    TextFormFieldSelectAll* first = new TextFormFieldSelectAll(QStringLiteral("x"));
    TextFormFieldSelectAll* second = new TextFormFieldSelectAll(QStringLiteral("1984"));
    TwoFields()
    {
        // The layout makes the window the parent of both fields, so they are deleted with it and
        // need no delete of their own.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        test::showActive(window);
        first->setFocus();
    }
};

} // namespace

TEST(TextFormFieldSelectAll, TakingTheFocusSelectsTheWholeTextSoTypingReplacesIt)
{
    TwoFields f;
    QTest::keyClick(f.first, Qt::Key_Tab);
    ASSERT_TRUE(f.second->hasFocus());
    EXPECT_EQ(f.second->selectedText(), QStringLiteral("1984"));
    QTest::keyClicks(f.second, QStringLiteral("1985"));
    EXPECT_EQ(f.second->text(), QStringLiteral("1985"));

    // A click selects the whole text too; a range the user picked before stays.
    QTest::keyClick(f.second, Qt::Key_Tab);
    // Tab from the last field wraps round to the first. The check matters because a click on a
    // field that still had the focus would not show what gaining it does.
    ASSERT_FALSE(f.second->hasFocus());
    QTest::mouseClick(f.second, Qt::LeftButton, {}, QPoint(5, f.second->height() / 2));
    EXPECT_EQ(f.second->selectedText(), QStringLiteral("1985"));
    f.first->setFocus();
    // Start 1 and length 2 in 1985 pick 98, set while the field lacks the focus; the Tab below
    // must not widen it to the whole text.
    f.second->setSelection(1, 2);
    QTest::keyClick(f.first, Qt::Key_Tab);
    EXPECT_EQ(f.second->selectedText(), QStringLiteral("98"));

    // An empty field selects nothing.
    f.second->clear();
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Tab);
    EXPECT_FALSE(f.second->hasSelectedText());
    EXPECT_EQ(f.second->cursorPosition(), 0);
}

TEST(TextFormFieldSelectAll, SubmitsOnLeavingOnlyWhenAsked)
{
    TwoFields f;
    // The spy's count keeps growing through the test: 0 after the first Tab, 1 after Return, 2
    // after the second Tab, 3 after the click.
    QSignalSpy submitted(f.first, &TextFormFieldSelectAll::fieldSubmitted);
    QTest::keyClick(f.first, Qt::Key_Tab);
    EXPECT_EQ(submitted.count(), 0) << "without submitOnBlur only Enter submits";
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);

    f.first->setSubmitOnBlur(true);
    QTest::keyClick(f.first, Qt::Key_Tab);
    ASSERT_EQ(submitted.count(), 2);
    EXPECT_EQ(submitted.last().at(0).toString(), QStringLiteral("x"));
    f.first->setFocus();
    QTest::mouseClick(f.second, Qt::LeftButton);
    EXPECT_EQ(submitted.count(), 3) << "a click elsewhere leaves the field too";
}

TEST(NoFocus, KeyboardFocusSkipsTheWrappedControlsAndClicksLeaveTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new TextFormFieldSelectAll;
    auto* row = new QWidget;
    auto* button = new QPushButton(QStringLiteral("More"), row);
    auto* b = new TextFormFieldSelectAll;
    layout->addWidget(a);
    layout->addWidget(new NoFocus(row));
    layout->addWidget(b);
    auto* later = new QPushButton(QStringLiteral("later"), row); // added after wrapping
    test::showActive(window);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_TRUE(b->hasFocus());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(later->focusPolicy(), Qt::NoFocus);
}

namespace {

struct DateTimeEditFixture : ::testing::Test {
    DateTimeEdit edit;
    // Declared after the edit because it connects to it when constructed. gtest builds a new
    // fixture for each test, so the count starts at 0.
    QSignalSpy reports{&edit, &DateTimeEdit::changed};

    void SetUp() override { test::showActive(edit); }

    std::optional<ChartDateTime> last() const
    {
        // Needs at least one report, as last() on an empty list is invalid. An empty result means
        // a report without a valid date, not a missing report.
        return reports.last().at(0).value<std::optional<ChartDateTime>>();
    }
    // Selecting everything lets one Backspace empty the field, which gives one report, and each
    // accepted character then gives another. An empty text stops after the Backspace.
    void retype(DateTimeEdit::Part part, const QString& text)
    {
        TextFormFieldSelectAll* f = edit.field(part);
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(f, text);
    }
};

} // namespace

TEST_F(DateTimeEditFixture, ABcDateShowsItsEraAndMagnitudeAndReportsTheSignedYear)
{
    test::useLanguage("hu");
    DateTimeEdit hungarian;
    hungarian.setFields({-44, 3, 15, 12, 0, 0});
    EXPECT_EQ(hungarian.eraBox()->currentText(), QStringLiteral("i.e."));
    test::useLanguage("en");

    // The year is counted historically, with no shift: -44 is 44 B.C. The field holds the
    // magnitude and the era box the sign.
    edit.setFields({-44, 3, 15, 12, 0, 0});
    EXPECT_EQ(edit.eraBox()->currentText(), QStringLiteral("B.C."));
    EXPECT_EQ(edit.field(DateTimeEdit::Year)->text(), QStringLiteral("44"));
    EXPECT_EQ(reports.count(), 0) << "filling reports nothing";

    retype(DateTimeEdit::Hour, QStringLiteral("13"));
    ASSERT_EQ(reports.count(), 3); // emptied, then each digit
    EXPECT_EQ(last(), ChartDateTime(-44, 3, 15, 13, 0, 0));

    edit.eraBox()->setFocus();
    QTest::keyClick(edit.eraBox(), Qt::Key_Down); // to A.D.
    EXPECT_EQ(last(), ChartDateTime(44, 3, 15, 13, 0, 0));
}

TEST_F(DateTimeEditFixture, AnEmptyFieldOrAPartPastItsRangeReportsNoneAndNothingRollsOver)
{
    edit.setFields({2023, 12, 5, 10, 30, 0});
    retype(DateTimeEdit::Minute, QString());
    EXPECT_EQ(last(), std::nullopt);
    QTest::keyClicks(edit.field(DateTimeEdit::Minute), QStringLiteral("4x5"));
    EXPECT_EQ(edit.field(DateTimeEdit::Minute)->text(), QStringLiteral("45")) << "digits only";
    EXPECT_EQ(last(), ChartDateTime(2023, 12, 5, 10, 45, 0));

    retype(DateTimeEdit::Month, QStringLiteral("13"));
    EXPECT_EQ(last(), std::nullopt) << "month 13 is not January of the next year";
    EXPECT_EQ(edit.field(DateTimeEdit::Month)->text(), QStringLiteral("13"));
    EXPECT_TRUE(edit.field(DateTimeEdit::Month)->property("problem").toBool());
    EXPECT_EQ(edit.rangeNote()->text(), QStringLiteral("Month: must be 1 to 12"));
    retype(DateTimeEdit::Month, QStringLiteral("12"));
    EXPECT_EQ(last(), ChartDateTime(2023, 12, 5, 10, 45, 0));
    EXPECT_FALSE(edit.field(DateTimeEdit::Month)->property("problem").toBool());
    EXPECT_TRUE(edit.rangeNote()->isHidden());
    // Twenty nines exceed the largest signed 64-bit number, about 9.22e18.
    retype(DateTimeEdit::Year, QStringLiteral("99999999999999999999"));
    EXPECT_EQ(last(), std::nullopt) << "a year the arithmetic cannot hold reports none";

    // The last day of February in the calendar the fields are read in, with historical years
    // (1 B.C. is a leap year of both calendars; 1900 of the Julian one only).
    struct Case {
        qint64 year;
        CalendarType calendar;
        qint64 day;
        bool taken;
    };
    // 2 B.C. is -1 when years are counted with a year 0, so it is no leap year; 2024 is one, yet
    // its February ends at 29.
    for (const Case c : {Case{1900, CalendarType::Gregorian, 29, false}, Case{1900, CalendarType::Julian, 29, true},
                         Case{-1, CalendarType::Gregorian, 29, true}, Case{-2, CalendarType::Julian, 29, false},
                         Case{2024, CalendarType::Gregorian, 30, false}}) {
        SCOPED_TRACE(c.year);
        edit.setCalendar(c.calendar);
        // Refilling everything clears the oversized year and the previous case's day. Typing 29
        // passes through day 2, a valid date, so the check reads the last report.
        edit.setFields({c.year, 2, 1, 12, 0, 0});
        retype(DateTimeEdit::Day, QString::number(c.day));
        EXPECT_EQ(last().has_value(), c.taken);
        if (c.taken)
            EXPECT_EQ(last(), ChartDateTime(int(c.year), 2, int(c.day), 12, 0, 0, 0, c.calendar));
        EXPECT_EQ(edit.rangeNote()->isHidden(), c.taken);
    }
}

TEST_F(DateTimeEditFixture, DisabledFieldsKeepTheEraUsable)
{
    edit.setFields({2000, 1, 1, 0, 0, 0});
    edit.setFieldsEnabled(false);
    EXPECT_FALSE(edit.field(DateTimeEdit::Day)->isEnabled());
    EXPECT_TRUE(edit.eraBox()->isEnabled());
}
