#include "ui/widgets/backdrop_overlay.h"

#include "ui/widgets/blur.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace orvelle {

namespace {

// Blurs at half resolution when the blur is wide: the result looks the same and costs a
// quarter.
QImage blurred(const QPixmap& snapshot, double sigma)
{
    QImage image = snapshot.toImage();
    const qreal dpr = image.devicePixelRatio();
    const double deviceSigma = sigma * dpr;
    if (deviceSigma >= 4 && image.width() > 2 && image.height() > 2) {
        const QSize full = image.size();
        QImage half = image.scaled(full / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage result = gaussianBlur(half, deviceSigma / 2).scaled(full, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
        result.setDevicePixelRatio(dpr);
        return result;
    }
    return gaussianBlur(image, deviceSigma);
}

} // namespace

BackdropOverlay::BackdropOverlay(QWidget* parent, BackdropOptions options)
    : QWidget(parent), m_options(std::move(options))
{
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

void BackdropOverlay::capture(QWidget* source)
{
    if (!source)
        source = parentWidget();
    if (!source)
        return;
    // A source in the overlay's own window other than its parent (the wheel beneath a small
    // group of controls) gives only the part beneath the overlay, with room around it for the
    // blur to draw from; any other source gives its whole picture.
    if (source != parentWidget() && source->window() == window() && !source->isAncestorOf(this)) {
        captureBeneath(source);
        return;
    }
    // A picture of the parent must not show this overlay itself.
    const bool shown = isVisible() && source->isAncestorOf(this);
    if (shown)
        hide();
    const QPixmap snapshot = source->grab();
    if (shown)
        show();
    m_sharp = m_options.sharpBeneath ? snapshot : QPixmap();
    m_picture = m_options.blurSigma > 0 ? blurred(snapshot, m_options.blurSigma) : snapshot.toImage();
    update();
}

void BackdropOverlay::captureBeneath(QWidget* source)
{
    const QRect beneath(source->mapFrom(window(), mapTo(window(), QPoint(0, 0))), size());
    const int margin = m_options.blurSigma > 0 ? int(std::ceil(3 * m_options.blurSigma)) : 0;
    const QRect grabbed = beneath.adjusted(-margin, -margin, margin, margin) & source->rect();
    if (beneath.isEmpty() || grabbed.isEmpty()) {
        release();
        return;
    }
    const QPixmap snapshot = source->grab(grabbed);
    const qreal dpr = snapshot.devicePixelRatio();
    const QRect crop(QPointF((beneath.topLeft() - grabbed.topLeft()) * dpr).toPoint(),
                     QSizeF(QSizeF(beneath.size()) * dpr).toSize());
    m_sharp = m_options.sharpBeneath ? snapshot.copy(crop) : QPixmap();
    QImage picture = m_options.blurSigma > 0 ? blurred(snapshot, m_options.blurSigma) : snapshot.toImage();
    picture = picture.copy(crop);
    picture.setDevicePixelRatio(dpr);
    m_picture = picture;
    update();
}

void BackdropOverlay::release()
{
    m_sharp = QPixmap();
    m_picture = QImage();
    update();
}

void BackdropOverlay::setProgress(double progress)
{
    m_progress = progress;
    update();
}

void BackdropOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_sharp.isNull())
        p.drawPixmap(rect(), m_sharp);
    p.setOpacity(m_progress);
    if (!m_picture.isNull() && m_options.blurSigma > 0)
        p.drawImage(rect(), m_picture);
    p.fillRect(rect(), m_options.veil);
}

bool BackdropOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
