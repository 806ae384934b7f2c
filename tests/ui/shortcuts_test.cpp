// Declared shortcuts: which key-downs match, how keys are named, and the help table the help
// key shows over a screen, with real key events through the window.
#include "ui_support.h"

#include "ui/widgets/input/keyboard_widget.h"
#include "ui/widgets/input/shortcut_help_overlay.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Builds the first `count` of ten fixed bindings, named action 0 to action 9. The first five keys,
// K O N W S, ask for Ctrl (`i < 5`); F4, F10, F11, F12 and Tab stand alone. So index 0 is Ctrl+K,
// 4 is Ctrl+S, 5 is F4 and 9 is Tab, and the tests below read `runs` by these indices. `count` may
// be at most 10, the length of `keys`.
QList<KeyAction> actions(int count, int* runs = nullptr)
{
    static const int keys[] = {Qt::Key_K, Qt::Key_O, Qt::Key_N, Qt::Key_W, Qt::Key_S,
                               Qt::Key_F4, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_Tab};
    QList<KeyAction> list;
    for (int i = 0; i < count; ++i)
        list << KeyAction(keys[i], QStringLiteral("action %1").arg(i), [runs, i] {
            // The callback keeps the raw pointer, so the counters must outlive the list and have
            // at least `count` slots. Null gives bindings that do nothing when run, enough for
            // tests of the table's text.
            if (runs)
                runs[i]++;
        }, i < 5);
    return list;
}

// The event is handed straight to matchesEvent, so these cases need no window and no focus.
QKeyEvent keyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

} // namespace

TEST(KeyAction, MatchesOnlyTheKeyWithExactlyItsCtrlAndNoOtherModifier)
{
    const KeyAction save(Qt::Key_S, QStringLiteral("Save"), {}, true);
    const KeyAction edit(Qt::Key_F4, QStringLiteral("Edit"), {});
    struct Case {
        const KeyAction* action;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool matches;
    };
    // Ctrl counts both ways: Ctrl+S fails without it and F4 fails with it. The keypad flag is the
    // one extra modifier let through, since it tells where a key sits and not what else is held.
    const Case cases[] = {
        {&save, Qt::Key_S, Qt::ControlModifier, true},
        {&save, Qt::Key_S, Qt::ControlModifier | Qt::KeypadModifier, true},
        {&save, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, false},
        {&save, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, false},
        {&save, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier, false},
        {&save, Qt::Key_S, Qt::NoModifier, false},
        {&save, Qt::Key_D, Qt::ControlModifier, false},
        {&edit, Qt::Key_F4, Qt::NoModifier, true},
        {&edit, Qt::Key_F4, Qt::ControlModifier, false},
        {&edit, Qt::Key_F4, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        // The trace spells the combination, such as Ctrl+Shift+S, so a failing row can be told
        // from its neighbours.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString());
        const QKeyEvent event = keyDown(c.key, c.modifiers);
        EXPECT_EQ(c.action->matchesEvent(event), c.matches);
    }
}

TEST(KeyAction, ArrowsAndDeleteShowTheirSymbolsOtherKeysTheirNames)
{
    const std::pair<int, const char*> cases[] = {
        {Qt::Key_Right, "→"}, {Qt::Key_Left, "←"}, {Qt::Key_Up, "↑"}, {Qt::Key_Down, "↓"},
        {Qt::Key_Delete, "⌫"}, {Qt::Key_K, "K"}, {Qt::Key_F4, "F4"}, {Qt::Key_Tab, "Tab"},
    };
    for (const auto& [key, label] : cases)
        EXPECT_EQ(KeyAction(key, QString(), {}).label(), QString::fromUtf8(label));
    // No modifier gives an empty string and no placeholder. The help table shows the same two
    // values in its cap cells, "ctrl" at (0, 0) and nothing at (2, 3).
    EXPECT_EQ(KeyboardWidget::modifiers(KeyAction(Qt::Key_K, QString(), {}, true)), QStringLiteral("ctrl"));
    EXPECT_EQ(KeyboardWidget::modifiers(KeyAction(Qt::Key_F1, QString(), {})), QString());
}

// A window with one screen in it, holding a text field and a button, so that the focus can be on
// the screen, on a control that has no use for the shortcuts, or on one that takes text. The
// keyboard widget serves the screen with all ten bindings, F1 as the help key and two columns.
class HelpOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* layout = new QVBoxLayout(window.get());
        screen = new QWidget(window.get());
        auto* inner = new QVBoxLayout(screen);
        field = new QLineEdit(screen);
        inner->addWidget(field);
        button = new QPushButton(QStringLiteral("Stepper"), screen);
        inner->addWidget(button);
        inner->addStretch();
        layout->addWidget(screen);
        keyboard = new KeyboardWidget(screen, actions(10, runs), Qt::Key_F1, 2, KeyTextStyle{});
        window->show();
        QApplication::setActiveWindow(window.get());
        // Without an active window there is no focus widget and the keys would go nowhere. A
        // failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    // A key pressed as a person would: through the window to the focused widget.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the native window and not to a widget, so Qt picks the receiver by focus. A key
        // sent straight to `screen` would pass even with the focus elsewhere.
        QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
        settle();
    }
    // Owns the widget tree: screen, field and button are its descendants and go with it.
    std::unique_ptr<QWidget> window;
    QWidget* screen = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    KeyboardWidget* keyboard = nullptr;
    // Runs of each binding by its index in actions(). Each test gets a new fixture, so the counts
    // start at zero.
    int runs[10] = {};
};

TEST_F(HelpOverlay, TenBindingsInTwoColumnsMakeFiveRowsReadLeftToRight)
{
    EXPECT_EQ(QApplication::focusWidget(), screen) << "the screen takes the focus at once";
    press(Qt::Key_F1);
    ShortcutHelpOverlay* overlay = keyboard->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // Binding i stands in row i / 2, in the left or right half by i % 2, and takes three cells:
    // modifier cap, key, description. The right half thus starts at column 3. Binding 5, F4, lands
    // in row 2 with its key in column 4; binding 9, Tab, in row 4, column 4.
    EXPECT_EQ(overlay->rowCount(), 5);
    EXPECT_EQ(overlay->cellText(0, 0), QStringLiteral("ctrl"));
    EXPECT_TRUE(overlay->cellInverted(0, 0)) << "the modifier cap is the filled one";
    EXPECT_EQ(overlay->cellText(0, 1), QStringLiteral("K"));
    EXPECT_FALSE(overlay->cellInverted(0, 1));
    EXPECT_EQ(overlay->cellText(0, 2), QStringLiteral("action 0"));
    EXPECT_EQ(overlay->cellText(0, 4), QStringLiteral("O")) << "the second binding stands beside the first";
    EXPECT_EQ(overlay->cellText(2, 4), QStringLiteral("F4"));
    EXPECT_EQ(overlay->cellText(2, 3), QString()) << "no modifiers, no cap";
    EXPECT_EQ(overlay->cellText(4, 4), QStringLiteral("Tab"));

    press(Qt::Key_F1);
    EXPECT_FALSE(keyboard->showingOverlay()) << "the help key toggles";
    press(Qt::Key_F1);
    ASSERT_TRUE(keyboard->showingOverlay());
    press(Qt::Key_Escape);
    EXPECT_FALSE(keyboard->showingOverlay());
    press(Qt::Key_Escape);
    EXPECT_FALSE(keyboard->showingOverlay()) << "Escape without the table does nothing";

    press(Qt::Key_F1);
    ASSERT_TRUE(keyboard->showingOverlay());
    QTest::mouseClick(keyboard->overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(keyboard->showingOverlay()) << "a click anywhere closes it";
}

TEST_F(HelpOverlay, OneColumnGivesTenRowsAndThreeBindingsInTwoColumnsLeaveEmptyCells)
{
    // With one column the row is the index itself, so Tab, binding 9, has its key at (9, 1).
    keyboard->update(actions(10), 1, KeyTextStyle{});
    keyboard->toggleOverlay();
    ASSERT_NE(keyboard->overlay(), nullptr);
    EXPECT_EQ(keyboard->overlay()->rowCount(), 10);
    EXPECT_EQ(keyboard->overlay()->cellText(9, 1), QStringLiteral("Tab"));
    // Closed first, as the next toggle would otherwise shut the table and not open one.
    keyboard->toggleOverlay();
    settle();

    keyboard->update(actions(3), 2, KeyTextStyle{});
    keyboard->toggleOverlay();
    ShortcutHelpOverlay* overlay = keyboard->overlay();
    ASSERT_NE(overlay, nullptr);
    // Three bindings over two columns round up to two rows. N, binding 2, opens row 1, and the
    // three cells beside it have no binding but must still be readable as empty.
    EXPECT_EQ(overlay->rowCount(), 2);
    EXPECT_EQ(overlay->cellText(1, 1), QStringLiteral("N"));
    for (int column = 3; column < 6; ++column)
        EXPECT_EQ(overlay->cellText(1, column), QString()) << column;
}

TEST_F(HelpOverlay, AClickOnAButtonInTheScreenKeepsTheKeysWorking)
{
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // A precondition for the rest: with the focus still on the screen, the keys below would prove
    // nothing about a focused child.
    ASSERT_EQ(QApplication::focusWidget(), button) << "Qt moves the focus on a click";
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs[0], 1);
    press(Qt::Key_F1);
    EXPECT_TRUE(keyboard->showingOverlay());
    press(Qt::Key_Escape);
    EXPECT_FALSE(keyboard->showingOverlay());
}

// The screen takes the focus for its keys but shows none: Tab and Shift+Tab pass it by on to the
// controls round it, and a control of the screen that the focus leaves by hiding still hands the
// keys back to it.
TEST_F(HelpOverlay, TabAndShiftTabPassTheScreenItselfBy)
{
    auto* outside = new QPushButton(QStringLiteral("Export"), window.get());
    window->layout()->addWidget(outside);
    settle();
    // The button was added last and so ends the focus chain. Tab wraps from it to the start, where
    // the screen would come before its own field.
    outside->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), outside);
    EXPECT_EQ(runs[9], 0) << "the screen's own Tab binding does not run";

    outside->hide();
    button->setFocus(Qt::MouseFocusReason);
    // The field is still visible and could take the focus, but there F1 would not open the table,
    // so the focus has to land on the screen.
    button->hide();
    EXPECT_EQ(QApplication::focusWidget(), screen);
    press(Qt::Key_F1);
    EXPECT_TRUE(keyboard->showingOverlay());
}

TEST_F(HelpOverlay, BindingsRunOnTheirKeyOnlyWhileTheScreenItselfHasTheFocus)
{
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_F4);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_F4, Qt::ControlModifier);
    // Each count of exactly 1 also covers the near misses: Ctrl+F4 must not have added to
    // `runs[5]`.
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[5], 1);
    EXPECT_EQ(runs[4], 0) << "Ctrl+Shift+S is not Ctrl+S";

    field->setFocus();
    settle();
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_F4);
    press(Qt::Key_F1);
    EXPECT_EQ(runs[0], 1) << "the text field gets the keys";
    EXPECT_EQ(runs[5], 1) << "also those it leaves unused";
    EXPECT_FALSE(keyboard->showingOverlay());

    keyboard->update(actions(10, runs), 2, KeyTextStyle{});
    EXPECT_EQ(QApplication::focusWidget(), field) << "a rebuild leaves a text field its focus";
    // Leaves no widget with the focus, the state in which a rebuild gives it to the screen.
    field->clearFocus();
    keyboard->update(actions(10, runs), 2, KeyTextStyle{});
    EXPECT_EQ(QApplication::focusWidget(), screen) << "and takes it back otherwise";
}
