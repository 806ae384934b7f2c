#pragma once
// The steps of the UI thread's start-up after the members that are set once per run (the
// desktop flag and the preferences store), so that they can be run again on the same folder.
#include <QStringList>

namespace orvelle {

class Startup {
public:
    // In order: settings from the preferences store (defaults when absent or unreadable),
    // the language and its texts, the account restore, the ephemeris files and path, the
    // time-zone database, the databases. App::supportPath must be set. Throws on the first
    // failing step.
    static void run();

    // Copies the ephemeris files that are missing or truncated into App::getEpheFilesPath
    // and points the ephemeris there; logs the step. Returns the names copied.
    static QStringList installEphemeris();

    // Makes sure the system's time-zone database is there; an Error when it holds no zones.
    static void loadTimeZones();
};

} // namespace orvelle
