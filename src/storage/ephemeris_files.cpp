#include "storage/ephemeris_files.h"

#include "core/assets.h"
#include "core/errors.h"
#include "core/log.h"

#include <QDir>
#include <QFileInfo>

namespace orvelle {

const QStringList& EphemerisFiles::names()
{
    static const QStringList list = [] {
        QStringList out;
        for (const char* block : {"00", "06", "12", "18", "24", "30", "36", "42", "48"}) {
            const QString b = QString::fromLatin1(block);
            out << QStringLiteral("seas_") + b + QStringLiteral(".se1")
                << QStringLiteral("semo_") + b + QStringLiteral(".se1")
                << QStringLiteral("sepl_") + b + QStringLiteral(".se1");
            if (b != QLatin1String("00"))
                out << QStringLiteral("seplm") + b + QStringLiteral(".se1");
        }
        out << QStringLiteral("sefstars.txt");
        return out;
    }();
    return list;
}

QString EphemerisFiles::packagedFolder()
{
    return QStringLiteral(ORVELLE_SWE_EPHEDIR);
}

QStringList EphemerisFiles::install(const QString& source, const QString& target, QStringList* keptAside)
{
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Cannot create the ephemeris folder %1").arg(target));
    QStringList written;
    for (const QString& name : names()) {
        const QFileInfo from(QDir(source).filePath(name));
        const QFileInfo to(QDir(target).filePath(name));
        if (!from.isFile())
            throw Error(QStringLiteral("Ephemeris data file missing: %1").arg(from.filePath()));
        const QString copy = to.filePath();
        if (to.isFile()) {
            const std::optional<ShippedRecord> record = readShippedRecord(copy);
            if (record && matchesShippedRecord(copy, *record))
                continue;
            // Changed since it was recorded (or never recorded): its bytes decide.
            const QByteArray expected = record ? record->sha256 : fileSha256(from.filePath());
            const QByteArray actual = fileSha256(copy);
            if (!actual.isEmpty() && actual == expected) {
                writeShippedRecord(copy, actual);
                continue;
            }
        }
        if (to.exists() || to.isSymLink()) {
            const QString aside = keepAside(copy);
            qCWarning(lcStorage).noquote() << QStringLiteral("Ephemeris file %1 is damaged; kept aside as %2")
                                                  .arg(copy, aside);
            if (keptAside)
                *keptAside << aside;
        }
        copyShipped(from.filePath(), copy);
        written << name;
    }
    return written;
}

} // namespace orvelle
