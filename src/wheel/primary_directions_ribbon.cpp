#include "wheel/primary_directions_ribbon.h"

#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/house_systems.h"
#include "core/time/date_time_extension.h"
#include "core/log.h"
#include "storage/horoscope_manager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <exception>

namespace orvelle {

namespace {

// The chart's reading with another year; a 29 February outside a leap year is 1 March.
ChartDateTime inYear(const ChartDateTime& reading, int year)
{
    const bool leapDay = reading.month() == 2 && reading.day() == 29;
    try {
        return ChartDateTime(year, reading.month(), reading.day(), reading.hour(), reading.minute(),
                             reading.second(), 0, reading.calendar(), reading.isUtc());
    } catch (const std::exception&) {
        if (!leapDay)
            throw;
        return ChartDateTime(year, 3, 1, reading.hour(), reading.minute(), reading.second(), 0, reading.calendar(),
                             reading.isUtc());
    }
}

constexpr double minZoom = 0.8;
constexpr double maxZoom = 2.5;

} // namespace

PrimaryDirectionsRibbon::PrimaryDirectionsRibbon(int year, QWidget* parent, std::function<HoroscopePtr()> currentChart)
    : QWidget(parent), m_currentChart(std::move(currentChart)), m_year(year)
{
    setMinimumWidth(canvasWidth + 2 * sideMargin);
    calc();
}

char PrimaryDirectionsRibbon::houseSystemLetter(int code)
{
    return HouseSystems::letterOf(code).value_or('O');
}

RibbonData PrimaryDirectionsRibbon::compute(const RadixHoroscope& chart, int year)
{
    RibbonData data;
    data.year = year;
    data.calendar = chart.calendarType;
    if (!chart.result)
        return data;
    const CalculationResult& result = *chart.result;
    const GeoPosition& place = chart.location.position;
    for (int i = year - 4; i <= year + 5; ++i) {
        const double julianDay = DateTimeExtension::toJulianDay(inYear(chart.dateTime, i), chart.calendarType);
        const RevolutionResult solar =
            Calc::solarRevolution(result.julianDay, julianDay, place.latitude, place.longitude);
        data.solarReturns.append({solar.house, solar.julianDay});
    }

    const PrimaryYearMap spans = Directions::allPrimaryForYear(
        year - 4, place, place, result.planets, houseSystemLetter(chart.houseSystem), result.julianDay, year + 5);
    auto add = [](QList<RibbonDirection>& column, const QList<PrimaryDirectionListItem>& items) {
        for (const PrimaryDirectionListItem& item : items)
            column.append({item.start, item.end, item.aspect, item.planet, 0, 0});
    };
    for (const PrimaryYearEntry& entry : spans) {
        const PrimaryDirectionList& lists = entry.direction.directions;
        add(data.directions[0], lists.converseASC);
        add(data.directions[1], lists.converseMC);
        add(data.directions[2], lists.directASC);
        add(data.directions[3], lists.directMC);
    }
    return data;
}

HoroscopePtr PrimaryDirectionsRibbon::currentChart() const
{
    return m_currentChart ? m_currentChart() : HoroscopeManager::current();
}

void PrimaryDirectionsRibbon::calc()
{
    m_chart = RadixHoroscope::inUse(currentChart(), SynastryPaintMode::innerOuter);
    m_data = RibbonData();
    m_data.year = m_year;
    if (m_chart) {
        try {
            m_data = compute(*m_chart, m_year);
        } catch (const std::exception& e) {
            // The strip stays empty; the wheel beside it is unaffected.
            qCInfo(lcWheel).noquote() << QStringLiteral("Primary directions ribbon: ") + QString::fromUtf8(e.what());
            m_data = RibbonData();
            m_data.year = m_year;
        }
    }
    update();
}

void PrimaryDirectionsRibbon::setYear(int year)
{
    if (year == m_year)
        return;
    m_year = year;
    calc();
}

void PrimaryDirectionsRibbon::refresh()
{
    if (RadixHoroscope::inUse(currentChart(), SynastryPaintMode::innerOuter) != m_chart)
        calc();
    else
        update();
}

void PrimaryDirectionsRibbon::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    canvas.setClipRect(rect());
    canvas.setTransform(m_view * QTransform::fromTranslate(sideMargin, 0), true);
    PrimaryDirectionsRibbonPainter painter(m_data, ThemeData::current());
    painter.paint(canvas, QSizeF(canvasWidth, height()));
}

void PrimaryDirectionsRibbon::wheelEvent(QWheelEvent* event)
{
    const double current = m_view.m11();
    const double next = std::clamp(current * std::pow(1.2, event->angleDelta().y() / 120.0), minZoom, maxZoom);
    if (next == current)
        return;
    const QPointF focus = event->position();
    const QPointF scene = m_view.inverted().map(focus);
    m_view = QTransform(next, 0, 0, next, focus.x() - next * scene.x(), focus.y() - next * scene.y());
    update();
}

void PrimaryDirectionsRibbon::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position();
}

void PrimaryDirectionsRibbon::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom)
        return;
    const QPointF delta = event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    m_view *= QTransform::fromTranslate(delta.x(), delta.y());
    update();
}

void PrimaryDirectionsRibbon::mouseReleaseEvent(QMouseEvent*)
{
    m_dragFrom.reset();
}

} // namespace orvelle
