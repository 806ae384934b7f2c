/*
 * Drives an autocomplete field, a chip input and a color button with real key and mouse events and
 * checks what they show and emit. Host gives the field a scripted suggestion source that stores
 * every request with its reply function, so a test can have it answered at once or reply later, in
 * an order of its choice. Chips does the same job for a chip input whose suggestions come from two
 * fixed tags. Both activate their window, let it settle and only then set the focus, because
 * typing and the checks on losing the focus depend on it. The color button needs no fixture and is
 * followed through the dialogs it opens.
 */
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/controls/colorpicker_button.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "support/qt_print.h"
#include "ui_support.h"
#include "ui_test_support.h"

#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// A window with the field under test and a second field to move the focus to. The suggestions
// keep every request; answer() replies to one of them.
struct Host {
    // Keeps the reply function beside the text that caused the request, so requests can be
    // answered late or out of order. Index 0 is the oldest one.
    struct Request {
        QString text;
        OptionsReply reply;
    };
    // The window owns field and other once the layout has taken them in, so both are plain
    // pointers that nothing here deletes, and both dangle as soon as the window is gone.
    std::unique_ptr<QWidget> window = test::hostWindow(600, 400);
    QList<Request> requests;
    AutocompleteField* field;
    QLineEdit* other = new QLineEdit;

    // With immediate set, a request is answered inside the call itself: with always if it has
    // entries, else with two options made from the text, so "Pe" gives "Pe1" and "Pe2". With
    // immediate false the test calls the stored reply. An empty always cannot stand for an empty
    // answer; for that, reply by hand.
    explicit Host(bool immediate = true, Options always = {})
    {
        test::quietUi();
        // The callback captures this and appends to requests, so a Host has to stay where it was
        // constructed; a moved one would leave the field writing to the old object.
        field = new AutocompleteField([this, immediate, always](const QString& text, OptionsReply reply) {
            requests.append({text, reply});
            if (immediate)
                reply(always.isEmpty() ? Options{Json{{"name", toStd(text + "1")}}, Json{{"name", toStd(text + "2")}}} : always);
        });
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addStretch();
        window->activateWindow();
        // Activation comes before setFocus: in an inactive window the focus widget gets no
        // keyboard focus until the window becomes active, and hasFocus() would stay false.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        test::settle(); // children added to a shown window appear on the next pass
        field->lineEdit()->setFocus();
    }
    // Empty while the options are closed, even if the field still holds some, so one comparison
    // checks both visibility and names.
    QStringList shown() const
    {
        QStringList names;
        if (field->optionsVisible())
            for (const Json& o : field->options())
                names << optionName(o);
        return names;
    }
};

} // namespace

TEST(AutocompleteField, HostTextOpensNothingTypingAsksAndAChoiceClosesTheList)
{
    Host h;
    QSignalSpy selected(h.field, &AutocompleteField::selected);
    h.field->setText(QStringLiteral("Buda"));
    EXPECT_TRUE(h.requests.isEmpty()) << "nothing is asked before the first character typed";
    EXPECT_FALSE(h.field->optionsVisible());

    // With everything selected the first key replaces "Buda", so the two requests are for "P" and
    // "Pe", not for longer texts.
    h.field->lineEdit()->selectAll();
    QTest::keyClicks(h.field->lineEdit(), QStringLiteral("Pe"));
    ASSERT_EQ(h.requests.size(), 2) << "every typed character asks once";
    EXPECT_EQ(h.shown(), (QStringList{"Pe1", "Pe2"}));
    EXPECT_EQ(h.field->optionsList()->height(), 2 * AutocompleteField::kRowHeight);

    // Row 0 is highlighted as soon as the answer is in, so a single Down reaches row 1, and Return
    // then takes "Pe2".
    QTest::keyClick(h.field->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(h.field->highlighted(), 1);
    QTest::keyClick(h.field->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(optionName(selected[0][0].value<Json>()), QStringLiteral("Pe2"));
    EXPECT_EQ(h.field->text(), QStringLiteral("Pe2"));
    EXPECT_EQ(h.field->lineEdit()->cursorPosition(), 3);
    EXPECT_FALSE(h.field->optionsVisible());
    EXPECT_FALSE(h.field->isTyped());
    EXPECT_EQ(h.requests.size(), 2) << "the chosen text asks nothing";
    EXPECT_TRUE(h.field->lineEdit()->hasFocus());

    QTest::keyClick(h.field->lineEdit(), Qt::Key_X);
    EXPECT_TRUE(h.field->optionsVisible()) << "the next character opens the list again";
    // Losing the focus ends the edit as well as closing the list, which is why isTyped() is false
    // although a character was just typed and nothing was chosen.
    h.other->setFocus();
    EXPECT_FALSE(h.field->optionsVisible());
    EXPECT_FALSE(h.field->isTyped());
}

TEST(AutocompleteField, EnterWithoutAListEndsTheEditAndAClickChoosesARow)
{
    Host h;
    QTest::keyClicks(h.field->lineEdit(), QStringLiteral("a"));
    QListWidget* list = h.field->optionsList();
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list. It must also close the list: the Return below gives up the focus only when there
    // is no row left for it to choose.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(h.field->text(), QStringLiteral("a1"));
    QTest::keyClick(h.field->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(h.field->lineEdit()->hasFocus());
}

TEST(AutocompleteField, ALateAnswerForAnEarlierTextIsDropped)
{
    // Nothing is answered while typing, so the requests for "a" and "ab" are both open and can be
    // answered in reverse. The reply for "a" comes last, yet must not replace the option for the
    // text now in the field.
    Host h(false);
    QTest::keyClicks(h.field->lineEdit(), QStringLiteral("ab"));
    ASSERT_EQ(h.requests.size(), 2);
    h.requests[1].reply({Json{{"name", "abc"}}});
    h.requests[0].reply({Json{{"name", "stale"}}});
    EXPECT_EQ(h.shown(), QStringList{"abc"});
}

TEST(AutocompleteField, NoResultAndOptionsThatCannotBeChosen)
{
    // A row the predicate refuses still opens the list but is not highlighted: highlighted() is
    // -1, so Return has nothing to take. Calling choose(0) directly is refused too.
    Host empty(true, Options{Json{{"name", ""}, {"blank", true}}});
    empty.field->setSelectable([](const Json& o) { return !o.contains("blank"); });
    QSignalSpy selected(empty.field, &AutocompleteField::selected);
    QTest::keyClicks(empty.field->lineEdit(), QStringLiteral("q"));
    ASSERT_TRUE(empty.field->optionsVisible());
    EXPECT_EQ(empty.field->highlighted(), -1);
    QTest::keyClick(empty.field->lineEdit(), Qt::Key_Return);
    empty.field->choose(0);
    EXPECT_EQ(selected.count(), 0) << "the blank row cannot be chosen";

    // An empty answer differs from no answer: it opens the panel with a message, so
    // optionsVisible() is true without a single option.
    Host none(false);
    QTest::keyClicks(none.field->lineEdit(), QStringLiteral("z"));
    none.requests[0].reply({});
    ASSERT_TRUE(none.field->optionsVisible());
    auto* label = none.field->optionsPanel()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("No result."));
    EXPECT_TRUE(label->isVisible());
}

// Row widgets are made as their rows come into view; a row scrolled to is never blank.
TEST(AutocompleteField, ARowScrolledIntoViewShowsItsOption)
{
    Options fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(Json{{"name", toStd(QStringLiteral("Row %1").arg(i))}});
    // The options are passed as always, so the one letter typed brings all fifty, whatever their
    // names.
    Host h(true, fifty);
    QTest::keyClicks(h.field->lineEdit(), QStringLiteral("r"));
    ASSERT_TRUE(h.field->optionsVisible());
    QListWidget* list = h.field->optionsList();
    ASSERT_EQ(list->count(), 50);
    // Empty for a row that has no widget, so a comparison fails for a blank row as well as for one
    // showing another option's text.
    const auto shownText = [list](int row) {
        QWidget* w = list->itemWidget(list->item(row));
        const auto* label = w ? qobject_cast<QLabel*>(w) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(shownText(0), QStringLiteral("Row 0"));
    // The highlight starts on row 0, so 49 presses end on the last of 50 rows.
    for (int i = 0; i < 49; ++i)
        QTest::keyClick(h.field->lineEdit(), Qt::Key_Down);
    ASSERT_EQ(h.field->highlighted(), 49);
    ASSERT_TRUE(test::waitFor([&] { return list->visualItemRect(list->item(49)).intersects(list->viewport()->rect()); }));
    EXPECT_EQ(shownText(49), QStringLiteral("Row 49"));
    // Moves by the scroll bar, so the middle rows come into view without ever being highlighted.
    // Which row lands in the centre depends on sizes, so it is asked for; a result above 0 also
    // rules out -1, the answer for no row.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int middle = list->indexAt(list->viewport()->rect().center()).row();
    ASSERT_GT(middle, 0);
    EXPECT_EQ(shownText(middle), QStringLiteral("Row %1").arg(middle));
}

namespace {

struct Chips {
    std::unique_ptr<QWidget> window = test::hostWindow(600, 400);
    ChipInput* input;
    QLineEdit* other = new QLineEdit;
    Chips()
    {
        test::quietUi();
        input = new ChipInput({QStringLiteral("Család")}, [](const QString& text, OptionsReply reply) {
            Options options;
            // A tag is offered if it starts with the text, ignoring case. Accents still count, so
            // "Ágnes" does not start with "Ag"; the exact text "Ag" is let through separately and
            // brings both tags, "Ágnes" first.
            for (const char* tag : {"Ágnes", "Agárd"})
                if (QString::fromUtf8(tag).startsWith(text, Qt::CaseInsensitive) || text == QLatin1String("Ag"))
                    options.append(Json{{"name", tag}});
            reply(options);
        });
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(input);
        layout->addWidget(other);
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        test::settle();
        input->field()->lineEdit()->setFocus();
    }
    QLineEdit* line() const { return input->field()->lineEdit(); }
};

} // namespace

TEST(ChipInput, EnterMakesTheTrimmedTextAChipAndTheFieldIsReadyForTheNext)
{
    Chips c;
    QSignalSpy changed(c.input, &ChipInput::changed);
    // This text matches neither tag, so Return has no suggestion to take and must use what was
    // typed, without the spaces around it.
    test::typeText(c.line(), QStringLiteral("  barát  "));
    QTest::keyClick(c.line(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(c.input->chips(), (QStringList{"Család", "barát"}));
    EXPECT_TRUE(c.line()->text().isEmpty());
    EXPECT_TRUE(c.line()->hasFocus());
    EXPECT_EQ(c.input->chipWidgets().size(), 2);
}

TEST(ChipInput, AnExistingTagIsNotAddedAgainAndItsTextStays)
{
    Chips c;
    test::typeText(c.line(), QStringLiteral("Család"));
    // The duplicate is tried by leaving the field rather than by Return. Settling first lets
    // deferred work run; without it, finding nothing changed would prove little.
    c.other->setFocus();
    test::settle();
    EXPECT_EQ(c.input->chips(), QStringList{"Család"});
    EXPECT_EQ(c.line()->text(), QStringLiteral("Család"));
}

TEST(ChipInput, EnterOnAHighlightedSuggestionAddsTheSuggestionNotTheTypedBeginning)
{
    Chips c;
    QTest::keyClicks(c.line(), QStringLiteral("Ag"));
    ASSERT_TRUE(c.input->field()->optionsVisible());
    // Nothing was moved with the arrows: the first suggestion is already highlighted. "Ágnes"
    // differs from "Ag", so the chip shows which of the two was used.
    QTest::keyClick(c.line(), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(c.input->chips(), (QStringList{"Család", "Ágnes"}));
    EXPECT_TRUE(c.line()->text().isEmpty());

    auto* remove = c.input->chipWidgets()[0]->findChild<QToolButton*>(QStringLiteral("chipDelete"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return c.input->chips().size() == 1; }));
    EXPECT_EQ(c.input->chips(), QStringList{"Ágnes"});
}

// Two colors are in play: the fill the host gave, read by color(), and the last color picked,
// which outlives a cancelled dialog. Red is picked and cancelled, so the fill stays blue and no
// signal comes, yet the next opening starts from red. OK only emits colorChanged; setting the fill
// is left to the host.
TEST(ColorpickerButton, ACancelledPickKeepsTheFillAndTheNextOpeningStartsFromIt)
{
    test::quietUi();
    auto window = test::hostWindow(900, 800);
    auto* button = new ColorpickerButton(QColor(Qt::blue), window.get());
    button->show();
    QSignalSpy changed(button, &ColorpickerButton::colorChanged);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(button->picker(), nullptr);
    button->picker()->setCurrentColor(QColor(Qt::red));
    EXPECT_EQ(button->selectedStrip()->palette().color(QPalette::Window), QColor(Qt::red));
    test::openDialog(window.get())->closeWith(false);
    test::settle();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(button->color(), QColor(Qt::blue));

    button->openPicker();
    ASSERT_NE(button->picker(), nullptr);
    EXPECT_EQ(button->picker()->currentColor(), QColor(Qt::red));
    EXPECT_EQ(button->selectedStrip()->palette().color(QPalette::Window), QColor(Qt::red));
    // The dialog's content holds the buttons. The cast is unchecked, so it relies on that content
    // being an AbstractDialog.
    auto* ok = static_cast<AbstractDialog*>(test::openDialog(window.get())->content())->button(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed[0][0].value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(button->color(), QColor(Qt::blue)) << "the fill follows only the host";
}
