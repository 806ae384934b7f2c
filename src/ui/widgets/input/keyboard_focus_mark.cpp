/*
 * Watches focus and mouse-press events across the application and keeps a dynamic property on the
 * button concerned up to date, without consuming any event.
 */
#include "ui/widgets/input/keyboard_focus_mark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QStyle>

namespace orvelle {

namespace {

constexpr const char* kProperty = "keyFocus";

void mark(QWidget* button, bool on)
{
    // A property never set reads as false, so clearing an unmarked button skips the repolish.
    if (button->property(kProperty).toBool() == on)
        return;
    button->setProperty(kProperty, on);
    // A property the style sheet selects on takes effect only when the widget is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

} // namespace

void KeyboardFocusMark::install()
{
    // The filter is a direct child of the application, which is how a second call finds it.
    if (!qApp || qApp->findChild<KeyboardFocusMark*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new KeyboardFocusMark(qApp));
}

bool KeyboardFocusMark::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::MouseButtonPress)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button)
        return false;
    if (type == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        mark(button, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    } else {
        // Pressing a button that already has the focus brings no FocusIn, so the press itself must
        // clear the mark.
        mark(button, false);
    }
    return false;
}

} // namespace orvelle
