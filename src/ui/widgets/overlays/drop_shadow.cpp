#include "ui/widgets/overlays/drop_shadow.h"

#include "ui/widgets/overlays/blur.h"

#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

// The blur's reach and the slice of the picture that holds a corner, in logical pixels.
struct ShadowGeometry {
    int spread;
    int slice;
};

ShadowGeometry geometryOf(const ShadowLook& look)
{
    const int spread = std::max(1, int(std::ceil(look.blurRadius)));
    // Beyond the slice the picture is the plain colour (three sigmas in) and the corner's curve
    // has ended.
    return {spread, spread + std::max(look.cornerRadius, spread)};
}

// A blurred rounded rectangle just large enough to hold four corners and a pixel of edge
// between them: the edges and the middle are stretched from it when painted.
QPixmap cornerPicture(const ShadowLook& look, qreal dpr)
{
    static QHash<QString, QPixmap> made;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(look.blurRadius)
                            .arg(look.cornerRadius)
                            .arg(look.color.rgba(), 0, 16)
                            .arg(dpr);
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    const ShadowGeometry g = geometryOf(look);
    const int side = 2 * g.slice + 1;
    QImage shape(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(1);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(look.color);
        const QRectF body(g.spread, g.spread, side - 2 * g.spread, side - 2 * g.spread);
        p.drawRoundedRect(body, look.cornerRadius, look.cornerRadius);
    }
    // A third of the reach: the blur has faded out where the shadow ends.
    QPixmap picture = QPixmap::fromImage(gaussianBlur(shape, look.blurRadius / 3.0 * dpr));
    picture.setDevicePixelRatio(dpr);
    made.insert(key, picture);
    return picture;
}

} // namespace

DropShadow::DropShadow(QWidget* target, ShadowLook look)
    : QWidget(target->parentWidget()), m_target(target), m_look(std::move(look))
{
    setObjectName(QStringLiteral("dropShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void DropShadow::follow()
{
    if (!m_target)
        return;
    const int spread = geometryOf(m_look).spread;
    const QRect around = m_target->geometry()
                             .translated(m_look.offset.toPoint())
                             .adjusted(-spread, -spread, spread, spread);
    if (geometry() != around)
        setGeometry(around);
    // Shown and hidden as the target is, whether or not its window is shown yet.
    setVisible(!m_target->isHidden());
    stackUnder(m_target);
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::prepare() const
{
    cornerPicture(m_look, devicePixelRatioF());
}

void DropShadow::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const QPixmap picture = cornerPicture(m_look, dpr);
    const ShadowGeometry g = geometryOf(m_look);
    QPainter p(this);
    p.setClipRegion(event->region());
    // Slices of the picture (logical pixels) laid on the same slices of this widget; a widget
    // smaller than two corners takes half of each.
    const int w = width();
    const int h = height();
    const int side = 2 * g.slice + 1;
    const int cx = std::min(g.slice, w / 2);
    const int cy = std::min(g.slice, h / 2);
    const double xs[] = {0, double(cx), double(w - cx), double(w)};
    const double ys[] = {0, double(cy), double(h - cy), double(h)};
    const double sx[] = {0, double(cx), double(side - cx), double(side)};
    const double sy[] = {0, double(cy), double(side - cy), double(side)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (target.isEmpty())
                continue;
            if (row == 1 && column == 1) {
                // The middle is the plain colour.
                p.fillRect(target, m_look.color);
                continue;
            }
            const QRectF source(QPointF(sx[column], sy[row]) * dpr, QPointF(sx[column + 1], sy[row + 1]) * dpr);
            p.drawPixmap(target, picture, source);
        }
    }
}

} // namespace orvelle
