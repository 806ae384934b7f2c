#pragma once
// The progress message of a chart synchronisation started from the drawer. Cancel closes the
// dialog and its opener ends the synchronisation; Escape or a click beside it closes it alone.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QString>
#include <functional>
#include <optional>

namespace orvelle {

// Completes with no text on success, with the failure's text otherwise.
using SyncDone = std::function<void(const std::optional<QString>& error)>;
// Runs one synchronisation and calls back when it has ended (the composition root gives the
// online layer's).
using SyncRunner = std::function<void(SyncDone done)>;

class SyncDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit SyncDialog(QWidget* parent = nullptr);
};

} // namespace orvelle
