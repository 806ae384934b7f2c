#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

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

// Moves a damaged file, or a folder standing where a file belongs, out of the way: renamed to
// "<name>.<why>-YYYYMMDD-HHMMSS" in the same folder (a counter added when that name is taken),
// never deleted. Returns the new path; an Error names the file when the rename fails.
QString keepAside(const QString& path, const QString& why = QStringLiteral("damaged"));
// The same, with `beforeRename` given the new path before the file moves: a record of the move
// written there is never missing while the file stands under its new name.
QString keepAside(const QString& path, const QString& why, const std::function<void(const QString&)>& beforeRename);
// The same name for a copy, the file itself staying where it is: for a file whose readable part
// is still in use. Returns the copy's path; an Error names the file when the copy fails.
QString copyAside(const QString& path);

// Copies of shipped files (the gazetteer, the ephemeris files) carry a record beside them,
// "<copy>.shipped": the size, the modification time and the SHA-256 of the copy as last found
// sound, so that a damaged copy is recognised and a normal start reads no file whole.
struct ShippedRecord {
    qint64 size = -1;
    qint64 modifiedMs = -1;
    QByteArray sha256; // hex
};
std::optional<ShippedRecord> readShippedRecord(const QString& copy);
// Records the copy as it is now; false when the record could not be written (only costs a
// check at the next start).
bool writeShippedRecord(const QString& copy, const QByteArray& sha256);
// SHA-256 of a file as hex; empty when it cannot be read. Like copyReplacing, an Error when the
// program is ending (Ending) before it is done.
QByteArray fileSha256(const QString& path);
// True when the copy's size and time are the recorded ones: unchanged since it was found sound.
bool matchesShippedRecord(const QString& copy, const ShippedRecord& record);
// copyReplacing, then the record of the fresh copy. Returns the copy's SHA-256.
QByteArray copyShipped(const QString& from, const QString& to);

} // namespace orvelle
