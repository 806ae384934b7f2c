#include "ui/widgets/overlays/typed_work.h"

#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"

#include <QWidget>

namespace orvelle {

QList<TypedWork*> TypedWork::within(QWidget* window)
{
    QList<TypedWork*> found;
    if (!window)
        return found;
    // The dialogs over the window are its children. A page under another on the navigator's
    // stack is hidden but still holds its work; one that has closed (its OK taken, or left) holds
    // none, though it lives until its deletion.
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        auto* work = dynamic_cast<TypedWork*>(w);
        if (!work)
            continue;
        const auto* dialog = qobject_cast<const AbstractDialog*>(w);
        const AppDialog* holder = AppDialog::of(w);
        if ((dialog && dialog->isClosed()) || (holder && holder->isClosing()))
            continue;
        found.append(work);
    }
    return found;
}

} // namespace orvelle
