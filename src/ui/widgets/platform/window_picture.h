#pragma once
// Pages in a created window's picture (its backing store) on a pool thread.
//
// A window's first frame writes every pixel, and each first touch of a page costs a fault,
// which on a virtual machine takes longer than drawing the page. The kernel fills the pages in
// without changing what they hold, so the window may build and draw meanwhile. A no-op where the
// kernel cannot populate ahead (before Linux 5.14) or the picture is not an image in memory.
class QWidget;

namespace orvelle {

void pageInWindowPicture(QWidget* window);

} // namespace orvelle
