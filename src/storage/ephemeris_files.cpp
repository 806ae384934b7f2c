#include "storage/ephemeris_files.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QStringList EphemerisFiles::install(const QString& source, const QString& target)
{
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Cannot create the ephemeris folder %1").arg(target));
    QStringList written;
    for (const QString& name : names()) {
        const QFileInfo from(QDir(source).filePath(name));
        const QFileInfo to(QDir(target).filePath(name));
        if (!from.isFile())
            throw Error(QStringLiteral("Ephemeris data file missing: %1").arg(from.filePath()));
        if (to.exists() && to.size() >= from.size())
            continue;

        QFile in(from.filePath());
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot read %1: %2").arg(from.filePath(), in.errorString()));
        QSaveFile out(to.filePath());
        if (!out.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Cannot write %1: %2").arg(to.filePath(), out.errorString()));
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                throw Error(QStringLiteral("Cannot read %1: %2").arg(from.filePath(), in.errorString()));
            if (out.write(chunk) != chunk.size())
                throw Error(QStringLiteral("Cannot write %1: %2").arg(to.filePath(), out.errorString()));
        }
        if (!out.commit())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(to.filePath(), out.errorString()));
        written << name;
    }
    return written;
}

} // namespace orvelle
