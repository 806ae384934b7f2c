#pragma once
// Asked before the account is signed out of the settings window.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QStringList>
#include <functional>

namespace orvelle {

class SignOutDialog : public AbstractDialog {
    Q_OBJECT
public:
    enum class Answer { stay, signOut, keepAndSignOut };

    // `unheld` counts the charts that exist only on this computer; with any, the question says how
    // many and offers to keep them. `notebooks` names the notebooks whose entries go with the
    // open charts the sign-out closes, one a line.
    explicit SignOutDialog(int unheld = 0, const QStringList& notebooks = {}, QWidget* parent = nullptr);

    // Shows the question over the context's window; stay for No or Cancel and for a click beside it.
    static AppDialog* show(QWidget* context, int unheld, const QStringList& notebooks,
                           std::function<void(Answer)> onAnswer);
};

} // namespace orvelle
