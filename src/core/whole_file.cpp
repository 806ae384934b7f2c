#include "core/whole_file.h"

#include "core/errors.h"

#include <QSaveFile>

namespace orvelle {

namespace {

// A flush the disk took only in part keeps the rest in Qt's buffer without a reason; flushing
// the rest again meets the system's refusal.
bool flushAll(QFileDevice& file)
{
    while (!file.flush()) {
        const qint64 left = file.bytesToWrite();
        file.unsetError();
        if (file.flush())
            return true;
        if (file.bytesToWrite() == 0 || file.bytesToWrite() == left)
            return false;
    }
    return true;
}

} // namespace

bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
        // Short: the disk took part of it and Qt set no reason; the rest tells why.
        if (done < bytes.size())
            file.unsetError();
    }
    return true;
}

bool commitWhole(QSaveFile& file, QString* reason)
{
    if (flushAll(file) && file.error() == QFileDevice::NoError && file.commit())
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
    if (!writeAll(file, bytes))
        throw Error(file.errorString());
    QString reason;
    if (!commitWhole(file, &reason))
        throw Error(reason);
}

} // namespace orvelle
