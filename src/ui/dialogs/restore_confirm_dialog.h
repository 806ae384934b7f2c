#pragma once
// Asked before a settings page restores its defaults.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>

namespace orvelle {

class RestoreConfirmDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit RestoreConfirmDialog(QWidget* parent = nullptr);

    // Shows the question over the context's window; true for Yes, false for No and for a
    // click outside.
    static AppDialog* show(QWidget* context, std::function<void(bool yes)> onAnswer);
};

} // namespace orvelle
