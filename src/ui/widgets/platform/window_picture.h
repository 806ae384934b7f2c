#pragma once
// Pages in a created window's picture (its backing store) on a pool thread.
//
// A window's first frame writes every pixel, and each first touch of a page costs a fault,
// which on a virtual machine takes longer than drawing the page: the kernel's fault, and on
// hypervisors that shadow the page tables a second one, paid on the first access from user
// space, which populating the pages in the kernel does not pay. So the pool thread has the
// kernel populate the pages and then reads one byte of each. The kernel fills the pages in
// without changing what they hold, so the window may build meanwhile. The reads stop before the
// window paints or replaces its picture, so they never meet a write or a freed picture.
// A no-op where the kernel cannot populate ahead (before Linux 5.14) or the picture is not an
// image in memory.
class QWidget;

namespace orvelle {

enum class FirstFrame {
    // The window paints whenever Qt asks; the reads end there, the rest falls to the painting.
    atOnce,
    // An exposure that comes while the pool thread is at it waits for it, as long as it goes on:
    // the event loop runs meanwhile, where the first frame would otherwise spend the same time
    // faulting. Not when the pool has no thread free for it.
    afterPageIn,
};

// Pages the picture in at the window's present size; a new call replaces the one before.
void pageInWindowPicture(QWidget* window, FirstFrame first = FirstFrame::atOnce);

} // namespace orvelle
