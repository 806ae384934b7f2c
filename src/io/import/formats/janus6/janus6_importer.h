#pragma once
// Janus 6 chart files (.chd): fixed records of 61,159 bytes, one chart each, little-endian.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class Janus6HoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    static constexpr qint64 kRecordBytes = 61159;
    static constexpr qint64 kMaxFileBytes = 134217728;

    QString displayName() const override { return QStringLiteral("Janus 6"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A .CHD fájlokból képletadatokat és leírásokat olvas be.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads chart data and descriptions from .CHD files."); }
    QString primaryExtension() const override { return QStringLiteral("chd"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // One chart per chart record; a record that fails adds "<file> · <n>. rekord: <why>".
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);
};

} // namespace orvelle
