#include "ui/widgets/input/keyboard_widget.h"

#include "ui/widgets/input/shortcut_help_overlay.h"
#include "ui/widgets/overlays/guarded.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <utility>

namespace orvelle {

KeyAction::KeyAction(int key, QString description, std::function<void()> callback, bool isControlPressed)
    : description(std::move(description)), callback(std::move(callback))
{
    activator.key = key;
    activator.control = isControlPressed;
}

bool KeyAction::matchesEvent(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers m = event.modifiers();
    return event.key() == activator.key && m.testFlag(Qt::ControlModifier) == activator.control
           && !m.testFlag(Qt::MetaModifier) && m.testFlag(Qt::ShiftModifier) == activator.shift
           && m.testFlag(Qt::AltModifier) == activator.alt;
}

QString KeyAction::label() const
{
    switch (activator.key) {
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Delete:
        return QStringLiteral("⌫");
    default:
        return QKeySequence(activator.key).toString(QKeySequence::NativeText);
    }
}

KeyboardWidget::KeyboardWidget(QWidget* screen, QList<KeyAction> bindings, int helpKey, int columnCount,
                               KeyTextStyle textStyle)
    : QObject(screen),
      m_screen(screen),
      m_bindings(std::move(bindings)),
      m_helpKey(helpKey),
      m_columnCount(std::max(1, columnCount)),
      m_textStyle(std::move(textStyle))
{
    screen->setFocusPolicy(Qt::StrongFocus);
    screen->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { passTabOn(old, now); });
    requestFocus();
}

KeyboardWidget::~KeyboardWidget()
{
    if (m_overlay)
        m_overlay->deleteLater();
}

bool KeyboardWidget::showingOverlay() const
{
    return !m_overlay.isNull();
}

ShortcutHelpOverlay* KeyboardWidget::overlay() const
{
    return m_overlay.data();
}

void KeyboardWidget::update(QList<KeyAction> bindings, int columnCount, KeyTextStyle textStyle)
{
    m_bindings = std::move(bindings);
    m_columnCount = std::max(1, columnCount);
    m_textStyle = std::move(textStyle);
    requestFocus();
}

void KeyboardWidget::requestFocus()
{
    if (!m_screen)
        return;
    // A rebuild while the user types (a sync ending, a chart changing) must not take the keys
    // from the field, nor from a dialog over the screen.
    const QWidget* focus = m_screen->window()->focusWidget();
    if (focus && focus != m_screen.data()
        && (!m_screen->isAncestorOf(focus) || focus->testAttribute(Qt::WA_InputMethodEnabled)
            || focus->property(kKeepsItsKeys).toBool()))
        return;
    m_screen->setFocus(Qt::OtherFocusReason);
}

bool KeyboardWidget::holdsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!m_screen || !focus)
        return false;
    if (focus == m_screen.data())
        return true;
    return m_screen->isAncestorOf(focus) && !focus->testAttribute(Qt::WA_InputMethodEnabled);
}

QString KeyboardWidget::modifiers(const KeyAction& action)
{
    QString text;
    if (action.activator.shift)
        text += QStringLiteral("⇧");
    if (action.activator.control)
        text += QStringLiteral("ctrl ");
    if (action.activator.alt)
        text += QStringLiteral("alt ");
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

const KeyAction* KeyboardWidget::findMatch(const QKeyEvent& event) const
{
    for (const KeyAction& action : m_bindings)
        if (action.matchesEvent(event))
            return &action;
    return nullptr;
}

void KeyboardWidget::toggleOverlay()
{
    if (m_overlay) {
        hideOverlay();
        return;
    }
    if (!m_screen)
        return;
    m_overlay = new ShortcutHelpOverlay(m_screen, m_bindings, m_columnCount, m_textStyle);
    connect(m_overlay, &ShortcutHelpOverlay::dismissed, this, [this] { hideOverlay(); });
    m_overlay->show();
    m_overlay->raise();
}

void KeyboardWidget::hideOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->hide();
    m_overlay->deleteLater();
    m_overlay = nullptr;
    requestFocus();
}

void KeyboardWidget::passTabOn(const QWidget* old, const QWidget* now)
{
    const int direction = std::exchange(m_tabbedIn, 0);
    // The screen stays in the Tab chain: Qt gives the focus to the next stop when the control
    // holding it hides (the drawer closing), and that must land here for the keys to go on
    // working. A Tab the user pressed in a control still shown passes the screen by, as the
    // screen itself shows nothing.
    if (now != m_screen || direction == 0 || !old || !old->isVisible())
        return;
    QKeyEvent tab(QEvent::KeyPress, direction > 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                  direction > 0 ? Qt::NoModifier : Qt::ShiftModifier);
    m_passingTab = true; // Qt's own Tab handling moves it on, not a binding of the key
    QCoreApplication::sendEvent(m_screen, &tab);
    m_passingTab = false;
}

bool KeyboardWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        m_tabbedIn = reason == Qt::TabFocusReason ? 1 : reason == Qt::BacktabFocusReason ? -1 : 0;
    }
    if (watched != m_screen || event->type() != QEvent::KeyPress || m_passingTab)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a fresh key-down, and only while the screen or a control in it that takes no text
    // has the focus: a click on a button or the wheel moves the focus in Qt, and the keys
    // must go on working then; a text field keeps its keys.
    if (key->isAutoRepeat() || !holdsFocus())
        return false;
    if (key->key() == m_helpKey) {
        guarded(m_screen, [&] { toggleOverlay(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        hideOverlay();
        return true;
    }
    const KeyAction* match = findMatch(*key);
    if (!match)
        return false;
    const std::function<void()> callback = match->callback; // the call may replace the bindings
    if (callback)
        guarded(m_screen, callback);
    return true;
}

} // namespace orvelle
