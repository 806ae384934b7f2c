#pragma once
// Morinus chart files (.hor): one chart per file as 27 pickled values.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class MorinusHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Morinus"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A Morinus .HOR horoszkópfájlok mindegyike egy képletet tartalmaz.");
    }
    QString descriptionEn() const override { return QStringLiteral("Each Morinus .HOR horoscope file contains one chart."); }
    QString primaryExtension() const override { return QStringLiteral("hor"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // One chart, or none when a value or the date is refused (a format error); any other
    // failure leaves.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, const ZoneLookup& zoneLookup);
};

} // namespace orvelle
