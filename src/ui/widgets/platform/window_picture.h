#pragma once
// Pages in a created window's picture (its backing store) on a pool thread.
//
// A window's first frame writes every pixel, and each first touch of a page costs a fault,
// which on a virtual machine takes longer than drawing the page. The kernel fills the pages in
// without changing what they hold, so the window may be built meanwhile. Where the
// hypervisor shadows the page tables, the first access from user space faults again, which
// populating in the kernel does not spare: for that the pool thread also reads one byte of each
// page, and those reads stop before the window paints or replaces its picture, so they never
// meet a write or a freed picture. A no-op where the kernel cannot populate ahead (before Linux
// 5.14) or the picture is not an image in memory.
class QWidget;

namespace orvelle {

// Pages the picture in at the window's present size; a new call replaces the one before. An
// exposure that comes while the pool thread reads the pages waits for it, as long as it goes on:
// the event loop runs meanwhile, where the first frame would otherwise spend the same time
// faulting. Not when the pool has no thread free for it.
void pageInWindowPicture(QWidget* window);

} // namespace orvelle
