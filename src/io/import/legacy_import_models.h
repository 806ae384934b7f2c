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
    // How many files and records the problem lines counted so far are about. One file's lines
    // about the same subject (the text before ": ": the file, or one of its records) count once:
    // a reader may name a file it rejects, and the file loop names it again.
    int problemCount = 0;
    qsizetype countedProblems = 0;

    // Appends the charts in order, and their notices to the problems.
    void add(const QList<ImportedChart>& read);
    // Counts the problem lines added since the last count, as the lines of one file.
    void countProblems();
    // Appends another batch's charts, problems and count (counting this one's first).
    void append(const HoroscopeImportBatch& other);
};

struct LegacyImportResult {
    QList<ImportedChart> charts;
    QStringList problems;
    // Files and records the problems are about, each once (the summary's number).
    int problemCount = 0;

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
