#include "storage/cities.h"

#include "core/assets.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"

#include <QFile>
#include <QSaveFile>
#include <SQLiteCpp/Database.h>

namespace orvelle {

void Cities::init(const QString& asset)
{
    logLine(QStringLiteral("Init cities DB"));
    const QString file = DB::path(DB::citiesFile);
    if (!QFile::exists(file)) {
        reset(file, asset);
        return;
    }
    qint64 named = 0;
    {
        SQLite::Database db = DB::open(DB::citiesFile);
        named = db.execAndGet("SELECT COUNT(name) FROM cities").getInt64();
    } // closed before the file may be replaced
    if (named == 0)
        reset(file, asset);
    else
        logLine(QStringLiteral("Cities DB exists"));
}

void Cities::reset(const QString& file, const QString& asset)
{
    logLine(QStringLiteral("Copy cities DB"));
    const QString source = asset.isEmpty() ? assetPath(QStringLiteral("db/cities.db")) : asset;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the gazetteer %1: %2").arg(source, in.errorString()));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Cannot read the gazetteer %1: %2").arg(source, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
    }
    if (!out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
}

} // namespace orvelle
