#pragma once
// Asked before the account is signed out of the settings window.
#include "ui/widgets/abstract_dialog.h"

#include <functional>

namespace orvelle {

class SignOutDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit SignOutDialog(QWidget* parent = nullptr);

    // Shows the question over the context's window; true for Yes, false for No and for a
    // click beside it.
    static AppDialog* show(QWidget* context, std::function<void(bool yes)> onAnswer);
};

} // namespace orvelle
