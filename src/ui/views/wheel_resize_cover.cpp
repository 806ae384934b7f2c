#include "ui/views/wheel_resize_cover.h"

#include "ui/widgets/animation.h"
#include "wheel/astrogram.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QPainter>

namespace orvelle {

WheelResizeCover::WheelResizeCover(Astrogram* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("wheelResizeCover"));
    // Opaque: the wheel beneath is not asked to paint while covered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] { rest(); });
    if (AstrogramController* controller = m_view->controller())
        connect(controller, &AstrogramController::changed, this, [this] { contentChanged(); });
}

void WheelResizeCover::aboutToResize()
{
    if (animationMs(std::chrono::milliseconds(kRestMs)) <= 0 || !m_view->isVisible() || m_view->width() <= 0
        || m_view->height() <= 0) {
        rest();
        return;
    }
    if (!isVisible()) {
        take();
        setGeometry(m_view->geometry());
        // Made just after the wheel, the cover lies above it and below the page's buttons.
        show();
    }
    m_rest.start();
}

void WheelResizeCover::follow()
{
    if (!isVisible())
        return;
    setGeometry(m_view->geometry());
    update();
}

void WheelResizeCover::contentChanged()
{
    if (!isVisible() || m_retake)
        return;
    // After the wheel has taken the change in (it rebuilds on the same signal). Every size
    // step refits, which the controller announces as a change too: only a new drawing of the
    // wheel (another chart, type or setting) is taken again.
    m_retake = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_retake)
            return;
        m_retake = false;
        if (isVisible() && m_view->painter().get() != m_framePainter) {
            take();
            update();
        }
    });
}

void WheelResizeCover::take()
{
    // The wheel as it stands, drawn once at its present size.
    m_frame = m_view->grab().toImage();
    m_frameTransform = m_view->wheelTransform();
    m_framePainter = m_view->painter().get();
}

void WheelResizeCover::rest()
{
    m_rest.stop();
    m_retake = false;
    if (!isVisible())
        return;
    hide();
    m_frame = QImage();
    m_framePainter = nullptr;
}

void WheelResizeCover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeData::current().scaffoldBackgroundColor);
    if (m_frame.isNull())
        return;
    if (m_view->painter().get() != m_framePainter)
        contentChanged();
    // The frame was drawn at the old transform; carry it to the new one.
    p.setTransform(m_frameTransform.inverted() * m_view->wheelTransform());
    p.drawImage(QPointF(0, 0), m_frame);
}

} // namespace orvelle
