#include "core/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvelle {

QString assetPath(const QString& relative)
{
    QDir dir(QCoreApplication::applicationDirPath());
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

} // namespace orvelle
