/*
 * Keeps a list of return moments of one planet, shows them as table rows and draws the selected
 * one around the current chart. calculate posts the search to a worker thread on copied data;
 * onWorkerMessage takes the answer, and showRevolution hands the selected chart to the wheel and
 * has fillTable rebuild the rows from the members. A request number shared by these steps drops
 * outdated answers. step moves the list along directly in the interface thread, without the
 * worker. A new planet, place or current chart leads back to calculate or fillTable.
 */
#include "ui/returns/revolutions_page.h"

#include "core/app.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/revolutions_exporter.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/returns/return_frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

using ReturnFrames::ReturnGrid;

namespace {

QStringList revolutionHeaders()
{
    return {Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date")),
            Texts::pick(QStringLiteral("Házpozíció"), QStringLiteral("House position"))};
}

QString revolutionTitle()
{
    return Texts::pick(QStringLiteral("Revolúció"), QStringLiteral("Revolution")).toUpper();
}

// A font given to a combo box makes Qt build the box's whole popup there and then, about a
// millisecond of the frame's opening. The popup takes the box's font from it when it is made.
class GlyphComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void changeEvent(QEvent* event) override
    {
        // Only before the box is first polished, when nothing has measured it nor made its popup:
        // the box's own handler would also drop a measure taken with the old font.
        if (event->type() == QEvent::FontChange && !testAttribute(Qt::WA_WState_Polished)) {
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
    }
};

} // namespace

void RevolutionsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("revolutions"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new RevolutionsPage(c.parent); });
}

QList<Planet> RevolutionsPage::planets()
{
    QList<Planet> list;
    // Counts through the enum, so Sun to Pluto must stay consecutive values. The position in this
    // list is also the index in the planet box: fillPlanets, setPlanet and the box's signal rely
    // on the same order.
    for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
        list << Planet(Planet::Value(i));
    list << Planet::MOON_ASC_NODE;
    return list;
}

RevolutionsPage::RevolutionsPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)), m_location(FrameSupport::placeOfStay(FrameSupport::currentRadix()))
{
    setObjectName(QStringLiteral("revolutionsPage"));
    followWheelTitle(this, QStringLiteral("Revolúció"), QStringLiteral("Revolution"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(15);

    // The function given here makes m_planetBox, and the connect below uses it, so stepRow has to
    // call it before returning.
    outer->addLayout(FrameToolbar::stepRow(
        this, QStringLiteral("revolutions"),
        [this] {
            m_planetBox = new GlyphComboBox(this);
            m_planetBox->setObjectName(QStringLiteral("revolutionsPlanet"));
            m_planetBox->setMaximumWidth(80);
            QFont glyphs(Fonts::glyphFamily());
            glyphs.setPointSizeF(14);
            m_planetBox->setFont(glyphs);
            fillPlanets();
            return m_planetBox;
        },
        [this](int n) { step(n); }, m_steps));

    m_busyBar = FrameToolbar::busyBar(this);
    outer->addWidget(m_busyBar);

    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Built where it is shown: a reparented tree is restyled widget by widget.
    m_table = new ReturnGrid(revolutionHeaders(), scroll->viewport());
    m_table->setRowHeight(46);
    m_table->setObjectName(QStringLiteral("revolutionsTable"));
    m_table->setKeepsColumnsWhole(true);
    scroll->setWidget(m_table);
    outer->addWidget(scroll, 1);

    // activated comes from the user's choice only, so setCurrentIndex inside setPlanet does not
    // lead back here.
    connect(m_planetBox, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] { setPlanet(planets().value(i, Planet::SUN)); });
    });
    connect(m_table, &ReturnGrid::rowTapped, this, [this](int r) {
        guarded(this, [&] {
            showRevolution(r);
            sendMessage();
        });
    });
    connect(m_table, &ReturnGrid::rowLongPressed, this,
            [this](int r) { guarded(this, [&] { openAsNewHoroscope(r); }); });

    QPointer<RevolutionsPage> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr& chart) {
        // The frame follows the current chart, not another open one that changed.
        auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart);
        if (!self || !radix || chart != HoroscopeManager::current())
            return;
        guarded(self, [&] {
            self->m_location = radix->location;
            self->m_busy = true;
            self->calculate();
            AstrogramController::instance().setTitle(revolutionTitle());
        });
    });
    m_onEvent = Events::on([self](const Event& e) {
        if (!self || e.name != QStringLiteral("horoscope.switched"))
            return;
        // The moments do not depend on the place; the rows and the drawn chart follow the place of stay.
        if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
            guarded(self, [&] {
                self->m_location = FrameSupport::placeOfStay(chart);
                self->fillTable();
            });
    });
    // m_busy starts true, so this first fill shows the busy bar in place of the table; the rows
    // come with the worker's answer.
    fillTable();
    calculate();
}

RevolutionsPage::~RevolutionsPage()
{
    // The worker is let go before the widgets go: nothing it sends arrives any more, and its
    // job, on copies, ends by itself.
    if (m_worker)
        m_worker->release();
}

QToolButton* RevolutionsPage::stepButton(int n) const
{
    return FrameToolbar::stepButton(m_steps, n);
}

void RevolutionsPage::fillPlanets()
{
    // Read before clear, which resets it. On the first fill the box is empty and gives -1, so the
    // position of m_planet is taken instead.
    const int current = m_planetBox->currentIndex();
    m_planetBox->clear();
    for (const Planet& p : planets())
        m_planetBox->addItem(AstroSign::displayGlyph(p.toString()));
    m_planetBox->setCurrentIndex(current >= 0 ? current : int(planets().indexOf(m_planet)));
}

// Searches five returns forward from now, then six backward from the first of these, and joins
// them: indices 0 to 5 are the earlier ones and 6 to 10 the later, when both searches find their
// full number. The page's initial selection, 5, is then the last of the earlier group. Joining
// without sorting needs both lists in time order.
QList<RevolutionResult> RevolutionsPage::calc(Planet planet, const GeoPosition& position, double natalJulianDay,
                                              double nowJulianDay)
{
    QList<RevolutionResult> after = calcRevolutions(planet, position, 5, 1, natalJulianDay, nowJulianDay);
    if (after.isEmpty())
        return {};
    // Starts a quarter of a day, six hours, before the first later return, so that the backward
    // search does not find that one again.
    QList<RevolutionResult> before =
        calcRevolutions(planet, position, 6, -1, natalJulianDay, after.first().julianDay - 0.25);
    return before + after;
}

// Gathers the inputs in the interface thread and posts the search. m_busy is left to the callers:
// setPlanet sets it and hides the table, while setLocation leaves the rows as they are until the
// answer comes.
void RevolutionsPage::calculate()
{
    sendMessage();
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart)
        return;
    if (!m_worker) {
        m_worker = new WorkerThread(this);
        connect(m_worker, &WorkerThread::message, this,
                [this](const WorkerMessage& m) { guarded(this, [&] { onWorkerMessage(m); }); });
    }
    // A newer request wins: the older one stops, and its answer, if on its way, is dropped.
    m_worker->cancel();
    const qint64 request = ++m_request;
    // The present instant, which needs no zone: the returns around it are the same wherever one is.
    const double now = DateTimeExtension::toJulianDay(FrameSupport::presentUtc(m_clock), CalendarType::Gregorian);
    // The return to be drawn is cast on the worker too, with the settings in force now.
    Answer answer;
    // The answer carries its own inputs along, so that showRevolution can tell later whether they
    // still hold.
    answer.index = m_selectedIndex;
    answer.natal = ReturnFrames::NatalFrame::of(*chart);
    answer.place = m_location;
    answer.title = techniqueText();
    // The job captures values and no pointer to the page, so it may outlive the page. The engine
    // context is captured here, in the posting thread, and installed in the worker before the
    // first computation.
    m_worker->post([planet = m_planet, natalDay = chart->result->julianDay, now, request, answer = std::move(answer),
                    context = EngineContext::capture()](const WorkerThread::Job& job) mutable {
        context.install();
        answer.list = calc(planet, answer.place->position, natalDay, now);
        if (job.cancelled())
            return;
        // A short or empty list may not reach the selected index; the chart then stays unset, and
        // the list is sent without it.
        if (answer.index >= 0 && answer.index < answer.list.size())
            answer.chart = ReturnFrames::returnChart(answer.natal, answer.list[answer.index].julianDay, *answer.place,
                                                     answer.title);
        if (!job.cancelled())
            job.send({QStringLiteral("revolutions"), QVariant::fromValue(answer), request});
    }, request);
}

void RevolutionsPage::onWorkerMessage(const WorkerMessage& message)
{
    if (message.requestId != m_request)
        return;
    if (message.id == QStringLiteral("error")) {
        qCWarning(lcUi).noquote() << QStringLiteral("Revolutions failed: ") + message.value.toString();
        return;
    }
    // Applied on a turn of its own: an answer that comes back while the frame opens does not
    // lengthen the frame's first turn with the fill and the drawn return.
    QPointer<RevolutionsPage> self(this);
    QTimer::singleShot(0, this, [self, request = message.requestId, answer = message.value.value<Answer>()] {
        if (!self || request != self->m_request)
            return;
        guarded(self, [&] {
            self->m_results = answer.list;
            for (RevolutionResult& r : self->m_results)
                r.location = self->m_location;
            // Must come before showRevolution: its fillTable reads the flag to show the table
            // again.
            self->m_busy = false;
            // Fills the table, with or without a selection.
            self->showRevolution(self->m_selectedIndex, &answer);
            self->sendMessage();
        });
    });
}

void RevolutionsPage::step(int n)
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (m_results.isEmpty() || n == 0 || !chart)
        return;
    // Starts a day beyond the end of the list, so that the return standing there is not found
    // again.
    const double start = n > 0 ? m_results.last().julianDay + 1.0 : m_results.first().julianDay - 1.0;
    QList<RevolutionResult> more;
    try {
        more = calcRevolutions(m_planet, m_location.position, std::abs(n), n > 0 ? 1 : -1, chart->result->julianDay, start);
    } catch (const std::exception& e) {
        Toast::error(this, QString::fromUtf8(e.what()));
        return;
    }
    // A partial find is dropped whole, so the list keeps its length.
    if (more.size() != std::abs(n))
        return;
    for (RevolutionResult& r : more)
        r.location = m_location;
    // Moves the window by n: with eleven rows, 1 drops the earliest and appends one, while -1 puts
    // one in front of the first ten. n must not be larger in size than the list, or first() would
    // get a negative length.
    if (n > 0)
        m_results = m_results.mid(n) + more;
    else
        m_results = more + m_results.first(m_results.size() + n);
    fillTable();
}

void RevolutionsPage::setPlanet(Planet planet)
{
    qCInfo(lcUi).noquote() << QStringLiteral("Calculating revolutions for ") + planet.toString();
    m_planet = planet;
    m_planetBox->setCurrentIndex(int(planets().indexOf(planet)));
    // Set before fillTable, which then hides the rows of the former planet; they stay in m_results
    // until the answer replaces them.
    m_busy = true;
    fillTable();
    calculate();
}

QString RevolutionsPage::techniqueText() const
{
    return m_planet.toLocalizedString() + Texts::pick(QStringLiteral(" revolúció"), QStringLiteral(" revolution"));
}

void RevolutionsPage::showRevolution(int index)
{
    showRevolution(index, nullptr);
}

void RevolutionsPage::showRevolution(int index, const Answer* answer)
{
    // Kept even when out of range: -1 means no selection, and in that case just the rows are
    // redrawn while the wheel is left alone.
    m_selectedIndex = index;
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart || index < 0 || index >= m_results.size()) {
        fillTable();
        return;
    }
    const double julianDay = m_results[index].julianDay;
    const QString title = techniqueText();
    // The worker's chart is taken only if the index, place, title, natal values and day it was
    // cast from still hold. The request number alone does not prove that: a horoscope.switched
    // event changes m_location without a new request, and the chart is then cast here. The days
    // may be compared exactly, as the worker cast its chart from an entry of the same list.
    const bool castHere = !answer || !answer->chart || answer->index != index || answer->place != m_location
                          || answer->title != title || !(answer->natal == ReturnFrames::NatalFrame::of(*chart))
                          || answer->chart->julianDay != julianDay;
    CalculationResult result =
        castHere ? ReturnFrames::returnChart(*chart, julianDay, m_location, title) : *answer->chart;
    m_selectedResult = result;
    AstrogramController& wheel = AstrogramController::instance();
    // The outer chart first, then the type: the wheel is built once.
    wheel.setOuterPlanets(result.planets);
    wheel.setOuterResult(result);
    wheel.setType(AstrogramType::synastry);
    fillTable();
    Events::trigger(QStringLiteral("revolution"), result);
    Events::trigger(QStringLiteral("astrogram.changed"));
}

RadixHoroscopePtr RevolutionsPage::openAsNewHoroscope(int index)
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart || index < 0 || index >= m_results.size())
        return nullptr;
    // Cast anew for the given row, not taken from m_selectedResult, because a long press may fall
    // on a row that is not selected.
    const CalculationResult result =
        ReturnFrames::returnChart(*chart, m_results[index].julianDay, m_location, techniqueText());
    return ReturnFrames::openAsNewChart(this, *chart, result, techniqueText());
}

bool RevolutionsPage::canOpenSelectedRevolution() const
{
    // While busy, m_results may still belong to the former planet though techniqueText already
    // names the new one, so opening waits.
    return !m_busy && m_selectedIndex >= 0 && m_selectedIndex < m_results.size();
}

void RevolutionsPage::setLocation(const GeoLocation& location)
{
    m_location = location;
    // Written to the chart as well, so the choice is kept beyond this page; the houses depend on
    // the place, hence the new list.
    if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
        chart->currentLocation = location;
    calculate();
}

void RevolutionsPage::selectLocation()
{
    QPointer<RevolutionsPage> self(this);
    PlaceOfStayDialog::select(this, m_location, [self](const GeoLocation& place) {
        if (self)
            guarded(self, [&] { self->setLocation(place); });
    });
}

QString RevolutionsPage::exportTitle() const
{
    return Texts::pick(QStringLiteral("Revolúciók"), QStringLiteral("Revolutions")) + QStringLiteral(" - ") +
           m_planet.name().toUpper();
}

QByteArray RevolutionsPage::exportBytes() const
{
    return RevolutionsExporter::exportToXLSX(m_results, exportTitle());
}

void RevolutionsPage::exportToFile()
{
    SaveExportedFile::save(this, [this] { return exportBytes(); }, SaveExportedFile::proposedName(exportTitle()));
}

void RevolutionsPage::fillTable()
{
    m_busyBar->setVisible(m_busy);
    m_table->setVisible(!m_busy);
    m_table->setRowCount(int(m_results.size()));
    const CalendarType calendar = [] {
        const RadixHoroscopePtr c = FrameSupport::currentRadix();
        return c ? c->calendarType : CalendarType::Gregorian;
    }();
    for (int i = 0; i < m_results.size(); ++i) {
        const RevolutionResult& r = m_results[i];
        const bool selected = i == m_selectedIndex;
        // White stands out on the primary colour that setSelectedRow gives the row; it also
        // replaces the hint and grey colours of the smaller texts.
        const std::optional<QColor> text = selected ? std::optional<QColor>(Qt::white) : std::nullopt;
        // The rows follow the place in force, also for a list computed before it changed.
        const ChartDateTime local = ReturnFrames::localTime(r.julianDay, calendar, m_location.timezone);
        QList<GlyphRun> runs{{DateTimeExtension::YYMMDDHHmmss(local), false, text}};
        if (const QString suffix = ReturnFrames::offsetSuffix(local, r.julianDay); !suffix.isEmpty())
            runs.append({suffix, false, selected ? text : std::optional<QColor>(ThemeData::current().hintColor), 10.0});
        QString place = m_location.city;
        if (!m_location.country.isEmpty())
            place += QStringLiteral(", ") + m_location.country;
        const QList<GlyphRun> placeRuns{{place, false, selected ? text : std::optional<QColor>(Qt::gray), 10.0}};
        m_table->setCell(i, 0, GlyphCell{{GlyphCell::Block{{GlyphCell::Line{runs}, GlyphCell::Line{placeRuns}}}}});
        m_table->setCell(i, 1, ReturnFrames::houseCell(r.house, r.nearCusp, r.retrograde, text));
    }
    // An index beyond the list selects nothing: on the first fill 5 meets an empty list and
    // becomes -1. m_selectedIndex itself stays, so row 5 is marked when the answer comes.
    m_table->setSelectedRow(m_selectedIndex < m_results.size() ? m_selectedIndex : -1);
}

void RevolutionsPage::show()
{
    QPointer<RevolutionsPage> self(this);
    // On a later turn the wheel is reset to its two-chart form and titled; the outer ring's
    // content is set by showRevolution, not here.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            wheel.reset(AstrogramType::synastry, SynastryPaintMode::outerInner, revolutionTitle());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> RevolutionsPage::buildToolbar()
{
    QList<FrameToolbarItem> items;
    items << FrameToolbar::place(FrameToolbar::call(this, &RevolutionsPage::selectLocation));
    items << FrameToolbarItem::divider();
    std::function<void()> open;
    // open stays an empty function when there is nothing to open. Otherwise the index is read at
    // the click, not when the toolbar is built.
    if (canOpenSelectedRevolution())
        open = FrameToolbar::call<RevolutionsPage>(this, [](RevolutionsPage& page) { page.openAsNewHoroscope(page.m_selectedIndex); });
    items << FrameToolbar::open(open);
    items << FrameToolbar::exportFile(FrameToolbar::call(this, &RevolutionsPage::exportToFile));
    return items;
}

void RevolutionsPage::changeEvent(QEvent* event)
{
    // Header and cells hold finished texts, so both have to be made again for a new language.
    if (event->type() == QEvent::LanguageChange) {
        m_table->setHeaders(revolutionHeaders());
        fillTable();
    }
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
