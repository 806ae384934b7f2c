/*
 * Finds packaged data files, copies them into place, moves or copies damaged ones aside, and
 * remembers what a good copy looked like. copyShipped ties the parts together: it replaces the
 * target, hashes the result and writes the record beside it. A later start can read that record
 * and compare size and time with matchesShippedRecord instead of hashing the whole file. The long
 * read loops call Ending::check for every chunk, so a closing program need not wait for a large
 * file.
 */
#include "core/assets.h"

#include "core/ending.h"
#include "core/errors.h"
#include "core/whole_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>

namespace orvelle {

namespace {

std::mutex g_folderMutex;
QString g_folder;

// The program's own folder; without a QCoreApplication, from the running executable.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // The /proc entry is a link to the running program; canonicalPath resolves it and gives the
    // folder holding the real file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

void setAssetFolder(const QString& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folder = folder;
}

QString assetPath(const QString& relative)
{
    {
        std::lock_guard lock(g_folderMutex);
        // A folder named by the caller wins outright: the path is returned without checking that
        // the file exists, and there is no fallback to the search below.
        if (!g_folder.isEmpty())
            return QDir(g_folder).filePath(relative);
    }
    QDir dir(programFolder());
    // Kept before the loop because cdUp changes dir; this is the path an error message will show
    // when nothing is found.
    const QString first = dir.filePath(QStringLiteral("assets/") + relative);
    // Looks in the program's folder, its parent and its grandparent, nearest first; reaching the
    // file system root ends the search early.
    for (int up = 0; up < 3; ++up) {
        const QString candidate = dir.filePath(QStringLiteral("assets/") + relative);
        if (QFileInfo::exists(candidate))
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return first;
}

void copyReplacing(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    while (!in.atEnd()) {
        // Unfinished, the copy is dropped and the target left as it was.
        Ending::check();
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is not a failure; the error state tells a failed read from the end
        // of the file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
        if (!writeAll(out, chunk))
            throw Error(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    }
    QString reason;
    if (!commitWhole(out, &reason))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(to, reason));
}

namespace {
QString asideName(const QString& path, const QString& why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1Char('.') + why + QLatin1Char('-') + stamp;
    QString target = base;
    // A dangling symbolic link does not count as existing, so links are tested separately. The
    // first name has no number; if it is taken, "-2" is tried, then "-3" and so on.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    return target;
}
} // namespace

QString keepAside(const QString& path, const QString& why)
{
    return keepAside(path, why, {});
}

QString keepAside(const QString& path, const QString& why, const std::function<void(const QString&)>& beforeRename)
{
    const QString target = asideName(path, why);
    // The name is settled before the callback, so what it records is the name the rename uses.
    // When the rename then fails, the callback has already run.
    if (beforeRename)
        beforeRename(target);
    // A folder is moved the same way as a file.
    if (!QDir().rename(path, target))
        throw Error(QStringLiteral("Cannot rename %1 to %2").arg(path, target));
    return target;
}

QString copyAside(const QString& path)
{
    const QString target = asideName(path, QStringLiteral("damaged"));
    // QFile::copy refuses to overwrite an existing target, which is why a free name is chosen
    // first.
    if (!QFile::copy(path, target))
        throw Error(QStringLiteral("Cannot copy %1 to %2").arg(path, target));
    return target;
}

namespace {
QString recordPath(const QString& copy) { return copy + QStringLiteral(".shipped"); }
} // namespace

std::optional<ShippedRecord> readShippedRecord(const QString& copy)
{
    QFile file(recordPath(copy));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Two 64-bit numbers, 64 hex digits and the separators take little over 100 bytes, so 256 hold
    // a full record while a wrong, large file is not read whole.
    const QList<QByteArray> parts = file.read(256).trimmed().split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    ShippedRecord r;
    bool sizeOk = false, timeOk = false;
    r.size = parts[0].toLongLong(&sizeOk);
    r.modifiedMs = parts[1].toLongLong(&timeOk);
    r.sha256 = parts[2];
    // A SHA-256 is 32 bytes, hence 64 hex digits. A malformed record counts as no record.
    if (!sizeOk || !timeOk || r.sha256.size() != 64)
        return std::nullopt;
    return r;
}

bool writeShippedRecord(const QString& copy, const QByteArray& sha256)
{
    // Size and time are taken from the disk now, so the copy must be complete and closed, and the
    // given hash must belong to this same state.
    const QFileInfo info(copy);
    QSaveFile out(recordPath(copy));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QByteArray::number(info.size()) + ' '
              + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' + sha256 + '\n');
    return commitWhole(out);
}

QByteArray fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        Ending::check();
        const QByteArray chunk = file.read(1 << 20);
        // A read error gives an empty result, whereas an empty file gives the ordinary 64-digit
        // hash of no bytes.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        hash.addData(chunk);
    }
    return hash.result().toHex();
}

bool matchesShippedRecord(const QString& copy, const ShippedRecord& record)
{
    const QFileInfo info(copy);
    // A missing file or a folder fails the first test, so it never matches.
    return info.isFile() && info.size() == record.size
           && info.lastModified().toMSecsSinceEpoch() == record.modifiedMs;
}

QByteArray copyShipped(const QString& from, const QString& to)
{
    copyReplacing(from, to);
    const QByteArray sum = fileSha256(to);
    // If the copy could not be hashed, sum is empty and the record has two parts instead of three,
    // which readShippedRecord rejects. A failed write is ignored, as it costs just a later check.
    writeShippedRecord(to, sum);
    return sum;
}

} // namespace orvelle
