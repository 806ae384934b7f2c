/*
 * Shows ten years of solar returns and primary directions in a strip that can be zoomed and
 * dragged. calc() clears the data, numbers a new request and posts a job holding copies of all it
 * needs; the worker runs compute() and sends the result back. onWorkerMessage() accepts only the
 * answer to the latest request, and paintEvent() draws whatever m_data then holds. The computation
 * touches no widget state, which lets it outlive the widget.
 */
#include "wheel/primary_directions_ribbon.h"

#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/house_systems.h"
#include "calc/threads.h"
#include "core/time/date_time_extension.h"
#include "core/log.h"
#include "storage/horoscope_manager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QWheelEvent>
#include <QResizeEvent>
#include <exception>

namespace orvelle {

namespace {

// The chart's reading with another year; a 29 February outside a leap year is 1 March.
ChartDateTime inYear(const ChartDateTime& reading, int year)
{
    // Whether 29 February exists is left to the constructor, which is given the reading's
    // calendar; an exception for any other date is passed on.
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
    m_busyBar = new QProgressBar(this);
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(4);
    m_busyBar->hide();
    m_worker = new WorkerThread(this);
    // Connected before calc(), which needs both the worker and the bar and may post the first job.
    connect(m_worker, &WorkerThread::message, this, &PrimaryDirectionsRibbon::onWorkerMessage);
    calc();
}

PrimaryDirectionsRibbon::~PrimaryDirectionsRibbon()
{
    // A computation under way is not waited for (the strip slides out at once): its answer is
    // dropped and the worker deletes itself once idle. The composition root stops it at exit.
    WorkerThread* worker = m_worker;
    // Cut off first, so that no message reaches a widget being destroyed.
    disconnect(worker, nullptr, this, nullptr);
    worker->cancel();
    // As a child the worker would be deleted together with the widget, even in the middle of a
    // job.
    worker->setParent(nullptr);
    connect(worker, &WorkerThread::message, worker, [worker](const WorkerMessage& message) {
        if (message.id == QLatin1String("idle"))
            worker->deleteLater();
    });
    // Posted after the cancel and after the connection above. The lambdas hold the worker's
    // pointer or nothing, never the widget, which is gone by the time they run.
    worker->post([](const WorkerThread::Job& job) { job.send({QStringLiteral("idle")}); });
}

char PrimaryDirectionsRibbon::houseSystemLetter(int code)
{
    return HouseSystems::letterOf(code).value_or('O');
}

PrimaryDirectionsRibbon::Input PrimaryDirectionsRibbon::inputOf(const RadixHoroscope& chart)
{
    // Copies values out of the chart so that the job need not touch it. Without a result, computed
    // stays false and compute() returns bare rows.
    Input input;
    input.dateTime = chart.dateTime;
    input.calendar = chart.calendarType;
    input.place = chart.location.position;
    input.houseSystem = chart.houseSystem;
    if (chart.result) {
        input.computed = true;
        input.julianDay = chart.result->julianDay;
        input.planets = chart.result->planets;
    }
    return input;
}

RibbonData PrimaryDirectionsRibbon::compute(const Input& input, int year, const std::function<bool()>& cancelled)
{
    RibbonData data;
    data.year = year;
    data.calendar = input.calendar;
    if (!input.computed)
        return data;
    const GeoPosition& place = input.place;
    // Year 2000 covers 1996 to 2005, each with the solar return found from the chart's date and
    // time in that year.
    for (int i = year - 4; i <= year + 5; ++i) {
        const double julianDay = DateTimeExtension::toJulianDay(inYear(input.dateTime, i), input.calendar);
        const RevolutionResult solar = Calc::solarRevolution(input.julianDay, julianDay, place.latitude, place.longitude);
        data.solarReturns.append({solar.house, solar.julianDay});
    }
    // The one point where a cancelled job stops early. The data then has returns but no
    // directions, so the caller must check for cancellation before using it.
    if (cancelled && cancelled())
        return data;

    // The first and last years match the loop above, so returns and directions cover the same ten
    // years.
    const PrimaryYearMap spans = Directions::allPrimaryForYear(
        year - 4, place, place, input.planets, houseSystemLetter(input.houseSystem), input.julianDay, year + 5);
    auto add = [](QList<RibbonDirection>& column, const QList<PrimaryDirectionListItem>& items) {
        for (const PrimaryDirectionListItem& item : items)
            column.append({item.start, item.end, item.aspect, item.planet, 0, 0});
    };
    for (const PrimaryYearEntry& entry : spans) {
        // The column order is fixed: converse ASC, converse MC, direct ASC, direct MC. Readers of
        // data.directions depend on these indexes.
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
    // The bare rows of the new year until its marks arrive.
    m_data = RibbonData();
    m_data.year = m_year;
    if (m_chart)
        m_data.calendar = m_chart->calendarType;
    // Whatever an older request still computes is of no use now.
    m_worker->cancel();
    // Cancelling alone is not enough, as an answer may already be on its way. If request 8 follows
    // 7, a late answer numbered 7 is dropped. The number also rises when there is no chart, which
    // discards results for the previous one.
    const qint64 request = ++m_request;
    m_busy = bool(m_chart);
    m_busyBar->setVisible(m_busy);
    update();
    // Nothing to compute: the bare rows are final, so readiness is announced at once.
    if (!m_chart) {
        emit dataReady();
        return;
    }
    // The captures are filled here, at the time of the request, so later changes to the year or
    // chart do not reach the job.
    m_worker->post(
        [context = EngineContext::capture(), input = inputOf(*m_chart), year = m_year](const WorkerThread::Job& job) {
            // The settings of the moment of the request: orbs and bodies may have changed since
            // the worker started.
            context.install();
            // A cancelled run returns incomplete data, hence the second check before sending.
            RibbonData data = compute(input, year, [&job] { return job.cancelled(); });
            if (!job.cancelled())
                job.send({QStringLiteral("ready"), QVariant::fromValue(std::move(data)), job.requestId()});
        },
        request);
}

void PrimaryDirectionsRibbon::onWorkerMessage(const WorkerMessage& message)
{
    if (message.requestId != m_request)
        return; // an older request's answer
    if (message.id == QLatin1String("ready")) {
        m_data = message.value.value<RibbonData>();
    } else if (message.id == QLatin1String("error")) {
        // The strip stays empty; the wheel beside it is unaffected.
        qCInfo(lcWheel).noquote() << QStringLiteral("Primary directions ribbon: ") + message.value.toString();
    } else {
        return;
    }
    // Reached after a result or an error alike, so a failed computation also ends the busy state
    // and emits dataReady.
    m_busy = false;
    m_busyBar->hide();
    update();
    emit dataReady();
}

void PrimaryDirectionsRibbon::setYear(int year)
{
    // The same year starts no computation and emits no dataReady.
    if (year == m_year)
        return;
    m_year = year;
    calc();
}

void PrimaryDirectionsRibbon::refresh()
{
    // Recomputes only if another chart is in use; otherwise a repaint is enough to pick up the
    // current theme.
    if (RadixHoroscope::inUse(currentChart(), SynastryPaintMode::innerOuter) != m_chart)
        calc();
    else
        update();
}

void PrimaryDirectionsRibbon::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_busyBar->setGeometry(sideMargin, 0, canvasWidth, m_busyBar->height());
}

void PrimaryDirectionsRibbon::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Set before the transform, so the clip stays at the widget's edges however the strip is
    // zoomed or dragged.
    canvas.setClipRect(rect());
    // Zoom and drag apply first and the margin shift after them, so the margin itself is not
    // scaled.
    canvas.setTransform(m_view * QTransform::fromTranslate(sideMargin, 0), true);
    PrimaryDirectionsRibbonPainter painter(m_data, ThemeData::current());
    painter.paint(canvas, QSizeF(canvasWidth, height()));
}

void PrimaryDirectionsRibbon::wheelEvent(QWheelEvent* event)
{
    // m_view holds only an even scale and a shift, so m11 is the zoom.
    const double current = m_view.m11();
    // One wheel notch is 120 units, a factor of 1.2: 1.0 becomes 1.2, and 2.2 would become 2.64
    // but stops at 2.5. At a limit next equals current and nothing is repainted.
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
    // Moved along with the pointer, so each delta covers only the step since the last event.
    m_dragFrom = event->position();
    // Multiplied on the right, the shift applies after the zoom: a drag of 10 pixels moves the
    // strip 10 pixels at any scale.
    m_view *= QTransform::fromTranslate(delta.x(), delta.y());
    update();
}

void PrimaryDirectionsRibbon::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing any button ends the drag.
    m_dragFrom.reset();
}

} // namespace orvelle
