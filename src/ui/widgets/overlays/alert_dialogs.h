#pragma once
// The ready-made information and question dialogs. Both blur the window behind them and
// answer true only for OK; Cancel, Escape and a click outside answer false.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>

namespace orvelle {

// The toolkit's own button words in the current language.
QString okLabel();
QString cancelLabel();

// The information dialog: a title, the content in a vertical scroll area at most maxWidth
// wide, and OK. The dialog takes both widgets.
AppDialog* alert(QWidget* context, QWidget* content, QWidget* title, std::function<void(bool)> onResult = {},
                 int maxWidth = 800);
// The same with texts, shown as plain text.
AppDialog* alert(QWidget* context, const QString& text, const QString& title,
                 std::function<void(bool)> onResult = {}, int maxWidth = 800);

struct ConfirmOptions {
    QWidget* title = nullptr;   // none: no title
    QWidget* content = nullptr; // else the text, else "Valóban folytatni szeretné?"
    QString text;
};

// The question dialog: Cancel, then OK.
AppDialog* confirm(QWidget* context, std::function<void(bool)> onResult, ConfirmOptions options = {});

} // namespace orvelle
