#include "ui/views/tables/activations_table.h"

#include "calc/calc.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "ui/views/tables/data_table.h"
#include "ui/widgets/guarded.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orvelle {

using namespace tables;

ActivationsTable::ActivationsTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("activationsTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_table = new DataTable(false);
    m_table->setObjectName(QStringLiteral("activationsData"));
    m_table->setRowHeight(40);
    m_column->addWidget(card(m_table, 0), 1);

    guarded(this, [&] { calculate(); });
    QPointer<ActivationsTable> self(this);
    m_onEvent = Events::on([self](const Event& e) {
        if (!self || (e.name != QLatin1String("astrogram.changed") && e.name != QLatin1String("frame.closed")))
            return;
        guarded(self, [&] {
            self->calculate();
            self->fill();
        });
    });
    guarded(this, [&] { rebuild(); });
}

std::optional<ChartDateTime> ActivationsTable::birthOf(const CalculationResult& result, const RadixHoroscopePtr& chart)
{
    if (chart && chart->result && chart->result->julianDay == result.julianDay)
        return chart->dateTime;
    // Another chart's planets (a transit or return chart on the wheel): its own moment, read at
    // its own place, so that the ages and the planets belong to one chart.
    const CalendarType calendar = chart ? chart->calendarType : CalendarType::Gregorian;
    const QString zone = result.location.timezone.isEmpty() ? QStringLiteral("UTC") : result.location.timezone;
    try {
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

void ActivationsTable::rebuild()
{
    placeSwitcher(m_column);
    fill();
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
            planets << Run::plain(NumExtension::toHouseString(p->house) + QLatin1Char(' '));
            planets << Run::glyphs(p->glyph + QLatin1Char(' '));
        }
        rows << QList<Cell>{Cell::text(QString::number(year)), Cell::text(Texts::get()->lblAge(item.age)),
                            Cell({planets})};
    }
    m_table->cellModel()->set(header, rows);
    m_table->setColumnShares({1, 1, 2}, kMinimumWidth);
}

} // namespace orvelle
