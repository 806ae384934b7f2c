#pragma once
// The registry of the foreign chart formats in their fixed order, and the folder scan that
// hands a folder's files to one of them.
#include "io/import/horoscope_format_importer.h"

#include <QList>

namespace orvelle {

class LegacyHoroscopeImporter {
public:
    // One shared instance of each importer, made once, in the order the wizard lists them.
    static const QList<const HoroscopeFormatImporter*>& formats();

    // Every file under the folder (links neither followed nor listed), ordered by lower-cased
    // base name across all subfolders, read by the importer. "A kiválasztott mappa nem érhető
    // el." when the folder does not exist.
    static LegacyImportResult scanDirectory(const QString& folder, const HoroscopeFormatImporter& importer,
                                            const ImportContext& context = ImportContext::standard());
};

} // namespace orvelle
