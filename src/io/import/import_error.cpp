/*
 * Turns a caught failure into text: format errors get a prefix, which the short form removes
 * again.
 */
#include "io/import/import_error.h"

namespace orvelle {

namespace {
const QString kPrefix = QStringLiteral("FormatException: ");
}

QString importErrorText(const std::exception& failure)
{
    if (const auto* format = dynamic_cast<const FormatError*>(&failure))
        return kPrefix + format->message();
    return QString::fromUtf8(failure.what());
}

QString shortImportError(const std::exception& failure)
{
    return shortImportError(importErrorText(failure));
}

QString shortImportError(const QString& textForm)
{
    QString text = textForm;
    // Only the first prefix is removed, wherever it stands; text without one stays as it is.
    if (const qsizetype at = text.indexOf(kPrefix); at >= 0)
        text.remove(at, kPrefix.size());
    return text;
}

} // namespace orvelle
