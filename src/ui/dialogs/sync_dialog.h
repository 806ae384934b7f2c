#pragma once
// The progress message of a chart synchronisation started from the drawer. Cancel closes the
// dialog only; the synchronisation goes on in the background.
#include "ui/widgets/abstract_dialog.h"

#include <QString>
#include <functional>
#include <optional>

namespace orvelle {

// Completes with no text on success, with the failure's text otherwise.
using SyncDone = std::function<void(const std::optional<QString>& error)>;
// Runs one synchronisation and calls back when it has ended.
using SyncRunner = std::function<void(SyncDone done)>;

class SyncDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit SyncDialog(QWidget* parent = nullptr);

    // Runs the chart synchronisation and calls back when it completes; a failure passes
    // through as its text. Without an installed runner it fails at once.
    static void run(SyncDone done);
    // The online layer installs the synchronisation here.
    static void setRunner(SyncRunner runner);
    // Whether a synchronisation is installed; the entries that start one are disabled without.
    static bool hasRunner();
};

} // namespace orvelle
