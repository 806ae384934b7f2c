#pragma once
// A painted grid inside its own pan-and-zoom viewer: the content, with a margin of 16 around
// it and a free band above it, is scaled down to fit the widget (never enlarged) and stands at
// the top centre; the wheel zooms about the mouse, a drag pans, a double click resets.
#include <QPointF>
#include <QWidget>

namespace orvelle {

class ZoomableGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInnerMargin = 16;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4;

    explicit ZoomableGrid(QWidget* parent = nullptr);

    void setTopMargin(double top);
    double topMargin() const { return m_top; }
    // The scale at which the content box just fits, at most 1.
    double fitScale() const;
    double zoom() const { return m_zoom; }
    void resetView();
    // Widget point to content point and back.
    QPointF toContent(const QPointF& widgetPoint) const;
    QPointF toWidget(const QPointF& contentPoint) const;

    virtual QSizeF contentSize() const = 0;

protected:
    virtual void paintContent(QPainter& painter) const = 0;
    // The rich tooltip at a content point, or empty.
    virtual QString toolTipAt(const QPointF& contentPoint) const = 0;

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The content's top-left in the widget and its scale.
    QPointF origin() const;
    double scale() const { return fitScale() * m_zoom; }

    double m_top = 66;
    double m_zoom = 1;
    QPointF m_pan;
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_panStart;
};

} // namespace orvelle
