#include "core/assets.h"

#include "core/errors.h"

#include <QCoreApplication>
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
        if (!g_folder.isEmpty())
            return QDir(g_folder).filePath(relative);
    }
    QDir dir(programFolder());
    const QString first = dir.filePath(QStringLiteral("assets/") + relative);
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
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    }
    if (!out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
}

} // namespace orvelle
