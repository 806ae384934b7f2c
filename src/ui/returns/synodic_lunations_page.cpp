/*
 * Lists the moments in one year when the natal Moon-Sun angle returns, and draws the chart of a
 * selected row around the radix. The first year is computed on a worker thread, later ones in
 * calculate() on the calling thread; both store the list in m_results and call fillTable(). The
 * selection is an index into m_results, so a new list must be followed by reselect(), which draws
 * the row at the same position again or clears the selection. showSynodicLunation() is where the
 * selection changes, and it updates the wheel, the stored chart and the table together. The
 * handlers that change the year, the chart or the selection finish with sendMessage().
 */
#include "ui/returns/synodic_lunations_page.h"

#include "calc/threads.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/returns/return_frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

using ReturnFrames::ReturnGrid;

namespace {

// The letters of columns 1 and 2 are drawn in the glyph font set in the constructor. fillTable()
// puts the Sun into the first of them and the Moon into the second.
QStringList lunationHeaders()
{
    return {Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date")), QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("+/-")};
}

// Throws when the planet is missing and does not return 0, since 0 is a valid longitude, the start
// of Aries. calculate() turns the error into a toast; computeFirstYear() lets it pass to its
// caller.
double longitudeOf(const CalculationResult& result, Planet planet)
{
    for (const PlanetInfoPtr& p : result.planets)
        if (p->planet == planet)
            return p->longitude;
    throw Error(QStringLiteral("The chart has no ") + planet.name());
}

} // namespace

void SynodicLunationsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("synodic-lunations"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new SynodicLunationsPage(c.parent); });
}

// The members are declared as clock, place, year, and the initialisers depend on that order: the
// year is read from the clock at the place. At 23:30 UTC on the last day of December, a place one
// hour ahead already opens on the next year. Without a chart the default location stands in.
SynodicLunationsPage::SynodicLunationsPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)), m_location([] {
          const RadixHoroscopePtr chart = FrameSupport::currentRadix();
          return chart ? chart->location : RadixHoroscope::defaultLocation();
      }()),
      m_year(FrameSupport::nowAtPlace(m_location, m_clock).year())
{
    setObjectName(QStringLiteral("synodicLunationsPage"));
    followWheelTitle(this, QStringLiteral("Holdfázis-ismétlődés"), QStringLiteral("Synodic lunation"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(5);
    // The row asks for its label through the first callback and reports a step through the second.
    // The step is added to the year shown: 2000 with a step of -1 gives 1999. The step buttons are
    // collected in m_steps, where stepButton() looks them up.
    QHBoxLayout* row = FrameToolbar::stepRow(
        this, QStringLiteral("lunations"),
        [this] {
            m_yearLabel = new QLabel(this);
            m_yearLabel->setObjectName(QStringLiteral("lunationsYear"));
            return m_yearLabel;
        },
        [this](int n) {
            setYear(m_year + n);
            sendMessage();
        },
        m_steps);
    row->setSpacing(5);
    outer->addLayout(row);

    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made in the viewport it stands in, so that it is not styled again by a move.
    m_table = new ReturnGrid(lunationHeaders(), scroll->viewport());
    m_table->setObjectName(QStringLiteral("lunationsTable"));
    m_table->setKeepsColumnsWhole(true);
    // High enough for the two lines of the first column, the day above the time.
    m_table->setRowHeight(46);
    m_table->setHeadingGlyph(1, QStringLiteral("A"), GlyphHeader::glyphFont(13));
    m_table->setHeadingGlyph(2, QStringLiteral("B"), GlyphHeader::glyphFont(13));
    scroll->setWidget(m_table);
    outer->addWidget(scroll, 1);

    // A tap on the selected row clears it. With row 3 selected, a tap on 3 passes -1 and a tap on
    // 5 passes 5.
    connect(m_table, &ReturnGrid::rowTapped, this, [this](int r) {
        guarded(this, [&] {
            showSynodicLunation(r == m_selectedIndex ? -1 : r);
            sendMessage();
        });
    });
    // A long press opens the row's chart and leaves the selection as it is.
    connect(m_table, &ReturnGrid::rowLongPressed, this,
            [this](int r) { guarded(this, [&] { openAsNewHoroscope(r); }); });

    QPointer<SynodicLunationsPage> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr& chart) {
        // The frame follows the current chart, not another open one that changed.
        auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart);
        // A null chart, or one that is not a radix, fails the cast and ends here too, leaving the
        // list as it was.
        if (!self || !radix || chart != HoroscopeManager::current())
            return;
        guarded(self, [&] {
            // Must be renewed here: calculate() reads the place from the chart itself, but the
            // charts of the rows are cast for m_location.
            self->m_location = radix->location;
            // Reselecting makes sense only with a new list. After a failure the old list stands,
            // and so does the chart already drawn from it.
            if (self->calculate())
                self->reselect();
            self->sendMessage();
        });
    });
    // Comes last, since the first computation needs the year and its answer needs the table. It
    // also has to provide m_worker, which the destructor dereferences.
    FrameSupport::FirstComputation::start(this, m_worker, &SynodicLunationsPage::onMessage, &SynodicLunationsPage::computeFirstYear);
}

SynodicLunationsPage::~SynodicLunationsPage()
{
    m_worker->release();
}

void SynodicLunationsPage::computeFirstYear()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart)
        return;
    const CalculationResult& natal = *chart->result;
    // The worker reads copies: the chart stays the UI thread's.
    QList<HouseCuspInfoPtr> cusps;
    // Copying the list alone would copy the shared pointers and leave both threads reading the
    // same cusp objects, so each cusp is duplicated.
    for (const HouseCuspInfoPtr& cusp : natal.houses)
        cusps << std::make_shared<HouseCuspInfo>(*cusp);
    // Both longitudes are looked up before posting, so a chart without one of the lights throws
    // here and not on the worker.
    const double moon = longitudeOf(natal, Planet::MOON);
    const double sun = longitudeOf(natal, Planet::SUN);
    const GeoPosition place = chart->location.position;
    const int year = m_year;
    m_first.post(*m_worker, [cusps, place, year, moon, sun] {
        return QVariant::fromValue(calcSynodicLunations(cusps, place, year, moon, sun));
    });
}

// Needs no reselect(): the list is empty until a first result arrives, so no row can have been
// selected, and a calculate() in the meantime has superseded this answer.
void SynodicLunationsPage::onMessage(const WorkerMessage& message)
{
    const FrameSupport::FirstComputation::Answer answer =
        m_first.take(message, this, QStringLiteral("Synodic lunations"));
    if (!answer.value)
        return;
    m_results = answer.value->value<QList<SynodicLunationsResult>>();
    fillTable();
}

QToolButton* SynodicLunationsPage::stepButton(int n) const
{
    return FrameToolbar::stepButton(m_steps, n);
}

// Looks the name up at each call, so it follows the language. It serves as the wheel's title and
// as the name handed on with a return chart.
QString SynodicLunationsPage::techniqueText()
{
    return Texts::pick(QStringLiteral("Holdfázis-ismétlődés"), QStringLiteral("Synodic lunation"));
}

// Recomputes the list for m_year and refills the table, but leaves the selection to the caller,
// who should call reselect() when it returns true. Without a current chart it returns false and
// shows no toast.
bool SynodicLunationsPage::calculate()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    // Stands before the check for a chart, so an answer for an earlier state is dropped in that
    // case as well.
    m_first.supersede();
    if (!chart)
        return false;
    const CalculationResult& natal = *chart->result;
    try {
        // m_results is assigned only after the calculation has returned, so an exception from it
        // or from longitudeOf() leaves the old list whole.
        m_results = calcSynodicLunations(natal.houses, chart->location.position, m_year,
                                         longitudeOf(natal, Planet::MOON), longitudeOf(natal, Planet::SUN));
    } catch (const std::exception& e) {
        Toast::error(this, QString::fromUtf8(e.what()));
        return false;
    }
    fillTable();
    return true;
}

void SynodicLunationsPage::setYear(int year)
{
    const int previous = m_year;
    // calculate() reads the year from the member, so it has to be set before the outcome is known
    // and put back on failure. If 2001 fails while 2000 is shown, the label and the list both stay
    // at 2000.
    m_year = year;
    if (!calculate()) {
        // The list shown stays that of the year shown.
        m_year = previous;
        fillTable();
        return;
    }
    reselect();
}

// Keeps the position in the list, not the date. With index 12 selected out of 13 rows, a year of
// 12 rows ends at index 11, so the selection is cleared; index 5 would be drawn again from the new
// list.
void SynodicLunationsPage::reselect()
{
    if (m_selectedIndex < 0)
        return;
    if (m_selectedIndex >= m_results.size())
        showSynodicLunation(-1);
    else
        showSynodicLunation(m_selectedIndex);
}

// An index outside the list, or a missing chart, counts as clearing the selection, so callers need
// not check the range.
void SynodicLunationsPage::showSynodicLunation(int index)
{
    AstrogramController& wheel = AstrogramController::instance();
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (index < 0 || index >= m_results.size() || !chart) {
        wheel.reset(AstrogramType::radix, wheel.synastryPaintMode(), QStringLiteral("Radix").toUpper());
        // The view is fitted again only when a chart was really being shown. The test has to come
        // before the index is reset below.
        if (m_selectedIndex >= 0)
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
        m_selectedIndex = -1;
        m_selectedResult.reset();
    } else {
        // Cast before any state is touched: if this throws, the wheel, the selection and the
        // stored chart still agree with each other.
        const CalculationResult result =
            ReturnFrames::returnChart(*chart, m_results[index].julianDay, m_location, techniqueText());
        m_selectedResult = result;
        // The outer chart first, then type, paint mode and title: the wheel is built once.
        wheel.setOuterPlanets(result.planets);
        wheel.setOuterResult(result);
        // Must be read before m_selectedIndex is set. The first selection chooses the paint mode
        // and fits the view; going from row to row keeps the mode and the view the user has set.
        const bool first = m_selectedIndex < 0;
        wheel.reset(AstrogramType::synastry, first ? SynastryPaintMode(SynastryPaintMode::outerInner) : wheel.synastryPaintMode(), techniqueText().toUpper());
        if (first)
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
        m_selectedIndex = index;
        Events::trigger(QStringLiteral("revolution"), result);
    }
    // Repaints the rows on both paths, because the text colours of the selected row are written
    // into its cells.
    fillTable();
    Events::trigger(QStringLiteral("astrogram.changed"));
}

// Casts the chart again from the row and does not use m_selectedResult, since a long-pressed row
// need not be the selected one. Returns null without a chart or for an index outside the list.
RadixHoroscopePtr SynodicLunationsPage::openAsNewHoroscope(int index)
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart || index < 0 || index >= m_results.size())
        return nullptr;
    const CalculationResult result =
        ReturnFrames::returnChart(*chart, m_results[index].julianDay, m_location, techniqueText());
    return ReturnFrames::openAsNewChart(this, *chart, result, techniqueText());
}

// Rewrites the year label and the rows from m_year, m_results, m_selectedIndex and the theme, and
// computes no lunations. It can therefore be called whenever one of these changes. Without a chart
// the times are shown in the Gregorian calendar with an empty zone.
void SynodicLunationsPage::fillTable()
{
    m_yearLabel->setText(QString::number(m_year));
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    const CalendarType calendar = chart ? chart->calendarType : CalendarType::Gregorian;
    const QString zone = chart ? chart->location.timezone : QString();
    const ColorScheme& scheme = ThemeData::current().colorScheme;
    m_table->setRowCount(int(m_results.size()));
    for (int i = 0; i < m_results.size(); ++i) {
        const SynodicLunationsResult& r = m_results[i];
        const bool selected = i == m_selectedIndex;
        // In the selected row white replaces the hint and primary colours too. In other rows an
        // unset colour leaves the run without one of its own.
        const std::optional<QColor> text = selected ? std::optional<QColor>(Qt::white) : std::nullopt;
        const std::optional<QColor> hint = selected ? text : std::optional<QColor>(ThemeData::current().hintColor);
        const ChartDateTime local = ReturnFrames::localTime(r.julianDay, calendar, zone);

        QList<GlyphRun> time{{DateTimeExtension::HHmmss(local), false, hint, 12.0}};
        if (const QString suffix = ReturnFrames::offsetSuffix(local, r.julianDay); !suffix.isEmpty())
            time.append({suffix, false, hint, 10.0});
        // Month and day are padded to two digits: the third of July reads "07. 03.". The year is
        // left to the label above the table.
        const QString day = QStringLiteral("%1. %2.").arg(local.month(), 2, 10, QLatin1Char('0')).arg(local.day(), 2, 10, QLatin1Char('0'));
        m_table->setCell(i, 0, GlyphCell{{GlyphCell::Block{{GlyphCell::Line{{{day, false, text}}}, GlyphCell::Line{time}}}}});

        const std::optional<QColor> natal = selected ? text : std::optional<QColor>(scheme.primary);
        // Gives the house and sign in the lunation chart, then an arrow to the natal house. House
        // 10 leading to natal house 4 shows the string for 10, the sign, the arrow and the string
        // for 4.
        auto light = [&](int house, Zodiac sign, int natalHouse) {
            return QList<GlyphRun>{{NumExtension::toHouseString(house) + QStringLiteral(" "), false, text},
                                   {sign.value(), true, text, 13.0},
                                   {QStringLiteral(" → "), false, text},
                                   {NumExtension::toHouseString(natalHouse), false, natal}};
        };
        m_table->setGlyphCell(i, 1, light(r.sunHouse, r.sunSign, r.sunNatalHouse));
        m_table->setGlyphCell(i, 2, light(r.moonHouse, r.moonSign, r.moonNatalHouse));
        m_table->setGlyphCell(i, 3, {{QStringLiteral(" ") + r.polarity, false, text}});
    }
    // calculate() fills the table before reselect() has run, so the index may still point past a
    // shorter list: 12 with 12 rows gives -1 here, no selected row.
    m_table->setSelectedRow(m_selectedIndex < m_results.size() ? m_selectedIndex : -1);
}

QList<FrameToolbarItem> SynodicLunationsPage::buildToolbar()
{
    QPointer<SynodicLunationsPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbarItem::button(Icons::icon(Icon::clock),
                                      Texts::pick(QStringLiteral("Beállítás a jelenlegi évre"), QStringLiteral("Set current year")),
                                      [self] {
                                          if (self)
                                              guarded(self, [&] {
                                                  // Asks the clock again at each press, at the current
                                                  // chart's place, so a page left open over New Year
                                                  // moves to the new year.
                                                  self->setYear(FrameSupport::nowAtPlace(self->m_location, self->m_clock).year());
                                                  self->sendMessage();
                                              });
                                      });
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] {
                    // Only the year of the event counts; the selection stays at its position in
                    // the list.
                    self->setYear(event->dateTime.year());
                    self->sendMessage();
                });
        }))
        items << *lifeEvents;
    // Stays empty without a valid selection, and the open item is still added. This is decided
    // when the toolbar is built, while the row to open is read from the page when the button is
    // used.
    std::function<void()> open;
    if (m_selectedIndex >= 0 && m_selectedIndex < m_results.size())
        open = FrameToolbar::call<SynodicLunationsPage>(
            this, [](SynodicLunationsPage& page) { page.openAsNewHoroscope(page.m_selectedIndex); });
    items << FrameToolbar::open(open);
    return items;
}

void SynodicLunationsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_table->setHeaders(lunationHeaders());
        fillTable();
    } else if (event->type() == QEvent::PaletteChange && m_table && m_theme.changed()) {
        fillTable(); // the natal houses are in the theme's primary colour
    }
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
