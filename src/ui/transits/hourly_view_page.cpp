/*
 * Computes the royal transit of one moment against the current radix and shows it in a table and
 * on the wheel. A new moment comes from the date fields or from the host and passes through
 * take(), which runs calculate() and goes back to the previous moment if that throws. A changed
 * horoscope runs calculate() directly for the moment already shown. The result is kept in one
 * member, from which the wheel and the table are both filled.
 */
#include "ui/transits/hourly_view_page.h"

#include "calc/chart_clock.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/dates/date_carry_fields.h"
#include "ui/widgets/overlays/engine_failure.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The order is that of the column numbers fillTable() writes to, so the two have to change
// together.
QStringList hourlyHeaders()
{
    return {QStringLiteral("Radix"), Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")),
            Texts::pick(QStringLiteral("Fényszög"), QStringLiteral("Aspect")),
            Texts::pick(QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star"))};
}

// Star names one per line, at most two shown, the whole list in the tooltip.
GlyphCell::Block starBlock(const QList<FixedStarObjectPtr>& stars, const QColor& color)
{
    QStringList names;
    for (const FixedStarObjectPtr& s : stars)
        names << s->name;
    GlyphCell::Block block;
    // The dash stands for an empty list in the tooltip as well as in the cell, so the block has at
    // least one line.
    block.toolTip = names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char('\n'));
    QStringList shown = names.isEmpty() ? QStringList{QStringLiteral("-")} : names.first(std::min<qsizetype>(2, names.size()));
    // More than two names mean that two are shown, so index 1 exists. Three stars A, B and C give
    // the lines "A" and "B…", with all three in the tooltip.
    if (names.size() > 2)
        shown[1] += QStringLiteral("…");
    for (const QString& name : shown)
        block.lines.append({{{name, false, color}}});
    return block;
}

} // namespace

// Reads the civil time as clock time at the chart's place, using the zone data and offset of the
// chart, and converts it to universal time before taking the Julian day. The computer's own zone
// is not consulted here.
double HourlyViewPage::julianDayOf(const ChartDateTime& civil, const RadixHoroscope& chart)
{
    const TimeZoneInfo gmt = ChartClock::toUniversal(civil, chart.timeZoneType, chart.location.position,
                                                      chart.location.timezone, chart.timezoneOffset());
    return DateTimeExtension::toJulianDay(gmt.time, CalendarType::Gregorian);
}

HourlyViewPage::HourlyViewPage(const ChartDateTime& date, std::function<void(const ChartDateTime&)> onChanged,
                               QWidget* parent)
    : QWidget(parent), m_hostDate(date), m_transitDate(date), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("hourlyViewPage"));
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
    auto* content = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(20);
    // Handed over while empty: the scroll area shows its widget, which lays it out then, at a
    // size it never has while the page is hidden.
    scroll->setWidget(content);
    m_fields = new DateCarryFields(m_transitDate, true, content);
    column->addWidget(m_fields);
    m_table = new GlyphGrid(hourlyHeaders(), content);
    m_table->setRowHeight(44);
    m_table->setColumnFitsContents(3);
    // Narrower than its columns, the page scrolls sideways.
    m_table->setKeepsColumnsWhole(true);
    column->addWidget(m_table);
    column->addStretch(1);

    connect(m_fields, &DateCarryFields::changed, this, [this](const ChartDateTime& d) {
        guarded(this, [&] {
            // The host hears of an edit only after it was computed; a moment that failed is undone
            // in take() and not passed on.
            if (take(d) && m_onChanged)
                m_onChanged(d);
        });
    });
    // The listener holds a guarded pointer, so a notification that comes after the page is gone
    // does nothing instead of reaching a deleted object.
    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<HourlyViewPage>(this)](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->calculate(); });
    });
    // Runs last because calculate() fills the table, which has to exist by then. It does not go
    // through take(), as there is no earlier computed moment to return to.
    guarded(this, [&] { calculate(); });
}

HourlyViewPage::~HourlyViewPage() = default;

void HourlyViewPage::setDate(const ChartDateTime& date)
{
    // Compared with the host's last moment, not with the one shown, which edits in the fields can
    // change on their own.
    if (date == m_hostDate)
        return;
    m_hostDate = date;
    m_fields->setValue(date);
    // A moment the engine cannot compute goes back to the host as the one still shown.
    if (!take(date) && m_onChanged)
        m_onChanged(m_transitDate);
}

// Returns whether the moment was accepted. Without a radix calculate() returns normally, so the
// moment is kept and counts as accepted.
bool HourlyViewPage::take(const ChartDateTime& date)
{
    const ChartDateTime shown = m_transitDate;
    // Set before the computation because calculate() reads the moment from this member; the copy
    // above is what a failure restores.
    m_transitDate = date;
    try {
        calculate();
        return true;
    } catch (const std::exception& e) {
        // The fields, the table, the wheel and the export's title keep showing one moment: the
        // last one computed.
        m_transitDate = shown;
        // The host's moment is set back too, so when setDate() then reports the shown moment and
        // the host answers with that same one, the call ends at its first check.
        m_hostDate = shown;
        m_fields->setValue(shown);
        Toast::error(this, EngineFailure::report(QStringLiteral("Royal transit of ") + DateTimeExtension::YYMMDDHHmmss(date),
                                                 QString::fromUtf8(e.what())));
        return false;
    }
}

void HourlyViewPage::calculate()
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    // With no radix there is nothing to compare with: the table and the wheel stay as they are,
    // and no event is sent.
    if (!radix)
        return;
    const double jd = julianDayOf(m_transitDate, *radix);
    // The steps up to here can throw without harm to the display: the result, the wheel and the
    // table are changed only once the new result has been returned.
    m_result = getRoyalTransit(radix->result->fixedStars, radix->result->planets, jd);
    AstrogramController& wheel = AstrogramController::instance();
    wheel.setOuterPlanets(m_result.transitPlanets);
    wheel.setOuterFixedStars(m_result.activeFixedStars);
    fillTable();
    // Sent after both outer rings are set, so listeners find the planets and the fixed stars of
    // the same moment on the wheel.
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void HourlyViewPage::fillTable()
{
    // The row count follows the new result before the cells are written, so rows left from a
    // longer one do not remain.
    m_table->setRowCount(int(m_result.items.size()));
    int row = 0;
    for (const RoyalTransitResultItem& item : m_result.items) {
        m_table->setCell(row, 0, GlyphCell::line(PlanetText::runsFor(*item.natalPlanet, 14), {14, FrameSupport::natalGreen, 1}));
        m_table->setCell(row, 1, GlyphCell::line(PlanetText::runsFor(*item.transitPlanet, 14), {14, FrameSupport::transitRed, 1}));
        // An item can come without an aspect; it then gets NONE, which supplies both the glyph and
        // its colour.
        const Aspect aspect = item.aspect ? item.aspect->aspectType : Aspect(Aspect::NONE);
        m_table->setGlyphCell(row, 2, {{aspect.value(), true, FrameSupport::tableAspectColor(aspect)}}, 16);
        // The natal stars come first and the transit stars second, in the same green and red as
        // the planets in columns 0 and 1, so the colour tells whose stars they are.
        GlyphCell stars{{starBlock(item.natalFixedStars, FrameSupport::natalGreen),
                         starBlock(item.transitFixedStars, FrameSupport::transitRed)}};
        stars.spacing = 8;
        stars.linePadding = 0;
        m_table->setCell(row, 3, stars);
        ++row;
    }
}

void HourlyViewPage::changeEvent(QEvent* event)
{
    // The header texts are picked for the language when the list is built, so they have to be
    // built again after a switch.
    if (event->type() == QEvent::LanguageChange)
        m_table->setHeaders(hourlyHeaders());
    QWidget::changeEvent(event);
}

} // namespace orvelle
