#pragma once
// Placidus chart files (.hor): one binary chart with that person's life events, whose houses
// come from the event-type file (PLACEVTYP.ETD) when the scan holds one.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>
#include <QMap>
#include <optional>

namespace orvelle {

class PlacidusHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Placidus"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A .HOR fájlok mellett a PLACEVTYP.ETD eseménytípus-fájl is beolvasható, ha elérhető.");
    }
    QString descriptionEn() const override
    {
        return QStringLiteral("PLACEVTYP.ETD can also be read alongside the .HOR files when available.");
    }
    QString primaryExtension() const override { return QStringLiteral("hor"); }
    QList<ImportFormatFile> fileRequirements() const override
    {
        return {ImportFormatFile{QStringLiteral("hor"), true}, ImportFormatFile{QStringLiteral("etd"), false}};
    }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    using EventTypes = QMap<QString, QList<int>>;

    // No chart when the magic is wrong; every other failure is thrown.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path,
                                      const std::optional<QByteArray>& eventTypeBytes, const ZoneLookup& zoneLookup);
    // Event name (case kept) to its ascending houses; empty without the magic.
    static EventTypes parseEventTypes(const QByteArray& bytes);
    // The same, but a file cut short gives an empty map.
    static EventTypes tryParseEventTypes(const QByteArray& bytes);
};

} // namespace orvelle
