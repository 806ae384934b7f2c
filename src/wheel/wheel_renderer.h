#pragma once
// Painting a wheel into an image. Qt 6.4's raster engine hands every batch of more than about
// a hundred spans to the global thread pool and waits for it; on machines where waking a
// thread is slow that costs far more than the fill itself (a frame of the wheel took 40 ms
// instead of 3). Work run on a thread of that pool fills inline, so wheel frames are drawn
// there while the caller waits.
#include "wheel/astrogram_painter.h"

#include <QImage>
#include <QTransform>
#include <functional>

namespace orvelle::WheelRenderer {

// Runs `work` on a thread of the global pool (inline when already on one) with the calling
// thread's engine context, and waits; an exception of the work is rethrown here. Work asked for
// from the UI thread runs on one and the same pool thread while the application runs.
void runRasterWork(const std::function<void()>& work);

// Queues `work` on the thread that draws the UI thread's frames and returns at once; asked from
// the UI thread only (elsewhere it does nothing). Frames asked for later wait for it. Work not
// begun when the application ends is dropped; a failure of it is logged.
void runRasterWorkLater(std::function<void()> work);

// Runs `work` on a third resident thread and waits, from the UI thread (elsewhere as
// runRasterWork): for a frame that must not queue behind a drawing on the frame thread.
void runRasterWorkAside(const std::function<void()>& work);

// Waits, on the UI thread, until the work it queued on the frame thread has ended (elsewhere it
// returns at once): for a painter a frame may still be drawing in the background.
void settle();

// Runs `beside` on a second resident thread of the global pool while `here` runs on the calling
// thread, and returns when both have ended, rethrowing a failure of either: for a frame whose
// drawing falls into parts that touch different pixels. Without an application both run here.
void runRasterWorkBeside(const std::function<void()>& beside, const std::function<void()>& here);

// Paints the painter into the image through `transform` (drawing space to image pixels),
// antialiased, on top of what the image holds.
void render(AstrogramPainter& painter, QImage& image, const QTransform& transform);

// The transform that shows the painter's whole drawing space centred in a size, with a margin
// in drawing-space units around it.
QTransform fit(const AstrogramPainter& painter, const QSizeF& size, double margin = 0);

} // namespace orvelle::WheelRenderer
