/*
 * Dates the wheel as a clock that runs against the zodiac, from the cusp of house 1 back through
 * house 12 and on round to house 1. The constructor works out the marks once and paint() turns
 * them into lines and labels, so a change of theme alters colours but not marks. A house takes 100
 * months whatever its size, so the twelve make 1200 months, or 100 years.
 */
#include "wheel/layers/glahn_cusps_layer.h"

#include "core/time/date_time_extension.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

namespace {

// The first day of the month `months` after the reading's month, in its calendar. Counted in
// astronomical years, so that 1 B.C. is followed by A.D. 1 with no year 0 between them.
ChartDateTime monthsLater(const ChartDateTime& start, int months)
{
    const qint64 count = qint64(astronomicalYear(start.year())) * 12 + (start.month() - 1) + months;
    // Rounds down by hand, because C++ division rounds towards zero and would misplace counts
    // below 0. March 2000 plus 25 months is 24000 + 2 + 25 = 24027, giving year 2002 and month 4;
    // a count of -1 gives year -1 and month 12.
    const qint64 year = count >= 0 ? count / 12 : -((-count + 11) / 12);
    const int month = int(count - year * 12) + 1;
    return ChartDateTime(historicalYear(int(year)), month, 1, 0, 0, 0, 0, start.calendar());
}

} // namespace

GlahnCuspsLayer::GlahnCuspsLayer(QColor lineColor, CalculationResult result, std::optional<ThemeData> theme,
                                 double ascPosition)
    : Layer(std::move(result), std::move(theme), ascPosition), lineColor(std::move(lineColor))
{
    textColor = textColorOr(QColor::fromRgba(0xFF909090));
    // Read through this->result, since the parameter of the same name has been moved from. Without
    // twelve cusps there are no marks, and paint() draws just the two circles.
    const QList<HouseCuspInfoPtr>& houses = this->result.houses;
    if (houses.size() != 12)
        return;
    // The months count from the chart's reading as its header shows it, not from the UT
    // instant, whose month differs just after local midnight on the 1st.
    const ChartDateTime birth = this->result.dateTime;
    int months = 0;
    for (int h = 12; h >= 1; --h) {
        const double l1 = houses[h - 1]->longitude;
        double l2 = houses[h % 12]->longitude;
        // Keeps the size right across 0 degrees: cusps at 350 and 20 give l2 = 380 and a size of
        // 30, with marks at 380, 372.5, 365 and 357.5.
        if (l2 < l1)
            l2 += 360;
        const double size = std::abs(l2 - l1);
        double e = l2;
        for (int k = 0; k < 4; ++k) {
            Mark mark;
            mark.longitude = e;
            mark.monthsFromBirth = months;
            mark.label = DateTimeExtension::YYMM(monthsLater(birth, months));
            // The first mark of a house is the cusp at its far end, so h = 12, 9, 6 and 3 yield
            // cusps 1, 10, 7 and 4, the angles.
            mark.kind = k > 0 ? Mark::quarter : (h % 3 == 0 ? Mark::angle : Mark::cusp);
            marks.append(mark);
            months += 25;
            e -= size / 4;
        }
    }
}

void GlahnCuspsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    lineColor = theme.colorScheme.outline;
    textColor = textColorOr(QColor::fromRgba(0xFF909090));
}

void GlahnCuspsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                            double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const QPen quarterPen(withAlpha(lineColor, 50), 0.5), cuspPen(lineColor, 1), anglePen(lineColor, 4);

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(cuspPen);
    canvas.drawEllipse(g.center, 40.0, 40.0);
    canvas.setPen(quarterPen);
    canvas.drawEllipse(g.center, 2.0, 2.0);

    QPainterPath quarters, cusps, angles;
    TextOptions major;
    major.fontSize = 11;
    major.fontWeight = 700;
    major.shadows = labelShadow();
    TextOptions minor = major;
    minor.fontWeight = 300;
    const QFont majorFont = CanvasExtension::textFont(major.fontFamily, 11, 700);
    const QFont minorFont = CanvasExtension::textFont(minor.fontFamily, 11, 300);
    for (const Mark& mark : marks) {
        QPainterPath& path = mark.kind == Mark::angle ? angles : mark.kind == Mark::cusp ? cusps : quarters;
        // The line breaks between 265 and 200 to leave room for the label anchored at 255.
        path.moveTo(g.point(mark.longitude, 300));
        path.lineTo(g.point(mark.longitude, 265));
        path.moveTo(g.point(mark.longitude, 200));
        path.lineTo(g.point(mark.longitude, 40));

        const bool isMajor = mark.kind != Mark::quarter;
        const LaidOutText label(mark.label, isMajor ? majorFont : minorFont,
                                isMajor ? themeData.primaryColor : textColor, labelShadow());
        // Along the radius towards the centre, never upside down.
        const double phi = NumExtension::normalize(ascPosition - mark.longitude);
        // With the ascendant at 100, a mark at 300 has phi = 160 and its label is turned to 340.
        // The anchor changes ends as well, so the text keeps to the same stretch of the radius.
        const bool flipped = phi > 90 && phi < 270;
        CanvasExtension::drawRotatedText(canvas, flipped ? Alignment::centerLeft : Alignment::centerRight,
                                         g.point(mark.longitude, 255), label, flipped ? phi + 180 : phi);
    }
    canvas.strokePath(quarters, quarterPen);
    canvas.strokePath(cusps, cuspPen);
    canvas.strokePath(angles, anglePen);
    canvas.restore();
}

} // namespace orvelle
