#pragma once
// Placement on the wheel: a longitude at a radius, and arcs around the centre. The wheel is
// turned so that `ascPosition` lies at the left end of the horizontal axis; longitudes grow
// counter-clockwise on the screen.
#include <QPainterPath>
#include <QPointF>
#include <cmath>

namespace orvelle {

struct WheelGeometry {
    QPointF center;
    double ascPosition = 0;

    // The unit step outwards at longitude L: (sin t, -cos t), t = ascPosition - L - 90 degrees.
    QPointF direction(double longitude) const
    {
        const double t = (ascPosition - longitude - 90.0) * M_PI / 180.0;
        return {std::sin(t), -std::cos(t)};
    }

    // Longitude L at radius R: the centre and R steps of direction(L).
    QPointF point(double longitude, double radius) const
    {
        const QPointF d = direction(longitude);
        return {center.x() + radius * d.x(), center.y() + radius * d.y()};
    }

    // The painter-path angle (degrees counter-clockwise from 3 o'clock) of a longitude.
    double pathAngle(double longitude) const { return 180.0 + longitude - ascPosition; }

    // Continues the path along the circle of `radius` from its current point, which lies at
    // longitude `from`, to longitude `to`. Clockwise runs through decreasing longitudes.
    void arcTo(QPainterPath& path, double from, double to, double radius, bool clockwise) const
    {
        double sweep = std::fmod(to - from, 360.0);
        if (sweep < 0)
            sweep += 360.0;
        if (clockwise && sweep > 0)
            sweep -= 360.0;
        const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
        path.arcTo(box, pathAngle(from), sweep);
    }
};

} // namespace orvelle
