#pragma once
// Every entry point the event loop calls (slots, event handlers, timers, callbacks of dialogs
// and workers) runs through here, so that no exception crosses the event loop.
#include <QString>
#include <functional>

class QWidget;

namespace orvelle {

// Runs the call. An escaping exception becomes one log line and an error toast over the
// context (none: the log line only); the return is false then. A chart database kept aside is
// told by its own notice (HoroscopeStore::setOnKeptAside), not again.
bool guarded(QWidget* context, const std::function<void()>& call);

} // namespace orvelle
