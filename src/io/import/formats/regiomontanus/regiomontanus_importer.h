#pragma once
// Regiomontanus chart files (.szk): INI sections, one chart per file from "BirthInfo".
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class RegiomontanusHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Regiomontanus"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A .SZK fájl BirthInfo szakaszából olvassa be a képlet adatait.");
    }
    QString descriptionEn() const override
    {
        return QStringLiteral("Reads chart data from the BirthInfo section of .SZK files.");
    }
    QString primaryExtension() const override { return QStringLiteral("szk"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // At most one chart: none without a "BirthInfo" section.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, const ZoneLookup& zoneLookup);
    // "T", "TRUE", "1" or "YES" in any case.
    static bool isTrue(const QString& value);
};

} // namespace orvelle
