#pragma once
#include <QString>

namespace orvelle::test {

// The source tree (fixtures) and the build tree (copied assets) of this build.
inline QString sourceDir() { return QStringLiteral(ORVELLE_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(ORVELLE_BINARY_DIR); }

} // namespace orvelle::test
