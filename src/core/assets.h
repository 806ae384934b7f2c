#pragma once
#include <QString>

namespace orvelle {

// Absolute path of a data asset ("db/cities.db"), installed in "assets/" beside the program;
// test and benchmark programs one or two folders deeper in the build tree find the same copy.
// Returns the path under the program's own folder when no copy exists.
QString assetPath(const QString& relative);

} // namespace orvelle
