/*
 * Computes the tertiary directions from the current radix to a chosen date and shows them twice,
 * as table rows and on the shared wheel. Changes of the date, the chart or the settings all end in
 * calculate(), the one place that assigns m_result. It passes the result to the wheel, and
 * rebuild() then fills the table from the same list, so the two agree. show() computes nothing and
 * only switches the wheel to its tertiary kind. Callbacks that could run after the page is gone
 * hold a QPointer and then do nothing.
 */
#include "ui/navigation/navigator.h"
#include "ui/rectification/tertiary_directions_page.h"

#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"
#include "wheel/themes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The order must match the column numbers 0 to 2 that rebuild() fills. The texts are picked on
// each call, so changeEvent() can ask again once the language has changed.
QStringList tertiaryHeaders()
{
    return {Texts::pick("Bolygók", "Planets"), Texts::pick("Fényszög", "Aspect"), Texts::pick("Analógiák", "Analogies")};
}

} // namespace

// A page opened through the registry gets only its parent, so it has an empty clock and takes the
// present from the computer's.
void TertiaryDirectionsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("tertiary-directions"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new TertiaryDirectionsPage(c.parent); });
}

// m_clock is declared before m_transitDate and so is filled first. The date must be read through
// m_clock, because the clock parameter has been moved from by then.
TertiaryDirectionsPage::TertiaryDirectionsPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)),
      m_transitDate(FrameSupport::nowAt(FrameSupport::currentRadix(), m_clock)), m_table(nullptr)
{
    setObjectName(QStringLiteral("tertiaryDirectionsPage"));
    followWheelTitle(this, QStringLiteral("Tercier"), QStringLiteral("Tertiary"));
    keepWheelKind(this, AstrogramType::tertiary, QStringLiteral("Tercier"), QStringLiteral("Tertiary"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes its content while that is empty: the rows are made straight into
    // it, so that nothing is styled twice by being moved under the page's style.
    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget();
    // The content was made without a parent; setWidget() takes ownership of it.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(20);
    // The date boxes, at most 420 wide, stand in a row from a frame 420 wide (less its margins).
    m_fields = new DateCarryFields(m_transitDate, false, content);
    m_fields->setMaximumWidth(420);
    m_fields->setRowWidth(420 - 20);
    m_fields->setRowShares({4, 3, 3});
    m_fields->setNamesInBoxes(true);
    m_fields->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout();
    // The boxes have the only stretch factor, so they take the width first. Once they reach their
    // maximum of 420, the two stretches share the rest and keep them centred.
    centred->addStretch(0);
    centred->addWidget(m_fields, 1);
    centred->addStretch(0);
    column->addLayout(centred);

    m_table = new GlyphGrid(tertiaryHeaders(), content);
    m_table->setKeepsColumnsWhole(true);
    m_table->setObjectName(QStringLiteral("tertiaryTable"));
    m_table->setHeaderHeight(35);
    column->addWidget(m_table);
    column->addStretch(1);

    // Month 13 and day 0 have rolled over as the calendar does; the boxes show the result.
    connect(m_fields, &DateCarryFields::changed, this, [this](const ChartDateTime& date) {
        // The boxes already show this date, so it is stored directly; setTransitDate() would write
        // it back into them.
        guarded(this, [&] {
            m_transitDate = date;
            calculate();
        });
    });

    // The horoscope passed in is ignored: calculate() asks for the current radix itself, and the
    // chosen date stays as it was.
    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<TertiaryDirectionsPage>(this)](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->calculate(); });
    });
    // The first computation comes last because it ends in rebuild(), which needs m_table.
    guarded(this, [&] { calculate(); });
}

TertiaryDirectionsPage::~TertiaryDirectionsPage() = default;

QSpinBox* TertiaryDirectionsPage::yearBox() const
{
    return m_fields->box(DateCarryFields::Year);
}

QSpinBox* TertiaryDirectionsPage::monthBox() const
{
    return m_fields->box(DateCarryFields::Month);
}

QSpinBox* TertiaryDirectionsPage::dayBox() const
{
    return m_fields->box(DateCarryFields::Day);
}

void TertiaryDirectionsPage::setTransitDate(const ChartDateTime& date)
{
    m_transitDate = date;
    m_fields->setValue(date);
    calculate();
}

// Without a current radix the result is an empty list, and the wheel and table are still refreshed
// with it, so no directions of an earlier chart stay on show.
void TertiaryDirectionsPage::calculate()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    m_result = chart ? Directions::tertiary(chart->result->planets, chart->result->julianDay,
                                            DateTimeExtension::toJulianDay(m_transitDate))
                     : QList<TertiaryDirectionResult>();
    // Collects the planets at both ends of each direction; objects that are not PlanetInfo are
    // left out. Repeats are kept: directions Sun to Moon and Sun to Mars give Sun, Moon, Sun,
    // Mars.
    QList<Planet> planets;
    for (const TertiaryDirectionResult& r : m_result) {
        for (const AstroObjectPtr& p : {r.aspect->object1, r.aspect->object2})
            if (const auto* info = dynamic_cast<const PlanetInfo*>(p.get()))
                planets << info->planet;
    }
    AstrogramController& wheel = AstrogramController::instance();
    // A day without directions still shows the natal planets, not an empty ring.
    wheel.settings()->allowedPlanets = planets.isEmpty() ? std::nullopt : std::optional<QList<Planet>>(planets);
    wheel.setTertiaryDirections(m_result);
    // Triggered after both the planet filter and the directions are set, so that listeners find
    // the two in step.
    Events::trigger(QStringLiteral("astrogram.changed"));
    rebuild();
}

// Table row n shows m_result[n]. Setting the row count first drops rows left over from a longer
// result.
void TertiaryDirectionsPage::rebuild()
{
    m_table->setRowCount(int(m_result.size()));
    for (int row = 0; row < m_result.size(); ++row) {
        const TertiaryDirectionResult& r = m_result[row];
        GlyphCell planets;
        planets.spacing = 10;
        // An end that is not a PlanetInfo adds no block, so this cell can hold fewer than two
        // planets.
        for (const AstroObjectPtr& p : {r.aspect->object1, r.aspect->object2})
            if (const auto* info = dynamic_cast<const PlanetInfo*>(p.get()))
                planets.blocks.append({{{PlanetText::runsFor(*info, 14), {14, std::nullopt, 1}}}});
        m_table->setCell(row, 0, planets);
        const Aspect aspect = r.aspect->aspectType;
        m_table->setGlyphCell(row, 1, {GlyphRun{aspect.value(), true, FrameSupport::tableAspectColor(aspect), std::nullopt}});
        // All houses of a direction share one cell, separated by commas; a direction without
        // houses gets an empty text.
        QStringList houses;
        for (const int h : r.houses)
            houses << NumExtension::toHouseString(h);
        m_table->setGlyphCell(row, 2, {{houses.join(QStringLiteral(", ")), false}});
    }
}

void TertiaryDirectionsPage::show()
{
    QPointer<TertiaryDirectionsPage> self(this);
    // On a timer rather than a posted call, so the opened frame is answered before the wheel moves.
    QTimer::singleShot(1, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            // The wheel's present synastry paint mode is handed back to it, so that opening this
            // page does not choose another.
            wheel.reset(AstrogramType::tertiary, wheel.synastryPaintMode(), Texts::pick("Tercier", "Tertiary").toUpper());
            // QMarginsF takes left, top, right, bottom, so the 56 is kept free at the top.
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> TertiaryDirectionsPage::buildToolbar()
{
    QPointer<TertiaryDirectionsPage> self(this);
    QList<FrameToolbarItem> items;
    // The clock is read when the button is pressed, not when the toolbar is built, so a page left
    // open past midnight still jumps to the right day.
    items << FrameToolbarItem::button(Icons::icon(Icon::clock), Texts::pick("Beállítás a mai napra", "Set current day"), [self] {
        if (self)
            guarded(self, [&] { self->setTransitDate(FrameSupport::nowAt(FrameSupport::currentRadix(), self->m_clock)); });
    });
    // toolbarItem() may give no item, and then the toolbar simply goes without the dropdown. A
    // null event is ignored.
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] { self->setTransitDate(event->dateTime); });
        }))
        items << *lifeEvents;
    items << FrameToolbarItem::divider();
    // The orb and the planets switched on; closing the page recomputes with them.
    items << FrameToolbarItem::button(Icons::icon(Icon::settings, ThemeData::current().textColor.value_or(Qt::black)),
                                      Texts::pick("Beállítások", "Settings"), [self] {
                                          if (!self)
                                              return;
                                          // Without a Navigator above the page the button does
                                          // nothing. The value the settings page returns is not
                                          // read, so the directions are recomputed however it was
                                          // closed.
                                          guarded(self, [&] {
                                              if (Navigator* nav = Navigator::of(self))
                                                  nav->pushNamed(QStringLiteral("/directions/tertiary/settings"), {}, [self](const QVariant&) {
                                                      if (self)
                                                          guarded(self, [&] { self->calculate(); });
                                                  });
                                          });
                                      });
    return items;
}

// A language event can arrive before the constructor has made the table; m_table is still null
// then and the event is only passed on.
void TertiaryDirectionsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_table)
        m_table->setHeaders(tertiaryHeaders());
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
