/*
 * Runs a single-file format over the matching files in turn and gathers charts and problem lines
 * in one batch. Only the lack of a matching file fails the whole import.
 */
#include "io/import/horoscope_format_importer.h"

#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"

namespace orvelle {

QList<ImportFormatFile> HoroscopeFormatImporter::fileRequirements() const
{
    return {ImportFormatFile{primaryExtension(), true}};
}

HoroscopeImportBatch SingleFileHoroscopeImporter::importFiles(const QStringList& files,
                                                              const ImportContext& context) const
{
    const QStringList kept = ImportFileUtils::filesWithExtension(files, primaryExtension());
    if (kept.isEmpty())
        throw FormatError(QStringLiteral("A mappában nem található .") + primaryExtension().toUpper()
                          + QStringLiteral(" fájl."));
    HoroscopeImportBatch batch;
    for (const QString& file : kept) {
        // Cancelling takes effect between files, and what was read so far is still returned.
        if (context.isCancelled())
            break;
        const QString base = ImportFileUtils::baseName(file);
        try {
            // parseFile writes straight into the batch's problems, so record lines added before it
            // throws are kept.
            const QList<ImportedChart> charts = parseFile(file, files, batch.problems, context);
            batch.add(charts);
            if (charts.isEmpty())
                batch.problems.append(base + QStringLiteral(": a fájl nem tartalmaz felismerhető képletet."));
        } catch (const std::exception& e) {
            batch.problems.append(base + QStringLiteral(": ") + shortImportError(e));
        }
        batch.countProblems();
    }
    return batch;
}

} // namespace orvelle
