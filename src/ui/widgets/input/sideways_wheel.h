#pragma once
// A scroll area whose content can be wider than it: Shift with the wheel moves it sideways (the
// wheel alone still scrolls down), and it takes the keys on a click or Tab, so the arrows reach
// every column.
class QAbstractScrollArea;

namespace orvelle {

void scrollSidewaysWithShift(QAbstractScrollArea* area);

} // namespace orvelle
