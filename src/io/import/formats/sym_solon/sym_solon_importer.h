#pragma once
// SymSolon client files (.sol): one person's birth data, contact data and comment in XML,
// one chart per file. Elements are found by a text search, not a parsed tree.
#include "io/import/horoscope_format_importer.h"

#include <QByteArray>

namespace orvelle {

class SymSolonHoroscopeImporter : public SingleFileHoroscopeImporter {
public:
    QString displayName() const override { return QStringLiteral("SymSolon"); }
    QString descriptionHu() const override
    {
        return QStringLiteral("A .SOL XML-fájlokból képletadatokat és megjegyzéseket olvas be.");
    }
    QString descriptionEn() const override { return QStringLiteral("Reads chart data and comments from .SOL XML files."); }
    QString primaryExtension() const override { return QStringLiteral("sol"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList& allFiles, QStringList& problems,
                                   const ImportContext& context) const override;

    // No chart without the client mark or without a usable date, time and place.
    static QList<ImportedChart> parse(const QByteArray& bytes, const QString& path, const ZoneLookup& zoneLookup);
    // The first element of that name (any case, attributes allowed), CDATA unwrapped, character
    // references resolved, trimmed; "" when there is none. Linear in the text however many
    // elements are left open.
    static QString xmlField(const QString& text, const QString& name);
};

} // namespace orvelle
