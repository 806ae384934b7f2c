#pragma once
// TimePassages chart files (.chw): one birth chart as a fixed sequence of text lines.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class TimePassagesHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("TimePassages"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("TimePassages .CHW képletfájlokból olvas be születési adatokat.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads birth chart data from TimePassages .CHW files."); }
    QString primaryExtension() const override { return QStringLiteral("chw"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // No chart or one; a file that cannot be read adds one problem line and gives none.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);

    struct Date {
        int year, month, day;
    };
    struct Time {
        int hour, minute, second;
    };
    static Date parseDate(const QString& text);
    static Time parseTime(const QString& text);
    static double parseNumber(const QString& text);
    static bool parseDaylightSaving(const QString& text);
    // Signed decimal degrees, north and east positive.
    static double parseCoordinate(const QString& text, bool isLatitude);
};

} // namespace orvelle
