#pragma once
// The six files of a Tatimus database: the reader of their length-prefixed fields, the rows
// kept between files, and how a chart file finds its companions.
#include "io/import/little_endian_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvelle {

class LegacyLengthPrefixedReader : public LittleEndianReader {
public:
    using LittleEndianReader::LittleEndianReader;

    // A length byte and n bytes; the first min(length, n) of them, decoded and trimmed.
    // "Hiányos Tatimus szövegmező." when fewer than n + 1 bytes remain.
    QString readString(int n);
};

struct ImportedPlace {
    QString city;
    QString country;
    qint64 zoneOffset = 0;
    qint64 longitudeDegree = 0, longitudeMinute = 0, longitudeSecond = 0;
    qint64 latitudeDegree = 0, latitudeMinute = 0, latitudeSecond = 0;

    // Decimal degrees, the sign of the file value over the whole coordinate.
    double longitude() const;
    double latitude() const;
};

struct ImportedEvent {
    QString name;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    qint64 priority = 1;
    QString placeName;
};

class TatimusCompanionFiles {
public:
    // The files of that extension named like the chart file: those beside it first, then those
    // anywhere in the scan, then the only file of that extension; the caller wants exactly one.
    static QStringList matching(const QStringList& allFiles, const QString& chartFile, const QString& extension);
};

} // namespace orvelle
