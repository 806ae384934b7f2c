#pragma once
// The drawing of the primary-directions ribbon: ten year rows from four years before to five
// years after the shown year, each year's solar return with the house of the natal Sun, and
// the directions of the ascendant and the midheaven as labelled marks beside two guides, the
// direct ones at "D", the converse ones at "C".
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "wheel/themes.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <array>

class QPainter;

namespace orvelle {

// One direction of a column: its span (Julian days), what it is, and where its mark stands
// along the ribbon ("position") and where its label is drawn ("plotPosition", pushed apart from
// its neighbours by the label spreading, which reads both through their keys).
struct RibbonDirection {
    double startJulianDay = 0;
    double endJulianDay = 0;
    Aspect aspect;
    Planet planet;
    double position = 0;
    double plotPosition = 0;

    double& operator[](const QString& key) { return key == QLatin1String("position") ? position : plotPosition; }
    // The aspect's letter and the planet's letter, as the list of directions writes them.
    QString text() const { return aspect.value() + planet.value(); }
};

// The solar return of one year row: the house of the natal Sun in the return chart.
struct RibbonSolarReturn {
    int house = 0;
    double julianDay = 0;
};

// What the ribbon shows for one chart and year.
struct RibbonData {
    int year = 0;
    CalendarType calendar = CalendarType::Gregorian;
    QList<RibbonSolarReturn> solarReturns; // year - 4 .. year + 5
    // 0 converse ascendant, 1 converse midheaven, 2 direct ascendant, 3 direct midheaven.
    std::array<QList<RibbonDirection>, 4> directions;
};

class PrimaryDirectionsRibbonPainter {
public:
    PrimaryDirectionsRibbonPainter(RibbonData data, const ThemeData& theme);

    RibbonData data;
    QColor textColor;
    QColor guideColor;
    QColor yearColor;
    QColor shownYearColor;
    QColor returnColor;

    // The height of a year row on a canvas of height H: (H - 75) / 10.
    static double rowHeight(double height) { return (height - 75) / 10; }
    // Where a Julian day falls in rows: 0 at the start of the first row, 10 at the end of the last.
    double julianDayToRatio(double julianDay) const;
    // Sets the marks' positions for a canvas of this height and spreads each column's labels.
    void initPositions(double height);

    // One year row as drawn: its year, the y of its line and the style of its number.
    struct Row {
        int year = 0;
        double y = 0;
        QColor color;
        double fontSize = 12;
        int fontWeight = 500;
    };
    QList<Row> rows(double height) const;

    void paint(QPainter& canvas, const QSizeF& size);
};

} // namespace orvelle
