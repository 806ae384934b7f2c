#pragma once
// File names made from names the user does not control (a chart's name comes from imported
// files and from the sync service): one name, never a path.
#include <QString>

namespace orvelle {

// name as one file name with suffix ("pdf", "xlsx"; none when empty) appended: path separators,
// characters other systems refuse, control characters and leading dots become "_", surrounding
// blanks and trailing dots go, and the name is cut to a length every file system takes. A name
// with nothing left becomes fallback.
QString safeFileName(const QString& name, const QString& suffix = {},
                     const QString& fallback = QStringLiteral("chart"));

// The path of safeFileName(name, suffix) in folder; always directly inside it.
QString safeFilePath(const QString& folder, const QString& name, const QString& suffix = {});

} // namespace orvelle
