#include "storage/cities.h"

#include "core/assets.h"
#include "core/db.h"
#include "core/ending.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/whole_file.h"
#include "storage/startup_notices.h"
#include "storage/city_list_query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace orvelle {

namespace {

QString shippedAsset(const QString& asset)
{
    return asset.isEmpty() ? assetPath(QStringLiteral("db/cities.db")) : asset;
}

// What stands in the way of using the file as the gazetteer; none when it is sound. named is
// the number of named settlements (0 for a file without any table).
std::optional<QString> problemOf(const QString& file, qint64& named)
{
    named = 0;
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        DB::registerFunctions(db.getHandle()); // the name index is checked in the LOCALIZED order
        const auto stop = DB::stopOnEnding(db.getHandle());
        // An empty file, or one without any table, is no gazetteer yet: it is installed over.
        if (db.execAndGet("SELECT COUNT(*) FROM sqlite_master").getInt64() == 0)
            return std::nullopt;
        named = db.execAndGet("SELECT COUNT(name) FROM cities").getInt64();
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            return QString::fromStdString(check);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// Settlements the user added (row ids past the shipped ones) from a kept-aside gazetteer into
// the fresh copy; the number carried, or none when the old file could not be read.
std::optional<int> carryAddedSettlements(const QString& from, const QString& to)
{
    try {
        SQLite::Database fresh(to.toStdString(), SQLite::OPEN_READWRITE);
        DB::registerFunctions(fresh.getHandle()); // the name index is kept in the LOCALIZED order
        const qint64 shipped = fresh.execAndGet("SELECT COALESCE(MAX(id), 0) FROM cities").getInt64();
        SQLite::Database old(from.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(old, "SELECT name, country, time_zone_name, latitude, longitude FROM cities "
                                    "WHERE id > ? AND name IS NOT NULL ORDER BY id");
        rows.bind(1, static_cast<int64_t>(shipped));
        SQLite::Transaction transaction(fresh);
        SQLite::Statement insert(fresh, "INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                                        "VALUES (?, ?, ?, ?, ?)");
        int carried = 0;
        while (rows.executeStep()) {
            for (int i = 0; i < 5; ++i) {
                const SQLite::Column c = rows.getColumn(i);
                if (c.isNull())
                    insert.bind(i + 1);
                else if (i >= 3)
                    insert.bind(i + 1, c.getDouble());
                else
                    insert.bind(i + 1, c.getString());
            }
            insert.exec();
            insert.reset();
            ++carried;
        }
        transaction.commit();
        return carried;
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Added settlements could not be carried over from %1: %2")
                                              .arg(from, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Beside the gazetteer while a repair is under way: the name of the kept-aside file whose added
// settlements the fresh copy has yet to take. Written before the damaged file is moved aside and
// removed only once the carry-over has been committed and told, so a start that ends half-way
// (the window closed meanwhile) leaves it for the next start to finish.
QString repairMarker(const QString& file) { return file + QStringLiteral(".repairing"); }

void markRepair(const QString& file, const QString& aside)
{
    try {
        writeWholeFile(repairMarker(file), [&] { return QFileInfo(aside).fileName().toUtf8() + '\n'; });
    } catch (const std::exception& e) {
        // The repair goes on; only an exit half-way would now leave it unfinished.
        qCWarning(lcStorage).noquote() << QStringLiteral("Gazetteer repair not marked: ") + QString::fromUtf8(e.what());
    }
}

// The shipped copy in place of the kept-aside file, the user's settlements carried from it, the
// notice, and last the marker's removal. Each step may run again: the copy replaces whatever an
// earlier, unfinished run left, so nothing is carried twice.
void repair(const QString& file, const QString& aside, const QString& asset)
{
    Cities::reset(file, asset);
    const std::optional<int> carried = QFileInfo(aside).isFile() ? carryAddedSettlements(aside, file) : std::nullopt;
    if (carried) {
        qCInfo(lcStorage).noquote() << QStringLiteral("Carried %1 added settlements over from %2").arg(*carried).arg(aside);
        writeShippedRecord(file, fileSha256(file));
    }
    const QString name = QFileInfo(aside).fileName();
    if (carried)
        StartupNotices::add(Texts::pick(
            QStringLiteral("A településadatbázis sérült volt, helyére a programmal érkezett került (átmásolt saját "
                           "települések: %1). A sérült fájl ugyanabban a mappában megmaradt: %2")
                .arg(*carried)
                .arg(name),
            QStringLiteral("The gazetteer was damaged and has been replaced by the one shipped with the program "
                           "(settlements you added, carried over: %1). The damaged file was kept in the same folder as %2")
                .arg(*carried)
                .arg(name)));
    else
        StartupNotices::add(Texts::pick(
            QStringLiteral("A településadatbázis sérült volt, helyére a programmal érkezett került. A saját települések "
                           "nem voltak kiolvashatók; a sérült fájl ugyanabban a mappában megmaradt: %1")
                .arg(name),
            QStringLiteral("The gazetteer was damaged and has been replaced by the one shipped with the program. The "
                           "settlements you added could not be read; the damaged file was kept in the same folder as %1")
                .arg(name)));
    // The window went before the notice could be shown: the next start repairs again and tells.
    Ending::check();
    if (!QFile::remove(repairMarker(file)))
        qCWarning(lcStorage).noquote() << QStringLiteral("Cannot remove %1").arg(repairMarker(file));
}

// Finishes a repair an earlier start began; false when there is none to finish.
bool resumeRepair(const QString& file, const QString& asset)
{
    QFile marker(repairMarker(file));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QString name = QString::fromUtf8(marker.read(4096)).trimmed();
    marker.close();
    const QDir folder = QFileInfo(file).absoluteDir();
    const QString aside = folder.filePath(name);
    // Only a kept-aside gazetteer beside this one is read; one that has gone leaves nothing to carry.
    if (!name.startsWith(QFileInfo(file).fileName() + QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Gazetteer repair not resumed: %1 names no kept-aside file")
                                              .arg(marker.fileName());
        QFile::remove(marker.fileName());
        return false;
    }
    qCWarning(lcStorage).noquote() << QStringLiteral("Resuming the repair of the cities DB from %1").arg(aside);
    repair(file, aside, asset);
    return true;
}

} // namespace

void Cities::init(const QString& asset)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Init cities DB");
    const QString file = DB::path(DB::citiesFile);
    if (resumeRepair(file, asset))
        return;
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink()) {
        reset(file, asset);
        return;
    }
    if (info.isFile()) {
        const std::optional<ShippedRecord> record = readShippedRecord(file);
        if (record && matchesShippedRecord(file, *record)) {
            qCInfo(lcStorage).noquote() << QStringLiteral("Cities DB exists");
            return;
        }
    }
    qint64 named = 0;
    const std::optional<QString> problem = info.isFile()
        ? problemOf(file, named)
        : std::optional<QString>(QStringLiteral("not a file"));
    // A check the exit stopped found nothing.
    Ending::check();
    if (!problem) {
        if (named == 0) {
            reset(file, asset);
        } else {
            // The user's own gazetteer (settlements added or edited): sound, recorded as it is.
            writeShippedRecord(file, fileSha256(file));
            qCInfo(lcStorage).noquote() << QStringLiteral("Cities DB exists");
        }
        return;
    }

    // Damaged: kept aside, never deleted; the shipped copy takes its place. The marker comes
    // first: an end between the two then finds the damaged file still in place, never a moved
    // one that nothing names.
    QString aside;
    try {
        aside = keepAside(file, QStringLiteral("damaged"), [&](const QString& target) { markRepair(file, target); });
    } catch (...) {
        QFile::remove(repairMarker(file));
        throw;
    }
    qCWarning(lcStorage).noquote()
        << QStringLiteral("Cities DB %1 cannot be used (%2); kept aside as %3").arg(file, *problem, aside);
    repair(file, aside, asset);
}

void Cities::reset(const QString& file, const QString& asset)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Copy cities DB");
    copyReplacing(shippedAsset(asset), file);
    // The settings page reads the list in name order; without an index every page sorts the
    // whole gazetteer. Made once here, so the page does not pay for it.
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        DB::registerFunctions(db.getHandle());
        ensureCityNameIndex(db);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Cities name index not made: ") + QString::fromUtf8(e.what());
    }
    // Recorded once, after the index changed the bytes: the copy is hashed a single time.
    writeShippedRecord(file, fileSha256(file));
}

std::optional<GeoLocation> Cities::nearest(double latitude, double longitude)
{
    // A flat-earth estimate in miles, good enough to name the place within 25 miles. A row without
    // a name names no place: the next one does.
    static const char* sql =
        "SELECT c.name AS city, c.country, c.latitude, c.longitude, "
        "SQRT( POW(69.1 * (c.latitude - ?), 2) + POW(69.1 * (? - c.longitude) * COS(c.latitude / 57.3), 2) ) AS distance, "
        "c.time_zone_name FROM cities c WHERE distance < 25 AND c.name IS NOT NULL AND TRIM(c.name) <> '' "
        "ORDER BY distance LIMIT 1";
    GeoPosition(longitude, latitude).checkRange();
    // Read-only: a connection that created a missing gazetteer would leave an empty file, which
    // start-up would then take for an installed one.
    SQLite::Database db = DB::open(DB::citiesFile, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    query.bind(1, latitude);
    query.bind(2, longitude);
    if (!query.executeStep())
        return std::nullopt;

    auto textColumn = [&](const char* name) {
        const SQLite::Column column = query.getColumn(name);
        if (!column.isText())
            throw Error(QStringLiteral("\"%1\": expected a text").arg(QString::fromUtf8(name)));
        return QString::fromUtf8(column.getText());
    };
    auto realColumn = [&](const char* name) {
        const SQLite::Column column = query.getColumn(name);
        if (!column.isFloat())
            throw Error(QStringLiteral("\"%1\": expected a real").arg(QString::fromUtf8(name)));
        return column.getDouble();
    };
    const QString city = textColumn("city");
    const QString country = textColumn("country");
    const GeoPosition position(realColumn("longitude"), realColumn("latitude"), 0.0);
    const SQLite::Column zone = query.getColumn("time_zone_name");
    const QString timezone = zone.isText() ? QString::fromUtf8(zone.getText()) : QString();
    return GeoLocation(city, position, country, timezone, 0);
}

} // namespace orvelle
