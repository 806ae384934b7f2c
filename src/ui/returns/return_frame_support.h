#pragma once
// What the return frames share: the chart of a return moment completed for the wheel, a return
// opened as a new chart, the civil-time texts of their rows and a grid whose rows are tapped,
// long-pressed and shown selected.
#include "core/chart/calculation_result.h"
#include "core/places/geo_location.h"
#include "core/time/chart_date_time.h"
#include "storage/horoscope.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/glyphs/glyph_grid.h"

#include <QHeaderView>
#include <QTimer>

namespace orvelle::ReturnFrames {

// The civil time of a moment at a zone, in the chart's calendar.
ChartDateTime localTime(double julianDay, CalendarType calendar, const QString& zone);
// Seconds the local reading runs ahead of UT.
int offsetSeconds(const ChartDateTime& local, double julianDay);
// " (+1:00)" for a positive offset, else empty.
QString offsetSuffix(const ChartDateTime& local, double julianDay);

// The chart of a return moment cast at the place with the natal chart's house system, titled, with
// its place, its civil reading there and the UTC instant that reading stands for.
CalculationResult returnChart(const RadixHoroscope& natal, double julianDay, const GeoLocation& place,
                              const QString& title);
// What a return's chart takes of the natal chart: copied, it can go to a worker.
struct NatalFrame {
    CalendarType calendarType = CalendarType::Gregorian;
    int houseSystem = 80;
    int timezoneOffset = 0;
    static NatalFrame of(const RadixHoroscope& natal);
    bool operator==(const NatalFrame& other) const = default;
};
CalculationResult returnChart(const NatalFrame& natal, double julianDay, const GeoLocation& place, const QString& title);

// Opens the return's chart as a new unsaved radix chart right after the current one, without
// making it current, and says "Horoszkóp megnyitva". The chart is read at the place the return was
// cast for, in the natal chart's calendar, under that place's zone, so that recomputing it gives
// the same moment and houses.
RadixHoroscopePtr openAsNewChart(QWidget* context, const RadixHoroscope& natal, const CalculationResult& result,
                                 const QString& techniqueText);

// The warning of a house near its cusp.
QString nearCuspTooltip();
inline const QColor amber = QColor(0xFF, 0xA0, 0x00);
// A return's house: amber and bold with the warning when near its cusp, a small "r" after it when
// retrograde, else in the row's text colour.
GlyphCell houseCell(int house, bool nearCusp, bool retrograde, std::optional<QColor> text);

// Tells a tap on a row from a long press on it.
class RowPresses : public QObject {
    Q_OBJECT
public:
    RowPresses(int longPressMs, QObject* parent);
    // A left press on a row (-1: none), then the release of that button over a row.
    void press(int row);
    void release(int row);

signals:
    void tapped(int row);
    void longPressed(int row);

private:
    int m_pressedRow = -1;
    bool m_longPressed = false;
    QTimer m_timer;
};

// A glyph grid whose rows answer taps and long presses and show one row selected.
class ReturnGrid : public GlyphGrid {
    Q_OBJECT
public:
    // A press held for longPressMs is a long press.
    explicit ReturnGrid(const QStringList& headers, QWidget* parent = nullptr, int longPressMs = defaultLongPressMs);
    // Shades the row's cells; -1 shows none.
    void setSelectedRow(int row);
    int selectedRow() const { return m_selected; }
    // The point of a row, for tests driving it with the mouse.
    QPoint rowCenter(int row) const;

    static constexpr int defaultLongPressMs = 600;

signals:
    void rowTapped(int row);
    void rowLongPressed(int row);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_selected = -1;
    RowPresses* m_presses;
};

} // namespace orvelle::ReturnFrames
