#pragma once
#include <QPointF>
#include <QRectF>
#include <any>
#include <functional>

namespace orvelle {

// A hit area of a drawn wheel element, made by the layers while painting.
struct TouchableArea {
    QRectF rect;
    std::function<void()> onTap; // empty: no action (and no click cursor)
    std::any item;               // the element drawn there (a PlanetInfoPtr for a body)

    // left <= x < right and top <= y < bottom.
    bool contains(const QPointF& p) const
    {
        return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
    }
};

// A direction placed on the wheel at a longitude; plotPosition is moved by label spreading.
template <typename Item>
struct LayerPositionedItem {
    LayerPositionedItem(Item item, double position) : item(std::move(item)), position(position), plotPosition(position) {}

    Item item;
    double position;
    double plotPosition;
};

} // namespace orvelle
