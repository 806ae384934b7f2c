#pragma once
// Urano Millenium databases (.mdb): the "Horoskope" table, exported as CSV by the mdb-export
// command of MDB Tools, which the user installs.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class UranoMilleniumHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Urano Millenium"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A Horoskope táblát olvassa be .MDB fájlból (MDB Tools szükséges).");
    }
    QString descriptionEn() const override
    {
        return QStringLiteral("Reads the Horoskope table from .MDB files (MDB Tools is required).");
    }
    QString primaryExtension() const override { return QStringLiteral("mdb"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // The command's standard output is never kept beyond this, and a run that does not end in
    // this time is killed.
    static constexpr qint64 kMaxOutputBytes = qint64(256) * 1024 * 1024;
    static constexpr int kTimeoutMs = 120000;

    // The table as the command printed it; one problem line per rejected record.
    static QList<ImportedChart> parseTable(const QByteArray& output, const QString& path, QStringList& problems,
                                           const ZoneLookup& zoneLookup);

    struct DateFields {
        qint64 year, month, day, hour, minute, second;
    };
    static DateFields parseDate(const QString& text);
    static double parseCoordinate(const QString& text, bool isLongitude);
};

} // namespace orvelle
