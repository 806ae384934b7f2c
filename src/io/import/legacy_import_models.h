#pragma once
// What the importers hand to the wizard: the charts read, with their source and whether they
// may be saved, and the problem lines of files and records that could not be read.
#include "storage/horoscope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvelle {

// One kind of file a format needs: extension in lower case without the dot.
struct ImportFormatFile {
    QString extension;
    bool required = true;
};

// A chart read from a foreign file; made only by ImportedChartFactory.
struct ImportedChart {
    RadixHoroscopePtr horoscope; // not stored: no id, no result, not modified
    QString sourcePath;
    bool importable = true;
    std::optional<QString> problem;
    // Problem lines about what the factory had to leave out of the chart (a life event that
    // would collide with another on the stored key); the batch takes them over.
    QStringList notices;
};

struct HoroscopeImportBatch {
    QList<ImportedChart> charts;
    QStringList problems;

    // Appends the charts in order, and their notices to the problems.
    void add(const QList<ImportedChart>& read);
};

struct LegacyImportResult {
    QList<ImportedChart> charts;
    QStringList problems;

    int importableCount() const;
};

// The time-zone name at a position; throws when it cannot tell. Injected so that readers run
// without the boundary asset in tests.
using ZoneLookup = std::function<QString(const GeoPosition& position)>;

// What one run of an importer works with: the zone lookup, and a check asked between files so
// that a scan nobody waits for any more stops early.
struct ImportContext {
    ZoneLookup zoneLookup;
    std::function<bool()> cancelled;

    bool isCancelled() const { return cancelled && cancelled(); }
    // The offline boundary lookup, not cancellable.
    static ImportContext standard();
};

} // namespace orvelle
