#pragma once
// The transit contacts as a one-sheet workbook: Radix (house, sign, point), Tranzit (house,
// sign, point) and the exact aspect.
#include "calc/transits.h"

#include <QByteArray>

namespace orvelle {

class TransitsExporter {
public:
    // The natal houses come from the current chart.
    static QByteArray exportToXLSX(const TransitsResult& transits, const QString& title);
    static QByteArray exportToXLSX(const TransitsResult& transits, const QString& title,
                                   const QList<HouseCuspInfoPtr>& natalHouses);
};

} // namespace orvelle
