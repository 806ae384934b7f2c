#pragma once
// Asked before a changed chart is closed: Cancel (or a click outside) gives none and keeps the
// chart, No gives false (close without saving), Yes gives true (save, then close).
#include "ui/widgets/overlays/abstract_dialog.h"

namespace orvelle {

class UnsavedHoroscopeDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit UnsavedHoroscopeDialog(QWidget* parent = nullptr);
};

// A text in the box the question dialogs share: at most 600 wide, as tall as its lines.
QWidget* questionContent(const QString& text);

} // namespace orvelle
