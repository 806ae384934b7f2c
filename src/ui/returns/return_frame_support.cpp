/*
 * Turns a return moment, given as a Julian day, into what the return frames show: a civil reading,
 * an offset text, a finished chart and a new chart among the open ones. returnChart joins the
 * reading and the cast, and needs no more of the natal chart than a NatalFrame. For the rows,
 * ReturnGrid finds the row under the pointer, and RowPresses decides by timer and row whether a
 * press was short or long; its signals go out again as the grid's own.
 */
#include "ui/returns/return_frame_support.h"

#include "calc/calc.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "core/time/duration_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QDateTime>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace orvelle::ReturnFrames {

ChartDateTime localTime(double julianDay, CalendarType calendar, const QString& zone)
{
    return DoubleExtension::toDateTime(julianDay, calendar, zone.isEmpty() ? std::nullopt : std::optional<QString>(zone));
}

// Reads the civil time as a Julian day and takes the true moment from it: a clock one hour ahead
// differs by 1/24 day, which times 86400 is 3600. Rounding matters, since a difference of
// 3599.9999 would be cut to 3599 by a plain cast.
int offsetSeconds(const ChartDateTime& local, double julianDay)
{
    return int(std::lround((DateTimeExtension::toJulianDay(local) - julianDay) * 86400.0));
}

QString offsetSuffix(const ChartDateTime& local, double julianDay)
{
    const int offset = offsetSeconds(local, julianDay);
    if (offset <= 0)
        return {};
    return QStringLiteral(" (") + DurationExtension::toShortString(std::chrono::seconds(offset), false) +
           QStringLiteral(")");
}

NatalFrame NatalFrame::of(const RadixHoroscope& natal)
{
    // Filled by position, so the values must keep the order of the struct's fields; houseSystem
    // and timezoneOffset are both ints, and a swap would compile unnoticed.
    return {natal.calendarType, natal.houseSystem, natal.timezoneOffset()};
}

CalculationResult returnChart(const RadixHoroscope& natal, double julianDay, const GeoLocation& place,
                              const QString& title)
{
    return returnChart(NatalFrame::of(natal), julianDay, place, title);
}

CalculationResult returnChart(const NatalFrame& natal, double julianDay, const GeoLocation& givenPlace,
                              const QString& title)
{
    // A place without a zone name reads the zone at its coordinates, and carries it on, so that
    // its reading and its instant agree.
    GeoLocation place = givenPlace;
    if (place.timezone.isEmpty())
        place.timezone = place.position.toTimeZoneName();
    const ChartDateTime local = localTime(julianDay, natal.calendarType, place.timezone);
    // Cast from the Julian day itself, not from the civil reading, so no rounding of the reading
    // moves planets or houses.
    CalculationResult result = Calc::radix(place.position, natal.houseSystem, julianDay);
    result.title = title;
    // The completed copy is stored, not givenPlace: the result then names the zone its reading was
    // made in.
    result.location = place;
    // The reading came from the place's zone, so it goes back to UT under that zone.
    result.gmt = DateTimeExtension::toGMT(local, TimeZoneType::ZONE, place.position,
                                          place.timezone.isEmpty() ? std::nullopt : std::optional<QString>(place.timezone),
                                          natal.timezoneOffset);
    result.dateTime = local;
    return result;
}

RadixHoroscopePtr openAsNewChart(QWidget* context, const RadixHoroscope& natal, const CalculationResult& result,
                                 const QString& techniqueText)
{
    RadixHoroscope::Options o;
    o.name = natal.name() + QStringLiteral(" :: ") + techniqueText + QStringLiteral(" :: ") +
             DateTimeExtension::YYMMDD(result.dateTime);
    o.location = result.location;
    o.calendarType = natal.calendarType;
    o.timeZoneType = TimeZoneType::ZONE;
    o.houseSystem = natal.houseSystem;
    o.result = result;
    const QDateTime now = QDateTime::currentDateTime();
    o.created = now;
    o.lastModified = now;
    o.isModified = true;
    auto chart = std::make_shared<RadixHoroscope>(result.dateTime, o);

    const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
    // Stays 0 when natal is not among the open charts, which puts the new one first. Otherwise the
    // place after natal is taken: natal at 2 gives 3. Charts are compared by address, so an equal
    // copy does not count.
    qsizetype index = 0;
    for (qsizetype i = 0; i < open.size(); ++i)
        if (open[i].get() == &natal)
            index = i + 1;
    HoroscopeManager::add(chart, index, true);
    toast(context, QStringLiteral("Horoszkóp megnyitva"));
    return chart;
}

GlyphCell houseCell(int house, bool nearCusp, bool retrograde, std::optional<QColor> text)
{
    // Near a cusp amber wins over the row's text colour for the number, also in a selected row,
    // while the retrograde mark keeps the row's colour.
    QList<GlyphRun> runs{{NumExtension::toHouseString(house), false, nearCusp ? std::optional<QColor>(amber) : text}};
    if (retrograde)
        runs.append({QStringLiteral(" r"), true, text, 10.0});
    GlyphRunStyle style;
    style.bold = nearCusp;
    return GlyphCell::line(runs, style, nearCusp ? nearCuspTooltip() : QString());
}

QString nearCuspTooltip()
{
    return Texts::pick(QStringLiteral("Figyelem! Közel van a házhatárhoz, ellenőrizze."),
                       QStringLiteral("Attention! Close to house cusp, please check."));
}

RowPresses::RowPresses(int longPressMs, QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(longPressMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A press outside the rows does not stop a timer still running from an earlier press, so
        // the row is checked again here.
        if (m_pressedRow < 0)
            return;
        m_longPressed = true;
        emit longPressed(m_pressedRow);
    });
}

void RowPresses::press(int row)
{
    m_pressedRow = row;
    m_longPressed = false;
    if (m_pressedRow >= 0)
        m_timer.start();
}

void RowPresses::release(int row)
{
    m_timer.stop();
    // A tap needs press and release on the same row before the timer ends: down on 2 and up on 3
    // emits nothing, and a long press already reported is not followed by a tap.
    if (row >= 0 && row == m_pressedRow && !m_longPressed)
        emit tapped(row);
    m_pressedRow = -1;
}

ReturnGrid::ReturnGrid(const QStringList& headers, QWidget* parent, int longPressMs)
    : GlyphGrid(headers, parent), m_presses(new RowPresses(longPressMs, this))
{
    // A return's date with its zone offset is longer than a narrow frame's equal share.
    setColumnsFitCells(true);
    connect(m_presses, &RowPresses::tapped, this, &ReturnGrid::rowTapped);
    connect(m_presses, &RowPresses::longPressed, this, &ReturnGrid::rowLongPressed);
}

void ReturnGrid::setSelectedRow(int row)
{
    if (m_selected >= 0)
        setRowShade(m_selected, std::nullopt);
    m_selected = row;
    if (row >= 0)
        setRowShade(row, QBrush(ThemeData::current().colorScheme.primary));
}

void ReturnGrid::changeEvent(QEvent* event)
{
    // A theme change: the selected row takes the new theme's primary colour.
    if (event->type() == QEvent::PaletteChange && m_selected >= 0)
        setRowShade(m_selected, QBrush(ThemeData::current().colorScheme.primary));
    GlyphGrid::changeEvent(event);
}

QPoint ReturnGrid::rowCenter(int row) const
{
    return QPoint(width() / 2, headerHeight() + row * rowHeight() + rowHeight() / 2);
}

bool ReturnGrid::event(QEvent* event)
{
    // The rows take the pointing hand, the heading does not.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter) {
        const bool onRows = static_cast<QHoverEvent*>(event)->position().y() >= headerHeight();
        if (onRows != (cursor().shape() == Qt::PointingHandCursor))
            setCursor(onRows ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return GlyphGrid::event(event);
}

void ReturnGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_presses->press(rowAt(int(event->position().y())));
    GlyphGrid::mousePressEvent(event);
}

void ReturnGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button counts as a release outside the rows: it ends a press in
    // progress without a tap.
    m_presses->release(event->button() == Qt::LeftButton ? rowAt(int(event->position().y())) : -1);
    GlyphGrid::mouseReleaseEvent(event);
}

} // namespace orvelle::ReturnFrames
