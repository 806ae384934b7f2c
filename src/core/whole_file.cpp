#include "core/whole_file.h"

#include "core/errors.h"

#include <QSaveFile>

namespace orvelle {

bool commitWhole(QSaveFile& file, QString* reason)
{
    if (file.flush() && file.error() == QFileDevice::NoError && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    // Never renamed into place now; the QSaveFile removes what it wrote.
    file.cancelWriting();
    return false;
}

void writeWholeFile(const QString& path, const std::function<QByteArray()>& make)
{
    // Until commit the bytes go to a file beside it; a QSaveFile left uncommitted removes it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(file.errorString());
    const QByteArray bytes = make();
    if (file.write(bytes) != bytes.size())
        throw Error(file.errorString());
    QString reason;
    if (!commitWhole(file, &reason))
        throw Error(reason);
}

} // namespace orvelle
