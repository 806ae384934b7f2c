/*
 * Filters the application's wheel events so that scrolling over an unfocused combo box or spin box
 * does not change its value.
 */
#include "ui/widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace orvelle {

void WheelGuard::install()
{
    // The guard is a direct child of the application, so a second call finds it and adds no other
    // filter.
    if (!qApp || qApp->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new WheelGuard(qApp));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // Focus on a child, such as an inner text field, counts as the control's own.
    if (focus && (focus == widget || widget->isAncestorOf(focus)))
        return false;
    // Not accepted: the event goes on to the parent, which scrolls.
    event->ignore();
    return true;
}

} // namespace orvelle
