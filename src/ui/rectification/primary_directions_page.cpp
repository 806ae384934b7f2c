/*
 * Shows one calendar year's primary directions for the current radix chart and recomputes them
 * when the year, the solar place or the settings change. The state is m_year, m_location and
 * m_result: calculate() derives m_result from the other two and the chart, and rebuild() writes
 * all three into the labels and the table, so a recomputation runs them in that order. The first
 * year is computed on a worker and comes back through onMessage(); calculate() runs on the calling
 * thread and supersedes that first request. The shown year is announced to other listeners as
 * "year.changed".
 */
#include "ui/navigation/navigator.h"
#include "ui/rectification/primary_directions_page.h"

#include "calc/house_systems.h"
#include "calc/threads.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/rectification/correction_support.h"
#include "ui/rectification/primary_directions_grid.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QDate>
#include <stdexcept>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The years the ephemeris data files cover (historical years: -5400 is 5400 B.C.).
constexpr int kFirstYear = -5400;
constexpr int kLastYear = 5399;

// The font a widget of its kind has without a parent, inheriting every attribute it is not given.
QFont unparentedFont(const QWidget* widget)
{
    QFont font = QApplication::font(widget);
    // The resolve mask records which attributes were set explicitly. With it cleared, only what
    // the caller sets afterwards, such as a size or a weight, holds against the parent's font.
    font.setResolveMask(0);
    return font;
}

QString solarTitleText()
{
    return Texts::pick("Alapértelmezett solar hely", "Default place of solar").toUpper();
}

QStringList tableHeaders()
{
    // The last four entries must keep the order of the columns array in rebuild(): direct ASC,
    // direct MC, converse ASC, converse MC. The grid draws them as glyph headings, starting from
    // index 2.
    return {Texts::pick("Időpont", "Date"), QStringLiteral("Solar"), QStringLiteral("un"),
            QStringLiteral("uo"), QStringLiteral("Zn"), QStringLiteral("Zo")};
}

// The year's font: larger and heavier than a label's own.
QFont yearFont(const QLabel* label)
{
    QFont font = FrameSupport::resized(unparentedFont(label), 3);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The year label is wide enough for any year the stepper reaches.
int yearLabelWidth(const QFont& font)
{
    // A sign and five digits, one digit more than the widest year in range, -5400, needs. The
    // fixed width keeps the step buttons from moving when the year changes its length.
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("-00000")) + 8;
}

} // namespace

void PrimaryDirectionsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("primary-directions"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new PrimaryDirectionsPage(c.parent); });
}

void PrimaryDirectionsPage::prepare()
{
    // The result is thrown away: measuring the text is what makes Qt load the font. The
    // constructor builds its font through the same yearFont(), so it is the same one that gets
    // loaded.
    const QLabel probe;
    yearLabelWidth(yearFont(&probe));
}

char PrimaryDirectionsPage::houseSystemLetter(int code)
{
    return HouseSystems::letterOf(code).value_or('O');
}

// The initializers depend on the members' declaration order, m_clock, m_location, m_year. The year
// is worked out from the two before it, and it reads the member m_clock because the parameter has
// already been moved from. Declaring m_year earlier in the class would make it read members not
// yet constructed.
PrimaryDirectionsPage::PrimaryDirectionsPage(QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)), m_location(FrameSupport::placeOfStay(FrameSupport::currentRadix())),
      m_year(FrameSupport::nowAtPlace(m_location, m_clock).year()), m_yearLabel(new QLabel(this)), m_placeLabel(nullptr),
      m_positionLabel(nullptr), m_table(nullptr)
{
    setObjectName(QStringLiteral("primaryDirectionsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    // The scroll area takes its content while that is empty: what it shows is made straight into
    // it, so that nothing is styled twice by being moved under the page's style.
    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget() hands it to the scroll area, which owns it from then on.
    auto* content = new QWidget();
    scroll->setWidget(content);

    // The year stepper, without bounds.
    auto* stepper = new QHBoxLayout();
    stepper->setSpacing(5);
    stepper->addStretch(1);
    // Each call appends its button to the row at once, so the order of the calls, with the label
    // added between them, is the order on screen.
    auto stepButton = [this, stepper](const QString& name, const QString& text, int delta) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        // m_year is read at the click and not when the button is made, so repeated clicks add up:
        // two clicks on the five-year step from 2020 reach 2030. A step out of range is refused by
        // setYear().
        connect(b, &QToolButton::clicked, this, [this, delta] { guarded(this, [&] { setYear(m_year + delta); }); });
        stepper->addWidget(b);
    };
    stepButton(QStringLiteral("yearBack5"), QStringLiteral("«"), -5);
    stepButton(QStringLiteral("yearBack1"), QStringLiteral("‹"), -1);
    m_yearLabel->setObjectName(QStringLiteral("yearLabel"));
    // Each label is made in its place, so that it is not styled again by being moved there; its
    // font is still made from the one it would have on its own.
    const QFont yf = yearFont(m_yearLabel);
    m_yearLabel->setFont(yf);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    m_yearLabel->setMinimumWidth(yearLabelWidth(yf));
    stepper->addWidget(m_yearLabel);
    stepButton(QStringLiteral("yearOn1"), QStringLiteral("›"), 1);
    stepButton(QStringLiteral("yearOn5"), QStringLiteral("»"), 5);
    stepper->addStretch(1);
    layout->addLayout(stepper);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    // The solar-place header.
    auto* header = new QFrame(content);
    header->setObjectName(QStringLiteral("solarPlaceBox"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QVBoxLayout(header);
    m_solarTitle = new QLabel(solarTitleText(), header);
    m_solarTitle->setTextFormat(Qt::PlainText);
    QFont tf = m_solarTitle->font();
    tf.setPointSizeF(8.25);
    tf.setWeight(QFont::DemiBold);
    m_solarTitle->setFont(tf);
    m_placeLabel = new QLabel(header);
    m_positionLabel = new QLabel(header);
    m_placeLabel->setTextFormat(Qt::PlainText);
    m_placeLabel->setObjectName(QStringLiteral("solarPlace"));
    m_positionLabel->setTextFormat(Qt::PlainText);
    QFont pf = unparentedFont(m_positionLabel);
    pf.setPointSizeF(8.25);
    m_positionLabel->setFont(pf);
    // Needs both the title and the position label, so it cannot move above their creation.
    styleSolarPlace();
    hl->addWidget(m_solarTitle);
    hl->addWidget(m_placeLabel);
    hl->addWidget(m_positionLabel);
    column->addWidget(header);

    m_table = new PrimaryDirectionsGrid(tableHeaders(), content);
    m_table->setObjectName(QStringLiteral("primaryDirectionsTable"));
    // Narrower than its columns, the frame scrolls sideways.
    m_table->setKeepsColumnsWhole(true);
    column->addWidget(m_table);
    column->addStretch(1);

    layout->addWidget(scroll, 1);

    // The callbacks below hold a QPointer, which becomes null when the page is destroyed, so a
    // call that arrives late does nothing.
    QPointer<PrimaryDirectionsPage> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr& changed) {
        if (!self)
            return;
        // A pair has no place of its own to direct from; the frame waits for a radix chart.
        const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(changed);
        // The cast also gives null for a null chart. A change to a chart other than the current
        // one leaves the page as it is.
        if (!radix || changed != HoroscopeManager::current())
            return;
        guarded(self, [&] {
            self->m_location = radix->location;
            self->calculate();
            self->rebuild();
            Events::trigger(QStringLiteral("year.changed"), self->m_year);
        });
    });
    m_onEvent = Events::on([self](const Event& e) {
        if (self)
            guarded(self, [&] { self->onEvent(e); });
    });
    Events::trigger(QStringLiteral("year.changed"), m_year);
    // The frame opens with its header at once; the year's table follows when the page's worker
    // has computed it, unless a step has filled it meanwhile.
    m_yearLabel->setText(QString::number(m_year));
    m_placeLabel->setText(m_location.toString());
    m_positionLabel->setText(m_location.position.toString());
    // Stays at the end of the constructor: without a chart computeFirstYear() goes straight to
    // rebuild(), which writes to the labels and the table.
    FrameSupport::FirstComputation::start(this, m_worker, &PrimaryDirectionsPage::onMessage, &PrimaryDirectionsPage::computeFirstYear);
}

PrimaryDirectionsPage::~PrimaryDirectionsPage()
{
    // The worker was handed over by the start() call in the constructor, and the page gives it up
    // here.
    m_worker->release();
}

void PrimaryDirectionsPage::computeFirstYear()
{
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    // m_result is still empty at this point, so rebuild() shows the year and the place over a
    // table without rows.
    if (!chart) {
        rebuild();
        return;
    }
    // The worker gets copies of the planets, so the chart can change on the interface thread while
    // the year is being computed. calculate() runs on the calling thread and passes the chart's
    // own list.
    const QList<PlanetInfoPtr> planets = FrameSupport::copiedPlanets(chart->result->planets);
    const GeoPosition position = chart->location.position;
    const GeoPosition solar = m_location.position;
    const char letter = houseSystemLetter(chart->houseSystem);
    const double julianDay = chart->result->julianDay;
    const int year = m_year;
    // The lambda uses only the locals above, captured by value, and no member, so the worker never
    // reaches into the page. A member named here would bring in this and break that.
    m_first.post(*m_worker, [=] {
        return QVariant::fromValue(Directions::allPrimaryForYear(year, position, solar, planets, letter, julianDay));
    });
}

void PrimaryDirectionsPage::onMessage(const WorkerMessage& message)
{
    // A failed year shows empty.
    const FrameSupport::FirstComputation::Answer answer =
        m_first.take(message, this, QStringLiteral("Primary directions"));
    // An answer overtaken by calculate() is dropped; otherwise a slow first year would overwrite
    // the table of the year stepped to since.
    if (!answer.current)
        return;
    if (answer.value)
        m_result = answer.value->value<PrimaryYearMap>();
    rebuild();
}

// The subscription delivers events of other names too, among them the page's own "year.changed",
// so the name is tested first.
void PrimaryDirectionsPage::onEvent(const Event& event)
{
    if (event.name != QStringLiteral("horoscope.switched"))
        return;
    if (const RadixHoroscopePtr chart = FrameSupport::currentRadix()) {
        m_location = FrameSupport::placeOfStay(chart);
        rebuild();
    }
}

// calculate() reads the year from m_year, so the new one is stored before the computation and the
// old one kept for the way back. From 5397 a step of five asks for 5402, which is refused, and
// m_year returns to 5397.
void PrimaryDirectionsPage::setYear(int year)
{
    const int previous = m_year;
    m_year = year;
    try {
        // The library would fall back to its analytical theory beyond its files without a word;
        // a span of years it cannot serve precisely is refused instead.
        if (year < kFirstYear || year > kLastYear)
            throw std::out_of_range("year outside the ephemeris data files");
        calculate();
    } catch (const std::exception& e) {
        // Years the ephemeris files do not cover: the previous year and table stay.
        m_year = previous;
        qCWarning(lcUi).noquote() << QStringLiteral("Primary directions for %1 failed: %2").arg(year).arg(QString::fromUtf8(e.what()));
        Toast::error(this, Texts::pick("A %1. év nem számolható: kívül esik az efemerisz adatain.",
                               "The year %1 cannot be computed: it lies beyond the ephemeris data.")
                               .arg(year));
        return;
    }
    rebuild();
    // Reached only after a successful computation, since a refused year returns above; listeners
    // do not hear of a year that is not shown. Setting the same year again raises it again.
    Events::trigger(QStringLiteral("year.changed"), m_year);
}

void PrimaryDirectionsPage::setCurrentYear()
{
    // The present is taken at the solar place, so around New Year the result can differ from the
    // year on the computer's own calendar.
    setYear(FrameSupport::nowAtPlace(m_location, m_clock).year());
}

void PrimaryDirectionsPage::calculate()
{
    // Done before anything else, and without a chart too, so that the worker's answer for the
    // first year can no longer replace what is set here.
    m_first.supersede();
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart) {
        m_result = {};
        return;
    }
    // Takes two places: the chart's own for the directions and m_location for the solar houses.
    // m_result is assigned only once the call has returned, so an exception leaves the previous
    // result whole, which setYear() relies on. The table is not touched; the caller follows with
    // rebuild().
    m_result = Directions::allPrimaryForYear(m_year, chart->location.position, m_location.position,
                                             chart->result->planets, houseSystemLetter(chart->houseSystem),
                                             chart->result->julianDay);
}

void PrimaryDirectionsPage::selectLocation()
{
    QPointer<PrimaryDirectionsPage> self(this);
    // The page may be gone by the time a place is chosen, so the callback tests its pointer before
    // it passes the place on.
    PlaceOfStayDialog::select(this, m_location, [self](const GeoLocation& place) {
        if (self)
            guarded(self, [&] { self->setSolarLocation(place); });
    });
}

void PrimaryDirectionsPage::setSolarLocation(const GeoLocation& place)
{
    m_location = place;
    // Written to the chart itself, so that onEvent() finds the place again through placeOfStay()
    // when this chart is switched back to. Without a chart only the page's own place changes.
    if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
        chart->currentLocation = place;
    calculate();
    rebuild();
}

void PrimaryDirectionsPage::styleSolarPlace()
{
    // A colour in a style sheet is a fixed value and does not follow the palette, so changeEvent()
    // calls this again after a theme change.
    m_solarTitle->setStyleSheet(QStringLiteral("color:%1").arg(ThemeData::current().primaryColor.name()));
    m_positionLabel->setStyleSheet(QStringLiteral("color:%1").arg(correction_ui::hintColor().name()));
}

void PrimaryDirectionsPage::changeEvent(QEvent* event)
{
    // A theme change: the solar place's title and position take the new theme's colours.
    if (event->type() == QEvent::PaletteChange && m_solarTitle)
        styleSolarPlace();
    // m_solarTitle is null until the constructor has made it; events that arrive earlier go only
    // to the base class.
    if (event->type() == QEvent::LanguageChange && m_solarTitle) {
        m_solarTitle->setText(solarTitleText());
        m_table->setHeaders(tableHeaders());
    }
    FrameWidget::changeEvent(event);
}

void PrimaryDirectionsPage::rebuild()
{
    m_yearLabel->setText(QString::number(m_year));
    m_placeLabel->setText(m_location.toString());
    m_positionLabel->setText(m_location.position.toString());
    // Sizes the grid to the result before the loop, because setDirections() does not check its
    // row. An empty result leaves a table without rows.
    m_table->clear(int(m_result.size()));
    int row = 0;
    for (const PrimaryYearEntry& entry : m_result) {
        m_table->setCell(row, 0, GlyphCell::line({{DateTimeExtension::YYMMDD(entry.date), false}}));
        // A span that starts and ends in the same solar house gets one line; with houses 4 and 5
        // it gets two, the start above the end.
        GlyphCell::Block solar{{GlyphCell::Line{{{NumExtension::toHouseString(entry.startSolar.house), false}}}}};
        if (entry.endSolar.house != entry.startSolar.house)
            solar.lines.append(GlyphCell::Line{{{NumExtension::toHouseString(entry.endSolar.house), false}}});
        GlyphCell solarCell{{solar}};
        solarCell.linePadding = 0;
        m_table->setCell(row, 1, solarCell);
        const PrimaryDirectionResult& d = entry.direction;
        // Pairs each list with the directed longitude shown under it. The array order decides the
        // column, so it has to match the last four headers; the lists are held by pointer to avoid
        // copying them.
        const std::pair<const QList<PrimaryDirectionListItem>*, double> columns[] = {
            {&d.directions.directASC, d.directAsc},
            {&d.directions.directMC, d.directMC},
            {&d.directions.converseASC, d.converseAsc},
            {&d.directions.converseMC, d.converseMC}};
        int column = PrimaryDirectionsGrid::firstDirectionColumn;
        for (const auto& [items, longitude] : columns) {
            PrimaryDirectionsGrid::Directions cell;
            for (const PrimaryDirectionListItem& item : *items)
                cell.items.append({{GlyphRun{item.aspect.value(), true, FrameSupport::tableAspectColor(item.aspect), std::nullopt},
                                    GlyphRun{item.planet.value(), true, std::nullopt, std::nullopt}},
                                   DateTimeExtension::YYMMDD(DoubleExtension::toDateTime(item.start)) + QStringLiteral(" - ") +
                                       DateTimeExtension::YYMMDD(DoubleExtension::toDateTime(item.end)),
                                   item.toString()});
            // Splits the longitude into a sign and the angle within it: 95.5 degrees lies 5.5
            // degrees into the fourth sign.
            const ZodiacAngle angle = NumExtension::toZodiacAngle(longitude);
            cell.position = {GlyphRun{angle.zodiac().value(), true, std::nullopt, std::nullopt},
                             GlyphRun{QStringLiteral(" ") + angle.toString(), false, std::nullopt, std::nullopt}};
            // The column runs from 2 to 5, one step for each pair. The cell is made anew in each
            // pass, so it can be moved into the grid.
            m_table->setDirections(row, column++, std::move(cell));
        }
        ++row;
    }
}

QList<FrameToolbarItem> PrimaryDirectionsPage::buildToolbar()
{
    // The toolbar's actions can be kept longer than the page lives, so each one tests this pointer
    // before using it.
    QPointer<PrimaryDirectionsPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbarItem::button(Icons::icon(Icon::clock), Texts::pick("Beállítás a jelenlegi évre", "Set current year"),
                                      [self] {
                                          if (self)
                                              guarded(self, [&] { self->setCurrentYear(); });
                                      });
    // The item is optional, and without it the toolbar simply lacks that button. A chosen event
    // passes only its year to setYear(), so an event outside the ephemeris range is refused like a
    // step.
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] { self->setYear(event->dateTime.year()); });
        }))
        items << *lifeEvents;
    items << FrameToolbarItem::button(Icons::icon(Icon::place), Texts::pick("Solar hely beállítása", "Set place of solar"),
                                      [self] {
                                          if (self)
                                              guarded(self, [&] { self->selectLocation(); });
                                      });
    items << FrameToolbarItem::divider();
    // The orb and the planets switched on; closing the page recomputes with them.
    items << FrameToolbarItem::button(Icons::icon(Icon::settings, ThemeData::current().textColor.value_or(Qt::black)),
                                      Texts::pick("Beállítások", "Settings"), [self] {
                                          if (!self)
                                              return;
                                          guarded(self, [&] {
                                              // Without a navigator above the page the button does
                                              // nothing.
                                              if (Navigator* nav = Navigator::of(self))
                                                  nav->pushNamed(QStringLiteral("/directions/primary/settings"), {}, [self](const QVariant&) {
                                                      // Runs when the settings page closes, long after the
                                                      // outer guarded() has returned, so it needs its own
                                                      // guard and its own test of the page. What the
                                                      // settings page returns is ignored, and the year is
                                                      // recomputed either way.
                                                      if (self)
                                                          guarded(self, [&] {
                                                              self->calculate();
                                                              self->rebuild();
                                                          });
                                                  });
                                          });
                                      });
    return items;
}

} // namespace orvelle
