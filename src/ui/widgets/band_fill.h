#pragma once

#include <QBrush>
#include <QPainter>
#include <QRect>
#include <algorithm>

namespace orvelle {

// Qt hands a fill of more than about a hundred spans to its GUI thread pool, starting the pool's
// threads from the painting thread on first use and again once they have idled; that costs the UI
// thread more than the pixels do. A fill of up to this many device rows it blends in place.
constexpr int kBlendInPlaceRows = 64;

// Fills area in bands that Qt blends in place.
inline void fillInBands(QPainter& p, const QRect& area, const QBrush& brush, qreal dpr = 1)
{
    const int band = std::max(1, int(kBlendInPlaceRows / dpr));
    for (int top = area.top(); top <= area.bottom(); top += band)
        p.fillRect(QRect(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top)), brush);
}

} // namespace orvelle
