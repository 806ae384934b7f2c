#pragma once
// Writing a file whole: what is read back is either all of the new bytes or the file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

namespace orvelle {

// Opens path for writing, then writes what make returns and puts the file in place. The file is
// opened first, so a path that cannot be written costs no make. When opening, make or the write
// fails, an earlier file at path is left untouched and the failure is thrown (an Error with the
// reason when the file itself failed).
void writeWholeFile(const QString& path, const std::function<QByteArray()>& make);

} // namespace orvelle
