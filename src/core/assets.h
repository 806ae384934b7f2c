#pragma once
#include <QString>

namespace orvelle {

// Absolute path of a data asset ("db/cities.db"): under the folder the caller named, else in
// "assets/" beside the program (found without a QCoreApplication too); test and benchmark programs
// one or two folders deeper in the build tree find the same copy. Returns the path under the
// program's own folder when no copy exists.
QString assetPath(const QString& relative);

// The folder that holds the assets ("tz/zones.bin", "db/cities.db"), for programs that keep them
// elsewhere; an empty folder restores the search beside the program. Set it before the first
// lookup: the zone boundaries are read once per process.
void setAssetFolder(const QString& folder);

// Copies a packaged file over a file of the support folder: written to a temporary file beside
// the target and renamed over it only when complete, so a failed copy leaves the old file. An
// Error names the file that could not be read or written.
void copyReplacing(const QString& from, const QString& to);

} // namespace orvelle
