#pragma once
// While the wheel's area changes size step by step (the frame panel sliding in or out, the
// window dragged wider), each step would draw the whole wheel again at the new size. The cover
// lies over the wheel instead and shows its last sharp frame moved and scaled into place; once
// the size has rested, it steps aside and the wheel draws afresh, once. With animations off it
// never shows.
#include <QImage>
#include <QTimer>
#include <QTransform>
#include <QWidget>

namespace orvelle {

class Astrogram;
class AstrogramPainter;

class WheelResizeCover : public QWidget {
    Q_OBJECT
public:
    // How long the size must stay unchanged before the wheel draws afresh.
    static constexpr int kRestMs = 120;

    WheelResizeCover(Astrogram* view, QWidget* parent);

    // The page calls this before the wheel takes a new size.
    void aboutToResize();
    // The page calls this after laying the wheel out.
    void follow();
    // The wheel may have been drawn anew: if so, the cover takes the new frame.
    void contentChanged();
    bool isCovering() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void take();
    void rest();

    Astrogram* m_view;
    QImage m_frame;
    QTransform m_frameTransform;
    const AstrogramPainter* m_framePainter = nullptr;
    QTimer m_rest;
    bool m_retake = false;
};

} // namespace orvelle
