#include "ui/widgets/input/sideways_wheel.h"

#include "ui/widgets/input/keyboard_widget.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvelle {

namespace {

class SidewaysWheel : public QObject {
public:
    explicit SidewaysWheel(QAbstractScrollArea* area) : QObject(area), m_area(area)
    {
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || watched != m_area->viewport())
            return QObject::eventFilter(watched, event);
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_area->horizontalScrollBar();
        if (!wheel->modifiers().testFlag(Qt::ShiftModifier) || bar->maximum() <= bar->minimum())
            return QObject::eventFilter(watched, event);
        // The slider takes Shift for a page's step: it is handed the turn without it, sideways.
        const QPoint delta = wheel->angleDelta();
        const int turn = delta.y() != 0 ? delta.y() : delta.x();
        QWheelEvent sideways(wheel->position(), wheel->globalPosition(), QPoint(), QPoint(turn, 0), wheel->buttons(),
                             wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(bar, &sideways);
        return true;
    }

private:
    QAbstractScrollArea* m_area;
};

} // namespace

void scrollSidewaysWithShift(QAbstractScrollArea* area)
{
    // A click on the content or Tab gives it the keys: the arrows move it as the wheel does.
    area->setFocusPolicy(Qt::StrongFocus);
    area->setProperty(kKeepsItsKeys, true);
    new SidewaysWheel(area);
}

} // namespace orvelle
