/*
 * Turns a correction result into a status of fill and colour, and a status into its icon.
 */
#include "ui/widgets/glyphs/correction_marks.h"

#include "calc/primary_correction.h"
#include "ui/widgets/style/icons.h"

namespace orvelle {

std::optional<CorrectionMarks::EventStatus> CorrectionMarks::eventStatus(const PrimaryCorrectionResult& result)
{
    // Leaves before the matching type is read, so a result that is not valid has no mark.
    if (!result.isValid())
        return std::nullopt;
    const PrimaryDirectionMatchingType type = result.matchingType();
    const bool green = type == PrimaryDirectionMatchingType::VALID || type == PrimaryDirectionMatchingType::WITH_CONJUNCTION;
    // WITH_CONJUNCTION comes out green but outlined; the blue colour has no part here.
    return EventStatus{type == PrimaryDirectionMatchingType::VALID, green ? valid : onlyDeterminer};
}

QIcon CorrectionMarks::icon(const EventStatus& status)
{
    return Icons::icon(status.filled ? Icon::successFilled : Icon::success, status.color);
}

} // namespace orvelle
