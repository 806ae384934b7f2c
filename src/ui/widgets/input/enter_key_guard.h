#pragma once
// Enter does the job of the control that has the focus and nothing more. Qt hands an Enter that
// a line edit or spin box has acted on to its parents, so that a dialog's default button can
// answer it, and it makes the first push button of a dialog its default by itself: a form then
// saw Enter in a field press a button beside it (switch the era, ask to restore the defaults,
// open a chart). With this filter no push button of the program is a default by itself
// (autoDefault off; a button made default on purpose stays one), Enter in a field ends at the
// field, and Enter on a focused push button presses that button. Dialogs of Qt's own (files,
// messages) keep their usual keys. One filter for the whole program.
#include <QObject>

class QEvent;

namespace orvelle {

class EnterKeyGuard : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // The Enter being delivered to a field by this filter, while it is.
    QEvent* m_delivering = nullptr;
};

} // namespace orvelle
