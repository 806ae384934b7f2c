#pragma once
// The icons of the wheel page's controls, drawn in a colour of the theme.
#include <QColor>
#include <QIcon>

namespace orvelle::WheelIcons {

enum class Kind { fitFilled, fitOutline, zoomOut, zoomIn, measure, stepper };

// A 24 x 24 icon; `shadow` adds the faint drop shadow of the fit and zoom icons.
QIcon icon(Kind kind, const QColor& color, bool shadow = false);

} // namespace orvelle::WheelIcons
