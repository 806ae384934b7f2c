#pragma once

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <algorithm>

namespace orvelle {

// Qt hands a fill of more than about a hundred spans to its GUI thread pool, starting the pool's
// threads from the painting thread on first use and again once they have idled; that costs the UI
// thread more than the pixels do. A fill of up to this many device rows it blends in place.
constexpr int kBlendInPlaceRows = 64;

// Calls paint with each band of area, top to bottom, a band being deviceRows device rows (the last
// one fewer): for painting that Qt would hand to its pool whole.
template <class Paint>
void eachBand(const QRect& area, int deviceRows, qreal dpr, Paint&& paint)
{
    const int band = std::max(1, int(deviceRows / dpr));
    for (int top = area.top(); top <= area.bottom(); top += band)
        paint(QRect(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top)));
}

// Fills area in bands that Qt blends in place.
inline void fillInBands(QPainter& p, const QRect& area, const QBrush& brush, qreal dpr = 1)
{
    eachBand(area, kBlendInPlaceRows, dpr, [&](const QRect& band) { p.fillRect(band, brush); });
}

// Draws the picture with its corner at the point in bands that Qt blends in place, clipped to a
// region of up to two rectangles a row (a picture drawn whole, clipped so, goes to the pool).
inline void drawInBands(QPainter& p, const QPoint& at, const QPixmap& picture)
{
    const qreal dpr = picture.devicePixelRatio();
    const int scale = int(dpr);
    if (scale != dpr || scale < 1) {
        p.drawPixmap(at, picture);
        return;
    }
    const int band = std::max(1, kBlendInPlaceRows / 2 / scale);
    const int width = picture.width() / scale;
    const int height = picture.height() / scale;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        p.drawPixmap(QRect(at.x(), at.y() + top, width, rows), picture,
                     QRect(0, top * scale, width * scale, rows * scale));
    }
}

} // namespace orvelle
