#include "core/file_names.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>

namespace orvelle {

namespace {

// Bytes of the name before its suffix: well under the 255 of common file systems, so that the
// suffix and a QSaveFile's temporary ending still fit.
constexpr qsizetype kMaxNameBytes = 180;

bool refused(QChar c)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
           || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || reserved.contains(c);
}

} // namespace

QString safeFileName(const QString& name, const QString& suffix, const QString& fallback)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name.trimmed())
        out.append(refused(c) ? QLatin1Char('_') : c);
    out = out.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    out = out.trimmed();
    // A leading dot hides the file, and "." or ".." name a folder.
    for (qsizetype i = 0; i < out.size() && out[i] == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // Whole characters only: a surrogate pair is never split.
    if (out.size() > kMaxNameBytes)
        out.truncate(kMaxNameBytes);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    while (out.toUtf8().size() > kMaxNameBytes)
        out.chop(out.size() >= 2 && out.back().isLowSurrogate() ? 2 : 1);
    out = out.trimmed();
    if (out.isEmpty())
        out = fallback;
    return suffix.isEmpty() ? out : out + QLatin1Char('.') + suffix;
}

QString safeFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    const QString path = QDir(folder).filePath(safeFileName(name, suffix));
    // The name above has no separator; this holds whatever a later change lets through.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
        throw Error(QStringLiteral("The file name \"%1\" leaves its folder").arg(name));
    return path;
}

} // namespace orvelle
