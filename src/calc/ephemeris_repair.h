#pragma once
// Mending a data file the library finds damaged (the ephemeris gateway calls it; start-up sets it).
#include <QString>
#include <functional>

namespace orvelle::eph {

// Called when the library finds a data file damaged, with the thread's folder and the file's name:
// checks that copy against what was shipped and renews it when it differs, true when the file may
// be read again. The failing call is then made once more on fresh files (once per file and thread);
// without a repair, or when it declines, the failure stands. Set once at start-up; any thread.
void setDamagedFileRepair(std::function<bool(const QString& folder, const QString& fileName)> repair);

} // namespace orvelle::eph
