/*
 * Shows a floating label beside the mouse, driven by an event filter on the child and its
 * descendants. Enter and move events go to showAt(), which creates the label on first need and
 * repositions it each time; the child's own leave or hide goes to hideTip(). Widgets added later
 * are picked up through ChildAdded.
 */
#include "ui/widgets/controls/cursor_tooltip.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace orvelle {

CursorTooltip::CursorTooltip(const QString& tooltip, QWidget* child, QWidget* parent)
    : QWidget(parent), m_text(tooltip), m_child(child)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    watch(child);
}

CursorTooltip::~CursorTooltip()
{
    // The label has no parent, so nothing else would take it down with this widget.
    hideTip();
}

void CursorTooltip::setTooltip(const QString& text)
{
    m_text = text;
    if (m_tip) {
        m_tip->setText(text);
        // Only the size is refreshed; the position is worked out again at the next mouse event.
        m_tip->adjustSize();
    }
}

void CursorTooltip::watch(QWidget* widget)
{
    // Without tracking, move events arrive only while a button is held. Installing the filter
    // twice on one widget does no harm, as Qt keeps a single entry.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget* w : widget->findChildren<QWidget*>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

QPoint CursorTooltip::placement(const QPoint& pos, const QSize& screen, const QSize& box)
{
    // The test uses the maximum width, not the box's own. On a 1920 by 1080 screen, a 120-wide box
    // for a mouse at (1700, 500) lands at (1566, 514), since 1700 + 14 + 260 passes 1920.
    const int x = pos.x() + kOffset + kMaxWidth > screen.width() ? pos.x() - kOffset - box.width()
                                                                  : pos.x() + kOffset;
    const int y = pos.y() + kOffset + kFlipHeight > screen.height() ? pos.y() - kFlipHeight
                                                                     : pos.y() + kOffset;
    return QPoint(x, y);
}

bool CursorTooltip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        showAt(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseMove:
        showAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        // Moving between the child's own widgets leaves only those; the box goes when the mouse
        // leaves the child as a whole.
        if (watched == m_child)
            hideTip();
        break;
    case QEvent::Hide:
        if (watched == m_child)
            hideTip();
        break;
    case QEvent::ChildAdded:
        // Children that are not widgets, such as layouts, fail the cast and are passed over.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watch(w);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CursorTooltip::showAt(const QPoint& globalPos)
{
    m_position = globalPos;
    if (!m_tip) {
        m_tip = new QLabel(m_text);
        m_tip->setObjectName(QStringLiteral("cursorTooltip"));
        m_tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        // The box must not catch the mouse itself, or it could draw the pointer away from the
        // child.
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
        m_tip->setAttribute(Qt::WA_DeleteOnClose);
        m_tip->setTextFormat(Qt::PlainText);
        m_tip->setWordWrap(true);
        m_tip->setMaximumWidth(kMaxWidth);
        m_tip->setContentsMargins(8, 4, 8, 4);
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setAutoFillBackground(true);
        m_tip->adjustSize();
    }
    QScreen* screen = m_child->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // Global positions are made relative to the screen and back: with a screen starting at x 1920,
    // a mouse at 2000 becomes 80, is placed at 94 and ends at 2014.
    m_tip->move(area.topLeft() + placement(globalPos - area.topLeft(), area.size(), m_tip->size()));
    if (!m_tip->isVisible())
        m_tip->show();
}

void CursorTooltip::hideTip()
{
    if (m_tip)
        m_tip->close();
    // Closing deletes the label only later, so the pointer is cleared now and the next showAt()
    // makes a new one.
    m_tip = nullptr;
}

} // namespace orvelle
