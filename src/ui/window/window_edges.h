#pragma once
// Resize handles for the frameless main window: near an edge or a corner the pointer takes the
// resize shape a desktop shows there, and a press hands the drag to the window system
// (QWindow::startSystemResize), so the window resizes like any other.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

namespace orvelle {

class WindowEdges : public QObject {
    Q_OBJECT
public:
    // How far in from the window's border a press still grabs the edge.
    static constexpr int kGrip = 6;

    explicit WindowEdges(QWidget* window);

    // The edges a point of a window of the size is on (none inside the grip).
    static Qt::Edges edgesAt(const QSize& size, const QPointF& pos, int grip = kGrip);
    static Qt::CursorShape cursorFor(Qt::Edges edges);

    // What a press on an edge asks of the window system; tests replace it.
    std::function<bool(QWindow*, Qt::Edges)> startResize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void show(Qt::Edges edges, const QPointF& at);

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    Qt::Edges m_shown;
};

} // namespace orvelle
