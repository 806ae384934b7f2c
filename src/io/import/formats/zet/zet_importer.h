#pragma once
// ZET 9 database files (.zbs): ";"-separated lines, the first a chart, every later one a life
// event of it marked with a leading "-".
#include "io/import/horoscope_format_importer.h"
#include "core/time/chart_date_time.h"

#include <QByteArray>

namespace orvelle {

class ZetHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("ZET 9"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("ZET .zbs adatbázisfájlokból képleteket és eseményeket olvas be.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads charts and events from ZET .zbs database files."); }
    QString primaryExtension() const override { return QStringLiteral("zbs"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // At most one chart; a record that cannot be read adds a problem line.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);

    struct Fields {
        int a, b, c;
    };
    // (day, month, year) and (hour, minute, second) as written; ranges are checked later.
    static Fields parseDate(const QString& text);
    static Fields parseTime(const QString& text);
    // A UTC date-time that must not roll over.
    static ChartDateTime parseDateTime(const QString& date, const QString& time);
    // Seconds east of Greenwich.
    static int parseTimezone(const QString& text);
    static double parseCoordinate(const QString& text, bool isLatitude);
    static QString parseComment(const QStringList& fields);
};

} // namespace orvelle
