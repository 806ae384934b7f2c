#pragma once
// The ULIKE pattern of a name search: the search anywhere in the name. "%" and "_" typed by the
// user stay wildcards.
#include <QString>

#include <string>

namespace orvelle {

inline std::string likePatternContaining(const QString& search)
{
    return (QStringLiteral("%") + search + QStringLiteral("%")).toStdString();
}

} // namespace orvelle
