/*
 * Fills a three-column table of years, ages and planets from the current result. calculate()
 * settles a birth moment through birthOf() and stores the activations computed from it; fill()
 * only turns the stored ones into cells.
 */
#include "ui/views/tables/activations_table.h"

#include "calc/calc.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "ui/views/tables/data_table.h"


namespace orvelle {

using namespace tables;

ActivationsTable::ActivationsTable(QWidget* parent) : ComputedTableView(QStringLiteral("activations"), false, 40, parent)
{
    // Called here and not from the base constructor, where virtual calls would not yet reach this
    // class's calculate() and fill().
    start();
}

std::optional<ChartDateTime> ActivationsTable::birthOf(const CalculationResult& result, const RadixHoroscopePtr& chart)
{
    // An equal Julian day marks the result as the chart's own. The comparison is exact, so even a
    // tiny difference leads to the conversion below.
    if (chart && chart->result && chart->result->julianDay == result.julianDay)
        return chart->dateTime;
    // Another chart's planets (a transit or return chart on the wheel): its own moment, read at
    // its own place, so that the ages and the planets belong to one chart.
    const CalendarType calendar = chart ? chart->calendarType : CalendarType::Gregorian;
    const QString zone = result.location.timezone.isEmpty() ? QStringLiteral("UTC") : result.location.timezone;
    try {
        // An empty zone is read as UTC; a zone that makes the conversion throw falls back to the
        // conversion without a zone.
        return DoubleExtension::toDateTime(result.julianDay, calendar, zone);
    } catch (const std::exception&) {
        return DoubleExtension::toDateTime(result.julianDay, calendar);
    }
}

void ActivationsTable::calculate()
{
    const std::optional<CalculationResult> result = currentTableResult();
    if (!result)
        return;
    const std::optional<ChartDateTime> birth = birthOf(*result, chartInUse());
    if (!birth)
        return;
    m_activations = Calc::activations(*birth, result->planets);
}

void ActivationsTable::fill()
{
    QList<Cell> header{Cell::text(Texts::pick(QStringLiteral("Év"), QStringLiteral("Year")).toUpper()),
                       Cell::text(Texts::pick(QStringLiteral("Kor"), QStringLiteral("Age")).toUpper()),
                       Cell::text(Texts::pick(QStringLiteral("Bolygó"), QStringLiteral("Planet")).toUpper())};
    QList<QList<Cell>> rows;
    for (const auto& [year, item] : m_activations) {
        Line planets;
        for (const PlanetInfoPtr& p : item.planets) {
            // Each planet adds two runs to the same line, because the house number is plain text
            // and the planet's sign needs the glyph font.
            planets << Run::plain(NumExtension::toHouseString(p->house) + QLatin1Char(' '));
            planets << Run::glyphs(p->glyph + QLatin1Char(' '));
        }
        rows << QList<Cell>{Cell::text(QString::number(year)), Cell::text(Texts::get()->lblAge(item.age)),
                            Cell({planets})};
    }
    table()->cellModel()->set(header, rows);
    table()->setColumnShares({1, 1, 2}, kMinimumWidth);
}

} // namespace orvelle
