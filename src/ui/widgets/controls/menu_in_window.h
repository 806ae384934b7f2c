#pragma once
// Popup menus opened from the window's right-hand controls.
class QMenu;

namespace orvelle {

// The toolkit keeps a menu on the screen only: opened from a control near the window's right
// edge (a button that ends a row, a click close to the edge) it would stand past the window.
// Each time it is shown, the menu is moved back inside the window of the widget it belongs to
// (its parent), leftwards from the right edge and no further left than the left one.
void keepMenuInWindow(QMenu* menu);

} // namespace orvelle
