#pragma once
#include <QString>

namespace orvelle {

// Absolute path of a data asset ("db/cities.db"), installed in "assets/" beside the program;
// test and benchmark programs one or two folders deeper in the build tree find the same copy.
// Returns the path under the program's own folder when no copy exists.
QString assetPath(const QString& relative);

// Copies a packaged file over a file of the support folder: written to a temporary file beside
// the target and renamed over it only when complete, so a failed copy leaves the old file. An
// Error names the file that could not be read or written.
void copyReplacing(const QString& from, const QString& to);

} // namespace orvelle
