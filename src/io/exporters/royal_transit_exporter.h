#pragma once
// The royal-transit contacts of one moment as a one-sheet workbook.
#include "calc/transits.h"

#include <QByteArray>

namespace orvelle {

class RoyalTransitExporter {
public:
    static QByteArray exportToXLSX(const RoyalTransitResult& result, const QString& title);
};

} // namespace orvelle
