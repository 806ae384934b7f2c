#pragma once
// What the storage tests share: the event loop run down, a file's bytes and the names of rows.
#include "core/json.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle::test {

// Runs everything already posted to the UI thread's event loop.
inline void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The file's bytes; none when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "name" member of each row.
inline QStringList names(const QList<Json>& rows)
{
    QStringList result;
    for (const Json& row : rows)
        result << fromStd(row.at("name").get<std::string>());
    return result;
}

} // namespace orvelle::test
