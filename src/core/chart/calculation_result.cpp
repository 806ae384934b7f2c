/*
 * Copies a chart memberwise, then detaches its non-null axes, so that changing their plotPosition
 * leaves the source alone.
 */
#include "core/chart/calculation_result.h"

namespace orvelle {

CalculationResult CalculationResult::copyWith() const
{
    CalculationResult copy = *this;
    if (ASC)
        copy.ASC = ASC->copyWith();
    if (MC)
        copy.MC = MC->copyWith();
    copy.mundaneCorrection = mundaneCorrection.copyWith();
    return copy;
}

} // namespace orvelle
