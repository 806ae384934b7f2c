#pragma once
// What every importer of a foreign chart format is, and the base of the formats whose files
// are read one by one. Importers hold no state between runs; one instance of each is shared.
#include "io/import/legacy_import_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle {

class HoroscopeFormatImporter {
public:
    virtual ~HoroscopeFormatImporter() = default;

    virtual QString displayName() const = 0;
    virtual QString descriptionHu() const = 0;
    virtual QString descriptionEn() const = 0;
    // Lower case, without the dot; empty for formats that pick their files themselves.
    virtual QString primaryExtension() const { return {}; }
    // Default: one required kind of the primary extension.
    virtual QList<ImportFormatFile> fileRequirements() const;

    // Reads what the format needs of the files. Fails as a whole (a FormatError) only when
    // nothing can be read; per-file and per-record failures become problem lines.
    virtual HoroscopeImportBatch importFiles(const QStringList& files, const ImportContext& context) const = 0;
};

class SingleFileHoroscopeImporter : public HoroscopeFormatImporter {
public:
    // The files of the primary extension, one after another in the given order; a file that
    // yields nothing or fails becomes one problem line and the next file is read.
    HoroscopeImportBatch importFiles(const QStringList& files, const ImportContext& context) const override;

    // The charts of one file in record order; may add record problem lines; fails when the
    // whole file is unusable. `allFiles` lets a format find companion files.
    virtual QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                           const ImportContext& context) const = 0;
};

} // namespace orvelle
