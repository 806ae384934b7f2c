#pragma once
// The marks of the primary correction: the colours of a direction's verdict and the status
// mark of a life event, shared by the life-event choosers and the correction tabs.
#include <QColor>
#include <QIcon>
#include <optional>

namespace orvelle {

struct PrimaryCorrectionResult;

namespace CorrectionMarks {

inline const QColor valid = QColor::fromRgb(0x4C, 0xAF, 0x50);           // green 500
inline const QColor withConjunction = QColor::fromRgb(0x42, 0xA5, 0xF5); // blue 400
inline const QColor onlyDeterminer = QColor::fromRgb(0xFF, 0xC1, 0x07);  // amber 500

struct EventStatus {
    bool filled = false;
    QColor color;
    bool operator==(const EventStatus&) const = default;
};

// The status of an event's result: none unless some direction matches; filled for a VALID
// verdict, outlined otherwise; green for VALID and WITH_CONJUNCTION, amber otherwise.
std::optional<EventStatus> eventStatus(const PrimaryCorrectionResult& result);
QIcon icon(const EventStatus& status);

} // namespace CorrectionMarks

} // namespace orvelle
