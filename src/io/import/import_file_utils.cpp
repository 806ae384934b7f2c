#include "io/import/import_file_utils.h"

#include "core/errors.h"
#include "io/import/import_error.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvelle {

QString ImportFileUtils::baseName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString ImportFileUtils::extensionOf(const QString& path)
{
    const QString name = baseName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot) : QString();
}

QString ImportFileUtils::baseNameWithoutExtension(const QString& path)
{
    const QString name = baseName(path);
    return name.left(name.size() - extensionOf(path).size());
}

QStringList ImportFileUtils::filesWithExtension(const QStringList& files, const QString& extension)
{
    const QString wanted = QLatin1Char('.') + extension;
    QStringList out;
    for (const QString& f : files)
        if (extensionOf(f).toLower() == wanted)
            out.append(f);
    return out;
}

bool ImportFileUtils::inSameFolder(const QString& a, const QString& b)
{
    const QString x = QFileInfo(a).path();
    const QString y = QFileInfo(b).path();
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(x).compare(QDir::fromNativeSeparators(y), Qt::CaseInsensitive) == 0;
#else
    return x == y;
#endif
}

QStringList ImportFileUtils::listFiles(const QString& folder)
{
    QStringList files;
    // Regular files only: a pipe or a device named like a chart file would block the read.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // NoSymLinks keeps links out of the listing; the check stays for a link that changed
        // into one while the folder was read.
        if (!it.fileInfo().isSymLink() && it.fileInfo().isFile())
            files.append(path);
    }
    return files;
}

QByteArray ImportFileUtils::readFile(const QString& path)
{
    QFile file(path);
    if (file.size() > kMaxFileBytes)
        throw FormatError(QStringLiteral("A fájl nagyobb 256 MiB-nál, ezért nem olvasható be."));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("A fájl nem olvasható: %1 (%2)").arg(path, file.errorString()));
    // In chunks, never more than the cap even when the file grew after the size check; one
    // read of the cap would ask for the whole cap in memory for every file.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), kMaxFileBytes)));
    constexpr qint64 kChunk = qint64(4) * 1024 * 1024;
    while (bytes.size() <= kMaxFileBytes) {
        const QByteArray chunk = file.read(std::min(kChunk, kMaxFileBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > kMaxFileBytes)
        throw FormatError(QStringLiteral("A fájl nagyobb 256 MiB-nál, ezért nem olvasható be."));
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("A fájl nem olvasható: %1 (%2)").arg(path, file.errorString()));
    return bytes;
}

} // namespace orvelle
