#pragma once
// The parts the technique frames build their toolbars and headers from: the common toolbar
// buttons, a call of the page that outlives it safely, the row of year steps around a centre
// control, and the thin bar shown while a frame computes.
#include "ui/frames/frame_widget.h"
#include "ui/widgets/overlays/guarded.h"

#include <QList>
#include <QPointer>
#include <functional>

class QHBoxLayout;
class QProgressBar;
class QToolButton;

namespace orvelle::FrameToolbar {

// The page's member, called through guarded while the page lives; nothing once it is gone.
template <class Page>
std::function<void()> call(Page* page, void (Page::*member)())
{
    return [self = QPointer<Page>(page), member] {
        if (self)
            guarded(self, [&] { (self.data()->*member)(); });
    };
}

// The same for any call on the page.
template <class Page>
std::function<void()> call(Page* page, std::function<void(Page&)> body)
{
    return [self = QPointer<Page>(page), body = std::move(body)] {
        if (self)
            guarded(self, [&] { body(*self); });
    };
}

// "Beállítás a pontos időre"/"Set current time".
FrameToolbarItem currentTime(std::function<void()> action);
// "Beállítás a mai napra"/"Set current day".
FrameToolbarItem currentDay(std::function<void()> action);
// "Tartózkodási hely beállítása"/"Set place".
FrameToolbarItem place(std::function<void()> action);
// "Megnyitás"/"Open"; no action: disabled.
FrameToolbarItem open(std::function<void()> action);
// "Exportálás"/"Export".
FrameToolbarItem exportFile(std::function<void()> action);

// A centred row: «, previous, the centre control, next and ». A button steps by -5, -1, 1 or 5
// (guarded); the buttons are named name + "Step" + the step and come back in that order. The
// centre is made between the buttons, so the keys reach the controls from left to right.
QHBoxLayout* stepRow(QWidget* page, const QString& name, const std::function<QWidget*()>& makeCentre,
                     std::function<void(int)> step, QList<QToolButton*>& buttons);
// The button of a step row stepping by n (-5, -1, 1 or 5), or null.
QToolButton* stepButton(const QList<QToolButton*>& buttons, int n);

// The thin running bar over a frame's table while it computes.
QProgressBar* busyBar(QWidget* parent);

} // namespace orvelle::FrameToolbar
