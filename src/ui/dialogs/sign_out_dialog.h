#pragma once
// Asked before the account is signed out of the settings window.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>

namespace orvelle {

class SignOutDialog : public AbstractDialog {
    Q_OBJECT
public:
    enum class Answer { stay, signOut, keepAndSignOut };

    // `unheld` counts the charts that exist only on this computer; with any, the question says how
    // many and offers to keep them.
    explicit SignOutDialog(int unheld = 0, QWidget* parent = nullptr);

    // Shows the question over the context's window; stay for No or Cancel and for a click beside it.
    static AppDialog* show(QWidget* context, int unheld, std::function<void(Answer)> onAnswer);
};

} // namespace orvelle
