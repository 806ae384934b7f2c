#pragma once
// What start-up repaired on its own (a database kept aside, a shipped file copied again), for
// the window to show once it is up. Any thread.
#include <QStringList>

namespace orvelle {

class StartupNotices {
public:
    static void add(const QString& text);
    // A notice of the chart database in use: it speaks of that file alone, and goes once another
    // takes its place.
    static void addOfChartFile(const QString& text);
    // The notices so far, in order; the list is empty afterwards.
    static QStringList take();
    // Whether a notice was added as one of the chart database.
    static bool ofChartFile(const QString& text);
};

} // namespace orvelle
