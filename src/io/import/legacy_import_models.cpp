/*
 * Gathers charts and problem lines and keeps the number of subjects the lines are about.
 * countedProblems marks how far that count has come, so new lines must go at the end of problems.
 */
#include "io/import/legacy_import_models.h"

#include <QSet>

namespace orvelle {

void HoroscopeImportBatch::add(const QList<ImportedChart>& read)
{
    for (const ImportedChart& chart : read) {
        charts.append(chart);
        problems.append(chart.notices);
    }
}

void HoroscopeImportBatch::countProblems()
{
    // The set lasts for one call, so a subject met again in a later call counts anew.
    QSet<QString> subjects;
    for (qsizetype i = countedProblems; i < problems.size(); ++i) {
        const QString& line = problems[i];
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        subjects.insert(colon < 0 ? line : line.left(colon));
    }
    problemCount += int(subjects.size());
    countedProblems = problems.size();
}

void HoroscopeImportBatch::append(const HoroscopeImportBatch& other)
{
    countProblems();
    charts += other.charts;
    problems += other.problems;
    problemCount += other.problemCount;
    // With 3 lines here and 2 of 4 counted there, this gives 5, and the last call counts only the
    // remaining 2.
    countedProblems += other.countedProblems;
    countProblems();
}

int LegacyImportResult::importableCount() const
{
    int n = 0;
    for (const ImportedChart& c : charts)
        n += c.importable ? 1 : 0;
    return n;
}

ImportContext ImportContext::standard()
{
    return {[](const GeoPosition& position) { return position.toTimeZoneName(); }, {}};
}

} // namespace orvelle
