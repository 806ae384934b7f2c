#pragma once
#include <QColor>
#include <QSizeF>

class QPainter;

namespace orvelle {

// The yellow corner mark of an applying aspect in the aspect grids: the upper-left half of
// its box. The drawing never changes.
class CornerTrianglePainter {
public:
    static constexpr QRgb color = 0xFFF1C40F;

    void paint(QPainter& canvas, const QSizeF& size) const;
    bool shouldRepaint(const CornerTrianglePainter&) const { return false; }
};

} // namespace orvelle
