/*
 * Keeps one importer object per known format and runs a chosen one over a folder. scanDirectory
 * lists the files, sorts them, passes the whole list to the importer in a single call and turns
 * the batch it gets back into the result.
 */
#include "io/import/legacy_horoscope_importer.h"

#include "io/import/astrosky/astro_sky_importer.h"
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"
#include "io/import/formats/janus4/janus4_importer.h"
#include "io/import/formats/janus6/janus6_importer.h"
#include "io/import/formats/morinus/morinus_importer.h"
#include "io/import/formats/placidus/placidus_importer.h"
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"
#include "io/import/formats/solar_fire/solar_fire_importer.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"
#include "io/import/formats/tatimus/tatimus_importer.h"
#include "io/import/formats/timepassages/timepassages_importer.h"
#include "io/import/formats/urano_millenium/urano_millenium_importer.h"
#include "io/import/formats/zet/zet_importer.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"

#include <QFileInfo>
#include <algorithm>

namespace orvelle {

const QList<const HoroscopeFormatImporter*>& LegacyHoroscopeImporter::formats()
{
    // Function-local statics are built on the first call, safely even when threads race for it,
    // and live until the program ends. The list holds plain pointers to them, so callers may keep
    // a pointer but must not delete it.
    static const Astrologos4freeHoroscopeImporter astrologos4free;
    static const AstroSkyHoroscopeImporter astrosky;
    static const Janus4HoroscopeImporter janus4;
    static const Janus6HoroscopeImporter janus6;
    static const MorinusHoroscopeImporter morinus;
    static const PlacidusHoroscopeImporter placidus;
    static const RegiomontanusHoroscopeImporter regiomontanus;
    static const SymSolonHoroscopeImporter symSolon;
    static const SolarFireHoroscopeImporter solarFire;
    static const TatimusHoroscopeImporter tatimus;
    static const TimePassagesHoroscopeImporter timePassages;
    static const UranoMilleniumHoroscopeImporter urano;
    static const ZetHoroscopeImporter zet;
    static const QList<const HoroscopeFormatImporter*> all = {
        &astrologos4free,
        &astrosky,
        &janus4,
        &janus6,
        &morinus,
        &placidus,
        &regiomontanus,
        &symSolon,
        &solarFire,
        &tatimus,
        &timePassages,
        &urano,
        &zet,
    };
    return all;
}

LegacyImportResult LegacyHoroscopeImporter::scanDirectory(const QString& folder,
                                                          const HoroscopeFormatImporter& importer,
                                                          const ImportContext& context)
{
    // A path that names a regular file is turned away here too, with the same message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw FormatError(QStringLiteral("A kiválasztott mappa nem érhető el."));
    QStringList files = ImportFileUtils::listFiles(folder);
    // The listing has no order of its own, so it is sorted here. Names compare by character code,
    // not by the rules of a language: "Zeta" comes after "alma", but "álom" after both. Files of
    // equal name in different subfolders stay in the order listed.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return ImportFileUtils::baseName(a).toLower() < ImportFileUtils::baseName(b).toLower();
    });
    HoroscopeImportBatch batch = importer.importFiles(files, context);
    // Counts the lines the importer left uncounted. It must run before problemCount is copied into
    // the result; lines counted earlier are not counted twice.
    batch.countProblems();
    return {batch.charts, batch.problems, batch.problemCount};
}

} // namespace orvelle
