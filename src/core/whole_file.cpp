#include "core/whole_file.h"

#include "core/errors.h"

#include <QSaveFile>

namespace orvelle {

void writeWholeFile(const QString& path, const std::function<QByteArray()>& make)
{
    // Until commit the bytes go to a file beside it; a QSaveFile left uncommitted removes it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(file.errorString());
    const QByteArray bytes = make();
    if (file.write(bytes) != bytes.size())
        throw Error(file.errorString());
    if (!file.commit())
        throw Error(file.errorString());
}

} // namespace orvelle
