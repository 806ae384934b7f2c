#pragma once
// Paths and file reading of the import: extensions by our own rule (the last dot of the
// name, not a leading one), base names, the folder listing and a size-capped read.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvelle {

class ImportFileUtils {
public:
    // Files larger than this are never read whole.
    static constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;

    // The files whose extension, lower-cased, is "." + extension, in the given order.
    static QStringList filesWithExtension(const QStringList& files, const QString& extension);
    // The text of the name from its last dot on ("" when the only dot begins the name).
    static QString extensionOf(const QString& path);
    // The last component of the path.
    static QString baseName(const QString& path);
    // The last component without its extension.
    static QString baseNameWithoutExtension(const QString& path);
    // Whether the two files lie in one folder (case and slash blind on Windows).
    static bool inSameFolder(const QString& a, const QString& b);
    // Every file under the folder at any depth, links neither followed nor listed; unsorted.
    static QStringList listFiles(const QString& folder);
    // The whole file; a format error for a file above kMaxFileBytes, an Error when it cannot be
    // read.
    static QByteArray readFile(const QString& path);
};

} // namespace orvelle
