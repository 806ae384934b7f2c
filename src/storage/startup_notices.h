#pragma once
// What start-up repaired on its own (a database kept aside, a shipped file copied again), for
// the window to show once it is up. Any thread.
#include <QStringList>

namespace orvelle {

class StartupNotices {
public:
    static void add(const QString& text);
    // The notices so far, in order; the list is empty afterwards.
    static QStringList take();
};

} // namespace orvelle
