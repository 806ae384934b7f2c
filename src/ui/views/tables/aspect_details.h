#pragma once
// The aspect cell of the aspect grids and the label of a chart point heading a row or column.
// Both are drawn straight onto the grid's painter: a grid is one widget, not a widget per cell.
#include "core/chart/aspect_info.h"

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace orvelle {

// What the cell of one aspect shows, read off the info.
struct AspectCellContent {
    bool hasAspect = false;
    bool border = false;   // within one degree of exact: a 1 px frame in the primary colour
    bool triangle = false; // approaching: the yellow corner mark
    QString centre;        // the aspect's glyph, or the separation without an aspect
    QColor centreColor;    // the aspect's colour (an aspect only)
    QString top;           // the separation (an aspect only)
    QString bottom;        // deviation and strength, "2.4 (76%)" (an aspect only)
    QString upperGlyph;    // the upper point's glyph (an aspect only)
    QString parallel;      // "X" parallel, "Y" contra-parallel, else empty
};

class AspectDetails {
public:
    static constexpr double kSize = 54;  // the cell's box
    static constexpr double kPitch = 55; // cells and labels line up on this pitch
    static constexpr double kTriangle = 10;
    static constexpr QRgb kParallelGrey = 0xFF9E9E9E;

    static AspectCellContent content(const AspectInfo& info);
    // Paints the cell into the 55 x 55 slot whose top-left corner is given.
    static void paint(QPainter& painter, const QPointF& slot, const AspectInfo& info);
};

// The label of a chart point: its glyph (the ascending node "y" for the true node) in a 55 x 55
// box, and the tooltip with its house (planets only), sign, position in the sign and decan.
class PointLabel {
public:
    static constexpr QRgb kDecanGreen = 0xFF43A047;

    static void paint(QPainter& painter, const QPointF& slot, const QString& glyph);
    static QString toolTip(const AstroObject& point);
};

} // namespace orvelle
