#pragma once
// Janus 4 chart lists (.jie): one chart per line, fields separated by "^".
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class Janus4HoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Janus 4"); }
    QString descriptionHu() const override { return QStringLiteral("A .JIE fájlokból képleteket olvas be."); }
    QString descriptionEn() const override { return QStringLiteral("Reads charts from .JIE files."); }
    QString primaryExtension() const override { return QStringLiteral("jie"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // One chart per non-empty line; a line that fails adds "<file> · <line>. rekord: <why>".
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);

    struct ClockTime {
        int hour = 0;
        int minute = 0;
        int second = 0;
    };
    static ClockTime parseTime(const QString& text);
    // Seconds east of Greenwich.
    static int parseTimezone(const QString& text);
    // Decimal degrees, negative for W and S.
    static double parseCoordinate(const QString& text, bool longitude);
};

} // namespace orvelle
