#pragma once
// Astrologos4free chart lists (.ast): comma-separated records, one chart per row.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class Astrologos4freeHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Astrologos4free"); }
    QString descriptionHu() const override { return QStringLiteral("Az .AST fájl képletadatokat tartalmazó CSV-lista."); }
    QString descriptionEn() const override { return QStringLiteral("The .AST file is a CSV list of chart records."); }
    QString primaryExtension() const override { return QStringLiteral("ast"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // Rows of at least 13 fields give one chart each; a record the factory refuses fails the
    // whole file.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, const ZoneLookup& zoneLookup);
};

} // namespace orvelle
