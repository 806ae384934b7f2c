#pragma once
// Stands over the window while it waits, to close, for the saves asked for during a
// synchronisation: they are made once its merge has ended. Cancel (or Escape, or a click beside
// it) keeps the window, the saves still to be made; the window closes it with true once they are.
#include "ui/widgets/overlays/abstract_dialog.h"

namespace orvelle {

class WaitingSavesDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit WaitingSavesDialog(QWidget* parent = nullptr);
};

} // namespace orvelle
