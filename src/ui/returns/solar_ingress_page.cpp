/*
 * Shows the solar ingress for a chosen day and place of stay: the planet pairs go into a table,
 * and the shared wheel is told to draw only those planets. The first result is computed on a
 * worker thread (computeFirst, then onMessage), later ones directly in calculate(). Both ways end
 * in apply(), which hands m_result to the wheel, refills the table and announces the change. The
 * setters and the date fields store their value in m_date or m_location first and then call
 * calculate(), which reads those members and not the widgets. A computation made here supersedes a
 * worker answer still on its way.
 */
#include "ui/returns/solar_ingress_page.h"

#include "calc/threads.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/location_box.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

namespace orvelle {


namespace {

// The worker's answer, as the variant carries it.
struct SolarIngressAnswer {
    SolarIngressResult result;
};

// Built on each call and not kept as a constant, because changeEvent() asks for the headings again
// after a change of language.
QStringList ingressPairHeaders()
{
    return {Texts::pick(QStringLiteral("Bolygók"), QStringLiteral("Planets")),
            Texts::pick(QStringLiteral("Fényszög"), QStringLiteral("Aspect")),
            Texts::pick(QStringLiteral("Analógiák"), QStringLiteral("Analogies"))};
}

QString noPairsText()
{
    return Texts::pick(QStringLiteral("Erre a napra nincs bolygópár: egyik két bolygó sem áll annyi fokra egymástól, "
                                      "ahány nap a szolár óta eltelt."),
                       QStringLiteral("No planet pairs for this day: no two planets stand as many degrees apart as "
                                      "days have passed since the solar return."));
}

} // namespace

void SolarIngressPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("solar-ingress"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new SolarIngressPage(c.parent); });
}

// The initialisers run in the order the members are declared, so m_clock is filled before m_date
// reads it. The parameter has been moved from by then, which is why m_date uses the member.
SolarIngressPage::SolarIngressPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)),
      m_date(FrameSupport::nowAtPlace(FrameSupport::placeOfStay(FrameSupport::currentRadix()), m_clock)),
      m_location(FrameSupport::placeOfStay(FrameSupport::currentRadix()))
{
    setObjectName(QStringLiteral("solarIngressPage"));
    followWheelTitle(this, QStringLiteral("Solar ingresszió"), QStringLiteral("Solar ingress"));
    keepWheelKind(this, AstrogramType::solarIngress, QStringLiteral("Solar ingresszió"), QStringLiteral("Solar ingress"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // The scroll area takes its content while that is empty: what it shows is made straight into
    // it, so that nothing is styled twice by being moved under the page's style.
    auto* content = new QWidget();
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(20);
    m_fields = new DateCarryFields(m_date, false, content);
    m_fields->setMaximumWidth(420);
    // The frame less its margins: a row from a frame 420 wide.
    m_fields->setRowWidth(400);
    // At most 420 wide and centred, yet as wide as that when the frame allows.
    auto* fieldsRow = new QHBoxLayout();
    // The fields take 100 of 102 parts until they reach their maximum width, and the two stretches
    // share what is left. In a row 306 wide they get about 300; in one 600 wide they stop at 420
    // and about 90 stays free on either side.
    fieldsRow->addStretch(1);
    fieldsRow->addWidget(m_fields, 100);
    fieldsRow->addStretch(1);
    column->addLayout(fieldsRow);
    m_locationBox = new LocationBox(m_location, content);
    column->addWidget(m_locationBox);
    // Painted: a table view costs the opening more than all the rest of the page.
    m_table = new GlyphGrid(ingressPairHeaders(), content);
    m_table->setObjectName(QStringLiteral("solarIngressTable"));
    m_table->setKeepsColumnsWhole(true);
    column->addWidget(m_table);
    m_noPairs = new QLabel(content);
    m_noPairs->setObjectName(QStringLiteral("solarIngressNoPairs"));
    m_noPairs->setAlignment(Qt::AlignCenter);
    m_noPairs->setWordWrap(true);
    m_noPairs->setProperty("role", "hint");
    // Hidden until fillTable() has a result to judge by; otherwise the page would open with an
    // empty notice above its lower edge.
    m_noPairs->hide();
    column->addWidget(m_noPairs);
    column->addStretch(1);

    // The handler stores the date itself and does not go through setDate(), which would write the
    // value back into the fields that have just reported it.
    connect(m_fields, &DateCarryFields::changed, this, [this](const ChartDateTime& d) {
        guarded(this, [&] {
            m_date = d;
            calculate();
        });
    });

    // The listeners below are plain callbacks that hold no claim on the page. The QPointer turns
    // null when the page is destroyed, so a late call ends at the check.
    QPointer<SolarIngressPage> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->calculate(); });
    });
    m_onEvent = Events::on([self](const Event& e) {
        if (!self || e.name != QStringLiteral("horoscope.switched"))
            return;
        // Without a current chart the last place is kept. This handler only takes over the new
        // chart's place of stay; it starts no computation of its own.
        if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
            guarded(self, [&] {
                self->m_location = FrameSupport::placeOfStay(chart);
                self->m_locationBox->setPlace(self->m_location);
            });
    });
    // Comes last because the first computation reads m_date and m_location and its answer fills
    // the widgets made above. m_worker is nullptr up to here and nothing else in the class assigns
    // it, while computeFirst() and the destructor dereference it.
    FrameSupport::FirstComputation::start(this, m_worker, &SolarIngressPage::onMessage, &SolarIngressPage::computeFirst);
}

SolarIngressPage::~SolarIngressPage()
{
    m_worker->release();
}

void SolarIngressPage::computeFirst()
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return;
    // The task captures plain copies and neither the page nor the chart, so the user may change
    // the date or the chart while the worker is computing. The four values are the same ones
    // calculate() passes to solarIngress(), so both ways give the same result for the same state.
    const GeoLocation place = m_location;
    const int houseSystem = radix->houseSystem;
    const double natal = radix->result->julianDay;
    const double day = DateTimeExtension::toJulianDay(m_date, CalendarType::Gregorian);
    m_first.post(*m_worker, [place, houseSystem, natal, day] {
        return QVariant::fromValue(SolarIngressAnswer{solarIngress(place, houseSystem, natal, day)});
    });
}

// Unpacks the answer to computeFirst(). The type asked of the variant must be the one put in
// there: QVariant gives a default-constructed value for a type it cannot convert to, which would
// pass for an empty result.
void SolarIngressPage::onMessage(const WorkerMessage& message)
{
    const FrameSupport::FirstComputation::Answer answer = m_first.take(message, this, QStringLiteral("Solar ingress"));
    if (!answer.value)
        return;
    // Applied on a turn of its own: an answer that comes back while the frame opens does not
    // lengthen the frame's first turn with the filled list and the wheel's new state. A result
    // computed here meanwhile wins.
    QPointer<SolarIngressPage> self(this);
    // The generation is noted when the timer is set and compared when it fires. If calculate()
    // runs in between, its supersede() makes the two differ and the worker's older result is not
    // written over the newer one.
    QTimer::singleShot(0, this, [self, generation = m_first.generation(), result = answer.value->value<SolarIngressAnswer>().result] {
        if (!self || generation != self->m_first.generation())
            return;
        guarded(self, [&] {
            self->m_result = result;
            self->apply();
        });
    });
}

// Recomputes on the calling thread from m_date, m_location and the current chart. Without a chart
// the previous result, table and wheel stay as they are.
void SolarIngressPage::calculate()
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    // Done before the check for a chart, so that a pending first answer is dropped even when
    // nothing new can be computed.
    m_first.supersede();
    if (!radix)
        return;
    const double day = DateTimeExtension::toJulianDay(m_date, CalendarType::Gregorian);
    m_result = solarIngress(m_location, radix->houseSystem, radix->result->julianDay, day);
    apply();
}

// The common end of both ways of computing; m_result must be set before the call.
void SolarIngressPage::apply()
{
    // Planets are added pair by pair without removing repeats: the pairs Sun-Moon and Sun-Mars
    // give Sun, Moon, Sun, Mars. With no pairs the list is empty.
    QList<Planet> visible;
    for (const SolarIngressItem& item : m_result.items)
        visible << item.first->planet << item.second->planet;
    AstrogramController& wheel = AstrogramController::instance();
    wheel.settings()->allowedPlanets = visible;
    wheel.setSolarIngress(m_result);
    // Set before fillTable(), which shows the notice about missing pairs only once a result
    // exists.
    m_computed = true;
    fillTable();
    // Sent last, when the planet filter, the wheel's result and the table already belong together,
    // so that a listener does not meet a mixture of old and new.
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void SolarIngressPage::fillTable()
{
    // An empty table and a wheel without planets say nothing by themselves.
    const bool none = m_computed && m_result.items.isEmpty();
    m_noPairs->setText(noPairsText());
    // The notice and the table get opposite visibility from the same flag, so one of them stands
    // in the column at a time.
    m_noPairs->setVisible(none);
    m_table->setVisible(!none);
    m_table->setRowCount(int(m_result.items.size()));
    int row = 0;
    for (const SolarIngressItem& item : m_result.items) {
        QList<GlyphRun> pair = PlanetText::runsFor(*item.first, 14);
        pair.append({QStringLiteral("   "), false});
        pair.append(PlanetText::runsFor(*item.second, 14));
        m_table->setGlyphCell(row, 0, pair, 14);
        // The aspect may be unset for a pair; the dash then fills the cell, so that a text from an
        // earlier filling of the same row does not remain.
        if (item.aspect)
            m_table->setGlyphCell(row, 1,
                                  {{item.aspect->aspectType.value(), true,
                                    FrameSupport::tableAspectColor(item.aspect->aspectType)}},
                                  16);
        else
            m_table->setGlyphCell(row, 1, {{QStringLiteral("-"), false}});
        // Houses 4 and 10 become their two house strings with a comma between them; a pair without
        // houses leaves the cell empty.
        QStringList houses;
        for (int h : item.houses)
            houses << NumExtension::toHouseString(h);
        m_table->setGlyphCell(row, 2, {{houses.join(QStringLiteral(", ")), false}});
        ++row;
    }
}

void SolarIngressPage::setDate(const ChartDateTime& date)
{
    m_date = date;
    m_fields->setValue(date);
    calculate();
}

// The present is taken at the page's place, not at the computer's, so near midnight the day may
// differ from the one on the user's clock.
void SolarIngressPage::setCurrentDay()
{
    setDate(FrameSupport::nowAtPlace(m_location, m_clock));
}

void SolarIngressPage::setLocation(const GeoLocation& location)
{
    m_location = location;
    m_locationBox->setPlace(location);
    // The chart object is shared, so the place set here remains with the chart after the page is
    // closed. Without a chart only the page keeps it.
    if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
        chart->currentLocation = location;
    calculate();
}

void SolarIngressPage::selectLocation()
{
    // The dialog answers through a callback, and the page may be gone by then.
    QPointer<SolarIngressPage> self(this);
    PlaceOfStayDialog::select(this, m_location, [self](const GeoLocation& place) {
        if (self)
            guarded(self, [&] { self->setLocation(place); });
    });
}

// Prepares the wheel on the next turn of the event loop and computes nothing. The paint mode in
// use is passed back to reset() so that it is kept, and fitScreen() gets a margin of 56 at the top
// alone.
void SolarIngressPage::show()
{
    QPointer<SolarIngressPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            wheel.reset(AstrogramType::solarIngress, wheel.synastryPaintMode(),
                        Texts::pick(QStringLiteral("Solar ingresszió"), QStringLiteral("Solar ingress")).toUpper());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

// The life-event button may be missing, in which case the toolbar holds just the day and place
// buttons. A chosen event goes through setDate(), so the date fields follow it.
QList<FrameToolbarItem> SolarIngressPage::buildToolbar()
{
    QPointer<SolarIngressPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbar::currentDay(FrameToolbar::call(this, &SolarIngressPage::setCurrentDay));
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] { self->setDate(event->dateTime); });
        }))
        items << *lifeEvents;
    items << FrameToolbar::place(FrameToolbar::call(this, &SolarIngressPage::selectLocation));
    return items;
}

void SolarIngressPage::changeEvent(QEvent* event)
{
    // The headings and the notice are replaced in place; the rows are not refilled and nothing is
    // recomputed.
    if (event->type() == QEvent::LanguageChange) {
        m_table->setHeaders(ingressPairHeaders());
        m_noPairs->setText(noPairsText());
    }
    // The base class gets the event whatever its type, after the page has dealt with its own part.
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
