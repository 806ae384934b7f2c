/*
 * Sets the no-focus policy on a widget and its descendants and installs one event filter on them,
 * which handles children that arrive later. The filter belongs to the root widget and dies with
 * it. NoFocus lays its child out before calling apply, so the walk finds it.
 */
#include "ui/widgets/input/no_focus.h"

#include <QChildEvent>
#include <QHBoxLayout>

namespace orvelle {

namespace {

class NoFocusFilter : public QObject {
public:
    using QObject::QObject;

    void cover(QWidget* widget)
    {
        widget->setFocusPolicy(Qt::NoFocus);
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            cover(child);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // ChildAdded can arrive before a subclass constructor has set its own policy;
        // ChildPolished gives a second look.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                if (child->focusPolicy() != Qt::NoFocus)
                    cover(child);
        }
        return false;
    }
};

} // namespace

NoFocus::NoFocus(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    apply(this);
}

void NoFocus::apply(QWidget* widget)
{
    (new NoFocusFilter(widget))->cover(widget);
}

} // namespace orvelle
