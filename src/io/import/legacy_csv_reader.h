#pragma once
// Comma-separated text of the old chart lists: double-quote quoting anywhere in a field, CR, LF
// or CR LF row ends, rows whose fields are all blank left out. Fields are kept as read.
#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle {

class LegacyCsvReader {
public:
    static QList<QStringList> parse(const QString& text);
};

} // namespace orvelle
