/*
 * Draws a vertical strip of ten years in which one scale places everything: a ratio counted in
 * year rows, times the row height, plus a top margin of 20. The constructor takes the colours from
 * the theme; paint() then derives the marks' positions for the given height before it draws the
 * grid, the headings, the years with their solar returns, and last the directions. Those positions
 * are stored in data, so painting changes the object.
 */
#include "wheel/primary_directions_ribbon_painter.h"

#include "wheel/canvas_extension.h"
#include "wheel/label_spreading.h"
#include "core/num_extension.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

// The parameter hides the member of the same name and has been moved from, so the body must not
// read data.
PrimaryDirectionsRibbonPainter::PrimaryDirectionsRibbonPainter(RibbonData data, const ThemeData& theme)
    : data(std::move(data))
{
    const bool dark = theme.brightness() == Brightness::dark;
    textColor = theme.textColor.value_or(dark ? Qt::white : Qt::black);
    guideColor = QColor::fromRgba(dark ? 0xFF212121 : 0xFFBDBDBD);
    yearColor = QColor::fromRgba(dark ? 0xFF9E9E9E : 0xFF757575);
    shownYearColor = QColor::fromRgba(dark ? 0xFFFF5722 : 0xFFFF5252);
    returnColor = theme.primaryColor;
}

// The whole part counts rows from four years before data.year; the fraction is the elapsed share
// of that calendar year, so a leap year fills its row exactly too. With data.year 2020, 1 July
// 2021 gives 1 + 4 + 181/365, about 5.5. Dates outside the ten years are not clamped and come out
// below 0 or above 10.
double PrimaryDirectionsRibbonPainter::julianDayToRatio(double julianDay) const
{
    int year = 0, month = 0, day = 0;
    double hour = 0;
    revJulianDay(julianDay, data.calendar, year, month, day, hour);
    const double j0 = orvelle::julianDay(year, 1, 1, 0, data.calendar);
    const double j1 = orvelle::julianDay(year + 1, 1, 1, 0, data.calendar);
    return (year - data.year + 4) + (julianDay - j0) / (j1 - j0);
}

void PrimaryDirectionsRibbonPainter::initPositions(double height)
{
    const double c = rowHeight(height);
    for (QList<RibbonDirection>& column : data.directions) {
        for (RibbonDirection& direction : column) {
            direction.position = 20 + c * julianDayToRatio((direction.startJulianDay + direction.endJulianDay) / 2);
            // Spreading starts afresh from the true position; otherwise the shifts of an earlier
            // paint would carry over.
            direction.plotPosition = direction.position;
        }
        Utils::preventOverlappingWithMap(column);
    }
}

QList<PrimaryDirectionsRibbonPainter::Row> PrimaryDirectionsRibbonPainter::rows(double height) const
{
    const double c = rowHeight(height);
    QList<Row> out;
    for (int k = 0; k < 10; ++k) {
        Row row;
        row.year = data.year - 4 + k;
        row.y = 20 + k * c;
        const bool shown = k == 4;
        row.color = shown ? shownYearColor : yearColor;
        row.fontSize = shown ? 14 : 12;
        row.fontWeight = shown ? 600 : 500;
        out.append(row);
    }
    return out;
}

void PrimaryDirectionsRibbonPainter::paint(QPainter& canvas, const QSizeF& size)
{
    const double W = size.width(), H = size.height();
    const double a = W / 4, b = 3 * W / 4, m = W / 2, c = rowHeight(H);
    initPositions(H);

    canvas.save();
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    QPen guidePen(guideColor, 0);
    QPen yearPen(yearColor, 1);
    QPen returnPen(returnColor, 1);
    yearPen.setCapStyle(Qt::FlatCap);
    returnPen.setCapStyle(Qt::FlatCap);

    QPainterPath guides;
    guides.moveTo(a, 0);
    guides.lineTo(a, H);
    guides.moveTo(b, 0);
    guides.lineTo(b, H);
    QPainterPath years;
    for (int k = 0; k < 10; ++k) {
        // Twelve equal steps per row, not calendar months: at H = 475 a row is 40 high and the
        // ticks lie 3.33 apart.
        for (int j = 0; j < 12; ++j) {
            const double y = 20 + k * c + j * c / 12;
            guides.moveTo(a, y);
            guides.lineTo(a + 5, y);
            guides.moveTo(b - 5, y);
            guides.lineTo(b, y);
        }
        const double y = 20 + k * c;
        years.moveTo(a, y);
        years.lineTo(m - 20, y);
        years.moveTo(m + 20, y);
        years.lineTo(b, y);
    }
    // The closing line below the tenth row: 20 + 10 * (H - 75) / 10 is H - 55.
    years.moveTo(a, H - 55);
    years.lineTo(b, H - 55);
    canvas.strokePath(guides, guidePen);
    canvas.strokePath(years, yearPen);
    canvas.setRenderHint(QPainter::Antialiasing, antialiased);

    TextOptions heading;
    heading.alignment = Alignment::topCenter;
    heading.fontSize = 14;
    CanvasExtension::drawText(canvas, QStringLiteral("D"), QPointF(a, 0), textColor, heading);
    CanvasExtension::drawText(canvas, QStringLiteral("C"), QPointF(b, 0), textColor, heading);

    TextOptions house;
    house.fontSize = 12;
    house.fontWeight = 500;
    for (const Row& row : rows(H)) {
        TextOptions number;
        number.fontSize = row.fontSize;
        number.fontWeight = row.fontWeight;
        CanvasExtension::drawText(canvas, QString::number(row.year), QPointF(m, row.y), row.color, number);
        const qsizetype k = row.year - (data.year - 4);
        // A list that is too short or a Julian day of 0 means no return to draw for this year; its
        // number already stands.
        if (k >= data.solarReturns.size() || data.solarReturns[k].julianDay == 0)
            continue;
        const RibbonSolarReturn& solar = data.solarReturns[k];
        const double y = 20 + c * julianDayToRatio(solar.julianDay);
        CanvasExtension::drawText(canvas, NumExtension::toHouseString(solar.house), QPointF(m, y), returnColor, house);
        canvas.setRenderHint(QPainter::Antialiasing, false);
        CanvasExtension::drawDashedLine(canvas, QPointF(a - 5, y), QPointF(m - 8, y), {5, 2}, returnPen);
        CanvasExtension::drawDashedLine(canvas, QPointF(m + 8, y), QPointF(b + 5, y), {5, 2}, returnPen);
        canvas.setRenderHint(QPainter::Antialiasing, antialiased);
    }

    QColor leader = textColor;
    leader.setAlpha(128);
    const QPen directionPen(leader, 0);
    TextOptions label;
    label.fontFamily = Fonts::glyphFamily();
    label.fontSize = 15;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (int column = 0; column < 4; ++column) {
        // Columns 0 and 1 (converse) belong to the right guide under C, 2 and 3 (direct) to the
        // left one under D. Even columns (ascendant) are labelled to the left of their guide, odd
        // ones to the right.
        const double guide = column < 2 ? b : a;
        const double side = column % 2 == 0 ? -1 : 1;
        label.alignment = side > 0 ? Alignment::centerLeft : Alignment::centerRight;
        for (const RibbonDirection& direction : data.directions[size_t(column)]) {
            const QPointF end(guide + 10 * side, direction.plotPosition);
            canvas.setPen(directionPen);
            // The line leaves the guide at the true position and ends at the spread label, so it
            // slants where labels were pushed apart.
            canvas.drawLine(QPointF(guide, direction.position), end);
            CanvasExtension::drawText(canvas, direction.text(), end, textColor, label);
        }
    }
    canvas.restore();
}

} // namespace orvelle
