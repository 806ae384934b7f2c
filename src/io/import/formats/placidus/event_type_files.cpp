/*
 * Chooses the .etd file to use with a chart file, trying the chart's own folder before the whole
 * list and, in each, the standard name before a lone candidate.
 */
#include "io/import/formats/placidus/event_type_files.h"

#include "io/import/import_file_utils.h"

namespace orvelle {

namespace {

bool isStandardName(const QString& path)
{
    return ImportFileUtils::baseName(path).toLower() == QLatin1String("placevtyp.etd");
}

} // namespace

std::optional<QString> PlacidusEventTypeFiles::find(const QStringList& allFiles, const QString& chartFile)
{
    const QStringList candidates = ImportFileUtils::filesWithExtension(allFiles, QStringLiteral("etd"));
    QStringList sameFolder;
    for (const QString& c : candidates)
        if (ImportFileUtils::inSameFolder(c, chartFile))
            sameFolder << c;
    for (const QString& c : sameFolder)
        if (isStandardName(c))
            return c;
    if (sameFolder.size() == 1)
        return sameFolder.first();
    QStringList standard;
    for (const QString& c : candidates)
        if (isStandardName(c))
            standard << c;
    // Outside the chart's folder the standard name counts only if it occurs once; with two such
    // files the choice would be a guess, and the result is empty.
    if (standard.size() == 1)
        return standard.first();
    if (candidates.size() == 1)
        return candidates.first();
    return std::nullopt;
}

} // namespace orvelle
