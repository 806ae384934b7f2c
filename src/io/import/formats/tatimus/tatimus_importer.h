#pragma once
// Tatimus databases: a chart file (.ADB) joined with its five companion files into charts with
// life events, notes and tags.
#include "io/import/horoscope_format_importer.h"

#include <QHash>

namespace orvelle {

class TatimusHoroscopeImporter : public HoroscopeFormatImporter {
public:
    QString displayName() const override { return QStringLiteral("Tatimus"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A Tatimus adatbázisa hat összetartozó fájlból áll: .ADB, .EES, .ESE, .FEC, .HEL és "
                              ".MEG. Tedd őket ugyanabba a mappába.");
    }
    QString descriptionEn() const override
    {
        return QStringLiteral("Tatimus uses six companion files: .ADB, .EES, .ESE, .FEC, .HEL and .MEG. Keep them "
                              "in the same folder.");
    }
    QList<ImportFormatFile> fileRequirements() const override;
    HoroscopeImportBatch importFiles(const QStringList& files, const ImportContext& context) const override;

    // One database from the six files' bytes keyed by lower-case extension; any failure ends it.
    static QList<ImportedChart> parse(const QString& chartFile, const QHash<QString, QByteArray>& files,
                                      const ZoneLookup& zoneLookup);
};

} // namespace orvelle
