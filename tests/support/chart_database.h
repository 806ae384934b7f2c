#pragma once
// An empty chart database with the full schema, in the run's own folder.
#include "core/db.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <filesystem>
#include <random>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle::test {

inline void freshChartDatabase()
{
    DB::initPath();
    Horoscopes::removeFile();
    Horoscopes::init();
}

// The chart databases kept aside under this reason in the run's folder, without the log and its
// index kept beside each of them.
inline QStringList keptChartFiles(const QString& why = QStringLiteral("damaged"))
{
    QStringList names = QDir(DB::folder()).entryList({DB::horoscopesFile + QLatin1Char('.') + why + QStringLiteral("-*")},
                                                     QDir::Files);
    names.removeIf([](const QString& name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    return names;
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

// Random bytes over the leaf pages of these tables and indexes, as a failing disk leaves a file:
// its size, its time and the header's change counter stay, so that the start-up's record of the
// file as found sound still matches it.
inline void damageLeavesOf(const QString& file, const QStringList& names)
{
    // The charts go into the file itself first, as the program's own checkpoint writes them.
    HoroscopeStore::checkpoint(true);
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        pageSize = db.execAndGet("PRAGMA page_size").getInt64();
        SQLite::Statement q(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf'");
        for (const QString& name : names) {
            q.bind(1, name.toStdString());
            while (q.executeStep())
                pages << q.getColumn(0).getInt64();
            q.reset();
        }
    }
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    const auto time = std::filesystem::last_write_time(path);
    QFile f(file);
    if (pages.isEmpty() || !f.open(QIODevice::ReadWrite))
        throw std::runtime_error("nothing to damage in " + file.toStdString());
    std::mt19937 noise(7);
    for (const qint64 page : pages) {
        QByteArray bytes(pageSize, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(noise());
        f.seek((page - 1) * pageSize);
        f.write(bytes);
    }
    f.close();
    std::filesystem::last_write_time(path, time);
}

} // namespace orvelle::test
