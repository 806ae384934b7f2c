#pragma once
// AstroSky data-sheet collections (.asd): a serialised .NET list of data sheets, each a person
// with a birth chart and life events.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>
#include <QList>

namespace orvelle {

struct AstroSkyLifeEvent {
    qint64 eventType = 0;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double longitude = 0, latitude = 0;
    QString locality, country, notes;
};

struct AstroSkyDataSheet {
    QString name;
    qint64 gender = 0;
    qint64 type = -1;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool gregorian = true;
    double longitude = 0, latitude = 0;
    QString locality, country, notes, address, email, telephone;
    qint64 timeZoneType = 4;
    qint64 zoneOffset = 0; // seconds east of Greenwich
    QList<AstroSkyLifeEvent> lifeEvents;
};

class AstroSkyBinaryReader {
public:
    static constexpr qint64 kMaxFileBytes = 67108864;
    // The sheets of the collection; a format error for the whole file.
    static QList<AstroSkyDataSheet> readDataSheets(const QByteArray& bytes);
};

class AstroSkyHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("AstroSky"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("Az .ASD adatlapgyűjteményből képleteket és életeseményeket is beolvas.");
    }
    QString descriptionEn() const override
    {
        return QStringLiteral("Imports charts and life events from an .ASD data-sheet collection.");
    }
    QString primaryExtension() const override { return QStringLiteral("asd"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // One chart per sheet; a sheet that fails adds "<file> · <name or adatlap n>: <why>".
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);
    static QString eventName(qint64 eventType, const QString& notes);
};

} // namespace orvelle
