#include "ui/widgets/input/enter_key_guard.h"

#include "ui/widgets/overlays/app_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace orvelle {

namespace {

// Qt's own dialogs (file, message, print) answer Enter through their default buttons.
bool inForeignDialog(const QWidget* widget)
{
    const QWidget* window = widget->window();
    return qobject_cast<const QDialog*>(window) && !qobject_cast<const AppDialog*>(window);
}

// A control that takes typed input; a spin box or drop-down passes Enter to its own line edit
// or takes it from it.
bool isField(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QComboBox*>(object);
}

} // namespace

void EnterKeyGuard::install()
{
    if (!qApp || qApp->findChild<EnterKeyGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new EnterKeyGuard(qApp));
}

bool EnterKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish) {
        if (auto* button = qobject_cast<QPushButton*>(widget); button && !inForeignDialog(button))
            button->setAutoDefault(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;

    if (event == m_delivering) {
        // The field has acted and handed the key on: it goes no further than the field itself.
        if (isField(widget))
            return false;
        event->accept();
        return true;
    }
    if (inForeignDialog(widget))
        return false;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Without autoDefault a push button ignores Enter and hands it on to its dialog, which
        // would press the dialog's default button instead: the focused one is pressed, as Space
        // presses it.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!button->hasFocus() || modifiers != Qt::NoModifier)
            return false;
        event->accept();
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (!isField(widget))
        return false;
    // Delivered here, in full (the field's own filters included), so that what the field
    // passes on to its parents comes back through this filter and stops.
    QEvent* const outer = std::exchange(m_delivering, event);
    QCoreApplication::sendEvent(widget, event);
    m_delivering = outer;
    event->accept();
    return true;
}

} // namespace orvelle
