/*
 * Compares the current chart's natal planets with the sky of a chosen moment and place, lists the
 * aspects in a table and puts the transit planets on the wheel's outer ring. A change of moment,
 * place or chart ends in calculate, which stores the results, updates the wheel and the table and
 * then announces "astrogram.changed". The frame listens to that same event, and the "silent" entry
 * of its payload keeps it from answering itself without end. setLocation only stores and shows the
 * place, so its callers have to run calculate afterwards.
 */
#include "ui/transits/transits_page.h"

#include "calc/chart_clock.h"
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "core/json.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/transits_exporter.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/location_box.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "wheel/astrogram_controller.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Built at each call rather than kept, so changeEvent gets the texts of the current language.
QStringList transitHeaders()
{
    return {QStringLiteral("Radix"), Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")),
            Texts::pick(QStringLiteral("Egzakt fényszög"), QStringLiteral("Exact aspect"))};
}

// The wheel's title while the frame shows.
QString title()
{
    return Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")).toUpper();
}

} // namespace

void TransitsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("transits"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new TransitsPage(c.payload, c.parent); });
}

// Each call does one part of the warm-up: 0 looks up a single star, 1 reads the star list, any
// other value computes the fixed stars. As the work is held per thread, it only helps the thread
// that makes the call.
void TransitsPage::prepare(int step)
{
    // The ephemeris library reads its star catalogue once per thread, and each star is matched to
    // its record once per thread; any moment will do (J2000).
    const double julianDay = 2451545.0;
    try {
        if (step == 0)
            eph::fixedStar(QStringLiteral("Aldebaran"), julianDay);
        else if (step == 1)
            eph::readStarList();
        else
            Calc::fixedStars(julianDay);
    } catch (const std::exception& e) {
        // A failure is logged and not passed on, so preparing the stars cannot stop the caller.
        qCInfo(lcUi).noquote() << QStringLiteral("Stars not readied: ") + QString::fromUtf8(e.what());
    }
}

TransitsPage::TransitsPage(const std::any& payload, QWidget* parent, SavePathChooser chooser, InstantClock clock)
    : FrameWidget(parent), m_pathChooser(std::move(chooser)), m_clock(std::move(clock)),
      m_transitDate(FrameSupport::payloadDate(payload).value_or(ChartDateTime())),
      m_location(FrameSupport::placeOfStay(FrameSupport::currentRadix()))
{
    // The default date set above is only a placeholder. presentMoment reads m_location when there
    // is no chart, so it is called here, after all members are initialised.
    if (!FrameSupport::payloadDate(payload))
        m_transitDate = presentMoment();
    setObjectName(QStringLiteral("transitsPage"));
    followWheelTitle(this, QStringLiteral("Tranzit"), QStringLiteral("Transit"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scrollSidewaysWithShift(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A click gives it the arrow keys that scroll it sideways; Tab goes to the fields inside, as
    // the area shows no focus.
    scroll->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(scroll);
    // Handed to the scroll area before it has children: the area sets its parent again, and a
    // tree that gets a parent is restyled widget by widget.
    auto* content = new QWidget(scroll->viewport());
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(12);
    m_fields = new DateCarryFields(m_transitDate, true, content);
    column->addWidget(m_fields);
    m_locationBox = new LocationBox(m_location, content);
    column->addWidget(m_locationBox);
    m_table = new GlyphGrid(transitHeaders(), content);
    m_table->setKeepsColumnsWhole(true);
    column->addWidget(m_table);
    column->addStretch(1);

    // An edit in the fields is stored first, because calculate reads the moment from m_transitDate
    // and takes no date of its own.
    connect(m_fields, &DateCarryFields::changed, this, [this](const ChartDateTime& d) {
        guarded(this, [&] {
            m_transitDate = d;
            calculate(true);
        });
    });

    guarded(this, [&] { calculate(false); });
    // Subscribed after the first computation, so its own announcement does not come back.
    m_onEvent = Events::on([self = QPointer<TransitsPage>(this)](const Event& e) {
        // The QPointer turns the handler into a no-op once the page is gone.
        if (self)
            guarded(self, [&] { self->onEvent(e); });
    });
}

TransitsPage::~TransitsPage() = default;

void TransitsPage::onEvent(const Event& event)
{
    if (event.name == QStringLiteral("astrogram.changed") || event.name == QStringLiteral("frame.closed")) {
        const Json* map = event.as<Json>();
        // Only a payload that has "silent" with a value other than true leads to a recomputation;
        // an event without a payload is ignored. Traced for calculate(false): it announces silent
        // = false, this branch runs calculate(true), that announces silent = true, and the chain
        // ends after one extra round.
        if (map && map->is_object() && map->contains("silent") && (*map)["silent"] != Json(true))
            calculate(true);
    } else if (event.name == QStringLiteral("horoscope.switched")) {
        const RadixHoroscopePtr chart = FrameSupport::currentRadix();
        if (!chart)
            return;
        // The place of stay is taken from the new chart before calculate runs, as its time zone
        // enters the conversion to universal time. The transit moment itself is kept across the
        // switch.
        setLocation(FrameSupport::placeOfStay(chart));
        // A chart opened meanwhile has put the bare radix on the wheel: the frame's transit ring
        // goes back around it, in the paint mode the user left.
        AstrogramController& wheel = AstrogramController::instance();
        if (wheel.type() != AstrogramType::synastry)
            wheel.reset(AstrogramType::synastry, wheel.synastryPaintMode(), title());
        // The list is recomputed for the new chart: its natal points must not carry the old
        // chart's houses.
        calculate(true);
    }
}

// Without a current chart this returns before anything is changed or announced, so the previous
// list and the wheel's ring stay.
void TransitsPage::calculate(bool silent)
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return;
    const CalculationResult& natal = *radix->result;
    // The moment is a civil reading and has to become universal time before the Julian day is
    // taken. The zone type, position and offset come from the chart, but the zone name comes from
    // the place of stay. presentMoment uses the same combination, so the present it yields is
    // converted back by the same rule.
    const TimeZoneInfo gmt = ChartClock::toUniversal(m_transitDate, radix->timeZoneType, radix->location.position,
                                                      m_location.timezone, radix->timezoneOffset());
    // The chart's own calendar decides how the date is read. For scale, noon universal time on 1
    // January 2000 in the Gregorian calendar is 2451545.0.
    const double jd = DateTimeExtension::toJulianDay(gmt.time, radix->calendarType);
    // The cusps handed over are the natal ones; the houses of the transit moment come back in
    // m_transits.transitChart.
    CuspCollection cusps;
    cusps.houses = natal.houses;
    cusps.ASC = natal.ASC;
    cusps.MC = natal.MC;
    m_transits = getTransits(cusps, m_transitDate, radix->houseSystem, natal.planets, m_location, jd,
                             TransitZoneRule{radix->timeZoneType, radix->timezoneOffset()});
    // Kept beside m_transits because fillTable and exportBytes need the houses that belong to this
    // very list, even if the current chart has changed since.
    m_natalHouses = natal.houses;
    ++m_calculations;

    AstrogramController& wheel = AstrogramController::instance();
    // The wheel and the table are updated before the event goes out, so listeners find the new
    // transits in place.
    wheel.setOuterPlanets(m_transits.transitChart.planets);
    wheel.setOuterResult(m_transits.transitChart);
    fillTable();
    Json payload = Json::object();
    payload["silent"] = silent;
    Events::trigger(QStringLiteral("astrogram.changed"), payload);
}

QList<GlyphRun> TransitsPage::buildAstroObject(const AstroObject& object, const QList<HouseCuspInfoPtr>& cusps)
{
    // Fewer than twelve cusps cannot give a house, so 0 is passed on instead of searching an
    // incomplete list.
    const int house = cusps.size() >= 12 ? NumExtension::toHouse(object.longitude, cusps) : 0;
    const QString text = object.toString();
    QList<GlyphRun> runs{{NumExtension::toHouseString(house), false},
                         {QStringLiteral("  ") + NumExtension::toZodiac(object.longitude).value() + QStringLiteral("  "), true},
                         {AstroSign::displayGlyph(text.left(1)), true}};
    // The slow and retrograde marks, smaller, as the wheel draws them.
    if (text.size() > 1)
        runs.append({text.mid(1), true, std::nullopt, 10.0});
    return runs;
}

void TransitsPage::fillTable()
{
    // Sized first, so that rows left from a longer list disappear and each cell set below has its
    // row.
    m_table->setRowCount(int(m_transits.items.size()));
    int row = 0;
    for (const TransitsResultItem& item : m_transits.items) {
        // Each planet is placed in the houses of its own chart: the natal one in the radix houses,
        // the transit one in those of the transit chart. The two columns can therefore show
        // different house numbers for the same longitude.
        m_table->setGlyphCell(row, 0, buildAstroObject(*item.natal, m_natalHouses), 14);
        m_table->setGlyphCell(row, 1, buildAstroObject(*item.transit, m_transits.transitChart.houses), 14);
        m_table->setGlyphCell(row, 2, {{item.aspect.value(), true, FrameSupport::tableAspectColor(item.aspect)}}, 16);
        ++row;
    }
}

// The silent flag is passed through to calculate: with false, the frame's own event handler
// computes once more.
void TransitsPage::setTransitDate(const ChartDateTime& date, bool silent)
{
    m_transitDate = date;
    m_fields->setValue(date);
    calculate(silent);
}

void TransitsPage::setLocation(const GeoLocation& location)
{
    m_location = location;
    m_locationBox->setPlace(location);
}

void TransitsPage::setCurrentTime()
{
    // Silent, so the frame's own handler does not compute the same moment a second time.
    setTransitDate(presentMoment(), true);
}

// Gives the present as a civil reading, not as universal time, since m_transitDate holds civil
// readings. Without a chart the place of stay alone decides the zone.
ChartDateTime TransitsPage::presentMoment() const
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return FrameSupport::nowAtPlace(m_location, m_clock);
    return FrameSupport::nowAt(radix->timeZoneType, radix->location.position, m_location.timezone,
                               radix->timezoneOffset(), m_clock);
}

void TransitsPage::selectLocation()
{
    QPointer<TransitsPage> self(this);
    PlaceOfStayDialog::select(this, m_location, [self](const GeoLocation& place) {
        if (!self)
            return;
        guarded(self, [&] {
            self->setLocation(place);
            // The place is written to the current chart as well as to the page, so the choice is
            // not tied to this frame's lifetime. Without a chart only the page changes, and
            // calculate returns at once.
            if (const RadixHoroscopePtr chart = FrameSupport::currentRadix())
                chart->currentLocation = place;
            self->calculate(true);
        });
    });
}

QString TransitsPage::exportTitle() const
{
    QStringList parts{Texts::pick(QStringLiteral("Tranzitok"), QStringLiteral("Transits")),
                      DateTimeExtension::YYMMDDHHmmss(m_transitDate)};
    // An empty place is left out, so the title does not end in a dangling separator: two parts are
    // joined by one " - ", three by two.
    if (const QString place = m_location.toString(); !place.isEmpty())
        parts << place;
    return parts.join(QStringLiteral(" - "));
}

// Exports the list stored by the last calculate and computes nothing, so the sheet matches the
// table.
QByteArray TransitsPage::exportBytes() const
{
    return TransitsExporter::exportToXLSX(m_transits, exportTitle(), m_natalHouses);
}

void TransitsPage::exportToFile()
{
    // The title serves twice: here as the proposed file name, and inside exportBytes as the title
    // of the sheet.
    SaveExportedFile::save(this, [this] { return exportBytes(); }, SaveExportedFile::proposedName(exportTitle()), ExportFileType::xlsx(),
                           {}, m_pathChooser);
}

void TransitsPage::show()
{
    QPointer<TransitsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            // Type, paint mode and title in one: each change alone builds the wheel anew.
            wheel.reset(AstrogramType::synastry, SynastryPaintMode::outerInner, title());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            // Without a payload this does not trigger the frame's own recomputation; the transits
            // were already computed in the constructor.
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> TransitsPage::buildToolbar()
{
    QPointer<TransitsPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbar::currentTime(FrameToolbar::call(this, &TransitsPage::setCurrentTime));
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            // A life event is taken with silent = false, unlike the current-time button, so its
            // announcement leads to the extra round in onEvent.
            if (self && event)
                guarded(self, [&] { self->setTransitDate(event->dateTime, false); });
        }))
        items << *lifeEvents;
    items << FrameToolbar::place(FrameToolbar::call(this, &TransitsPage::selectLocation));
    items << FrameToolbarItem::divider();
    items << FrameToolbar::exportFile(FrameToolbar::call(this, &TransitsPage::exportToFile));
    return items;
}

void TransitsPage::changeEvent(QEvent* event)
{
    // Only the headers are set anew; the rows hold glyphs and house labels and are not rebuilt
    // here. The base class gets the event in either case.
    if (event->type() == QEvent::LanguageChange)
        m_table->setHeaders(transitHeaders());
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
