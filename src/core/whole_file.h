#pragma once
// Writing a file whole: what is read back is either all of the new bytes or the file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;
class QSaveFile;

namespace orvelle {

// Opens path for writing, then writes what make returns and puts the file in place. The file is
// opened first, so a path that cannot be written costs no make. When opening, make or the write
// fails, an earlier file at path is left untouched and the failure is thrown (an Error with the
// reason when the file itself failed).
void writeWholeFile(const QString& path, const std::function<QByteArray()>& make);

// Writes all of bytes, false when the file took less. A write the disk takes only in part leaves
// Qt no reason ("Unknown error"): the rest is written again, so that the failure carries the
// system's reason (no space left on the device).
bool writeAll(QFileDevice& file, const QByteArray& bytes);

// Puts a QSaveFile's bytes in place: flushed and checked first, since a write only fills Qt's
// buffer and commit does not report a flush that failed (a full disk would leave an empty file in
// place of the earlier one). False when any write failed: nothing is renamed, the reason goes to
// reason, and the bytes written so far are removed with the QSaveFile.
bool commitWhole(QSaveFile& file, QString* reason = nullptr);

} // namespace orvelle
