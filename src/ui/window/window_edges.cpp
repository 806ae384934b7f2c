/*
 * Lets the user resize a window by dragging its border, with the resize itself left to the window
 * system. An event filter on the widget keeps track of its native window, and the same filter on
 * that native window handles the mouse. Moves go through edgesAt() and show() to set the cursor,
 * and a left press on an edge starts the resize. m_shown remembers the edges the cursor stands
 * for, so it is touched only when they change.
 */
#include "ui/window/window_edges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvelle {

WindowEdges::WindowEdges(QWidget* window) : QObject(window), m_window(window)
{
    startResize = [](QWindow* handle, Qt::Edges edges) { return handle->startSystemResize(edges); };
    window->installEventFilter(this);
    // Covers a window whose native handle already exists; otherwise attach() finds null and the
    // Show event brings it back.
    attach();
}

// With width 100 and grip 6, x below 6 is left and x from 94 is right. Both axes can match, which
// makes a corner. In a window narrower than two grips, left and top win.
Qt::Edges WindowEdges::edgesAt(const QSize& size, const QPointF& pos, int grip)
{
    Qt::Edges edges;
    if (pos.x() < grip)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= size.width() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < grip)
        edges |= Qt::TopEdge;
    else if (pos.y() >= size.height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape WindowEdges::cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share one diagonal, top-right and bottom-left the other.
        const bool falling = ((edges & Qt::LeftEdge) && (edges & Qt::TopEdge)) ||
                             ((edges & Qt::RightEdge) && (edges & Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void WindowEdges::attach()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    // The old handle must lose the filter, or its events would keep arriving here.
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

void WindowEdges::show(Qt::Edges edges, const QPointF& at)
{
    // Also leaves the cursor alone while the pointer moves about inside, where no edge is shown.
    if (edges == m_shown || !m_handle)
        return;
    m_shown = edges;
    if (edges) {
        m_handle->setCursor(cursorFor(edges));
        return;
    }
    // Back inside: the shape of whatever is under the pointer.
    QWidget* under = m_window->childAt(at.toPoint());
    m_handle->setCursor((under ? under : m_window.data())->cursor());
}

bool WindowEdges::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        return false;
    }
    if (watched != m_handle || !m_window)
        return false;
    // A maximised or full-screen window has no edges to drag.
    const bool resizable = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A move with a button held belongs to a drag already under way, such as a selection in a
        // control.
        if (e->buttons() != Qt::NoButton)
            return false;
        const Qt::Edges edges = resizable ? edgesAt(m_handle->size(), e->position()) : Qt::Edges();
        show(edges, e->position());
        // Kept from the controls below, which would otherwise set their own shape.
        return bool(edges);
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Worked out afresh from the press position, so it does not rely on a move having come
        // first.
        const Qt::Edges edges = resizable ? edgesAt(m_handle->size(), e->position()) : Qt::Edges();
        if (e->button() != Qt::LeftButton || !edges)
            return false;
        startResize(m_handle, edges);
        return true;
    }
    case QEvent::Leave:
        // The point (-1, -1) lies outside the window, so childAt() finds no child and the window's
        // own cursor is restored.
        if (m_shown)
            show({}, QPointF(-1, -1));
        return false;
    default:
        return false;
    }
}

} // namespace orvelle
