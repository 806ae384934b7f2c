/*
 * Splits the import into two format readers and a front that owns one of each. The front only
 * looks at which extensions are present and passes the full file list to the matching readers. In
 * each reader, parseFile loads a file and passes its bytes to a static parse, which needs no
 * importer object. The binary reader has a further stage, where readRecord fills a Record that
 * parse then checks and converts.
 */
#pragma once
// Solar Fire charts: binary .SFcht collections (layout version 3) and .dat chart lists, read by
// one reader each and joined by the one registered Solar Fire importer.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class SolarFire8HoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Solar Fire"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("Solar Fire 8 bináris .SFcht képletgyűjteményeket olvas be.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads Solar Fire 8 binary .SFcht chart collections."); }
    QString primaryExtension() const override { return QStringLiteral("sfcht"); }

    HoroscopeImportBatch importFiles(const QStringList& files, const ImportContext& context) const override;
    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // Two bytes of version, 80 of description and two of record count, then two that are not read.
    static constexpr qint64 kHeaderBytes = 86;
    static constexpr qint64 kFixedRecordBytes = 296;
    // The fixed part plus the four-byte notes length, for a record with no sub-charts and empty
    // notes.
    static constexpr qint64 kSmallestRecordBytes = 300;
    // The fixed head of a sub-chart, including the payload length at its end but not the payload.
    static constexpr qint64 kSubChartBytes = 119;

    // Holds the values as the file has them. Ranges, signs and codes are not dealt with until
    // parse converts the record, so check before using one elsewhere.
    struct Record {
        QString name, city, country;
        double longitude = 0, latitude = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        double zoneHours = 0;
        QString zoneAbbreviation;
        bool localMeanTime = false;
        int chartType = 0;
        QString sourceClassification;
        int houseSystemCode = 0;
        QString secondName;
        QString notes;
        // Position in the file just behind the notes, which is where the next record begins.
        qint64 endOffset = 0;
    };

    // The charts of one collection; record problem lines are added, a bad header is thrown.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);
    // The offset counts from the start of the file. Throws when the record is cut short or its
    // marker is wrong.
    static Record readRecord(const QByteArray& bytes, qint64 offset);
    // Zero bytes dropped, Windows-1252 letters mapped; not trimmed.
    static QString decodeWindows1252(const QByteArray& bytes, qint64 offset, qint64 length);
    static int houseSystem(int fileCode);
};

class SolarFireImportedDatHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("Solar Fire"); }
    QString descriptionHu() const override { return QStringLiteral("Solar Fire .dat fájlokból olvas be képleteket."); }
    QString descriptionEn() const override { return QStringLiteral("Reads charts from Solar Fire .dat files."); }
    QString primaryExtension() const override { return QStringLiteral("dat"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;
    // A faulty row adds a line to problems and the remaining rows are still read.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                      const ZoneLookup& zoneLookup);
};

// Builds on the general importer base, not the single-file one, because it covers two extensions.
class SolarFireHoroscopeImporter : public HoroscopeFormatImporter {
public:
    QString displayName() const override { return QStringLiteral("Solar Fire"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("Solar Fire .SFcht és .dat fájlokból olvas be képleteket.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads charts from Solar Fire .SFcht and .dat files."); }
    QList<ImportFormatFile> fileRequirements() const override
    {
        // Neither kind is marked as required, since one is enough; importFiles fails only when
        // both are absent.
        return {ImportFormatFile{QStringLiteral("sfcht"), false}, ImportFormatFile{QStringLiteral("dat"), false}};
    }
    HoroscopeImportBatch importFiles(const QStringList& files, const ImportContext& context) const override;

private:
    SolarFire8HoroscopeImporter m_binary;
    SolarFireImportedDatHoroscopeImporter m_dat;
};

} // namespace orvelle
