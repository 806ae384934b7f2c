#pragma once
// An empty chart database with the full schema, in the run's own folder.
#include "core/db.h"
#include "storage/horoscopes.h"

#include <QByteArray>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle::test {

inline void freshChartDatabase()
{
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
}

// Every column of the statement's current row as stored, byte for byte, with its type.
inline QByteArray storedRowBytes(SQLite::Statement& q)
{
    QByteArray bytes;
    for (int i = 0; i < q.getColumnCount(); ++i) {
        const SQLite::Column c = q.getColumn(i);
        bytes += QByteArray::number(c.getType()) + ':';
        if (!c.isNull())
            bytes += QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
        bytes += '|';
    }
    return bytes;
}

} // namespace orvelle::test
