/*
 * Shows, in two grids side by side, the house in which each house's lord stands, once for the
 * horizon houses and once for the mundane ones. Each rebuild recalculates both maps first, then
 * turns their entries into rows through the shared row() and replaces the rows of both grids. The
 * constructor makes the column and the grids before it asks for the first rebuild, which writes to
 * all of them.
 */
#include "ui/views/tables/house_lords_table.h"

#include "calc/calc.h"
#include "core/num_extension.h"
#include "core/text/texts.h"

#include "ui/widgets/overlays/guarded.h"

#include <QVBoxLayout>

namespace orvelle {

using namespace tables;

namespace {

PaintedGrid* lordsGrid(const char* name)
{
    auto* grid = new PaintedGrid;
    grid->setObjectName(QLatin1String(name));
    grid->setColumns({{1, 50}, {1}});
    return grid;
}

} // namespace

HouseLordsTable::HouseLordsTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("houseLordsTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_horizonGrid = lordsGrid("horizonLordsGrid");
    m_mundaneGrid = lordsGrid("mundaneLordsGrid");
    m_pair = new ResponsivePair(
        headedCard(Tr{QStringLiteral("Horizontházak"), QStringLiteral("Horizon houses")}, m_horizonGrid, 220),
        headedCard(Tr{QStringLiteral("Mundánházak"), QStringLiteral("Mundane houses")}, m_mundaneGrid, 250),
        kSideBySide);
    m_column->addWidget(m_pair);
    guarded(this, [&] { rebuild(); });
}

void HouseLordsTable::recalculate()
{
    // The current table result comes first, and the chart's own stored result is only the
    // fallback. With neither, both maps keep their previous values, so the rebuild shows the last
    // lords again, or no rows if nothing was calculated yet.
    std::optional<CalculationResult> result = currentTableResult();
    if (!result)
        if (const RadixHoroscopePtr chart = chartInUse())
            result = chart->result;
    if (!result)
        return;
    m_horizon = Calc::houseLords(result->houses, result->planets, result->aspects);
    // Same input as above; only the last argument switches the calculation to the mundane houses.
    m_mundane = Calc::houseLords(result->houses, result->planets, result->aspects, true);
}

QList<Cell> HouseLordsTable::row(int house, std::optional<int> value)
{
    Cell label = Cell::text(NumExtension::toHouseString(house) + QLatin1Char('.'), Qt::AlignRight | Qt::AlignVCenter,
                            500, primaryColor());
    // A house without a lord still gets its row, with the text in the disabled colour, so the grid
    // has no gaps.
    if (!value)
        return {label, Cell::text(Texts::pick(QStringLiteral("Nincs ura"), QStringLiteral("No ruler")),
                                  Qt::AlignLeft | Qt::AlignVCenter, std::nullopt, disabledColor())};
    const QString where = NumExtension::toHouseString(*value);
    // The house comes first in Hungarian but in the middle in English, so each language builds its
    // whole phrase.
    return {label, Cell::text(Texts::pick(where + QStringLiteral(". házban"),
                                          QStringLiteral("In the ") + where + QStringLiteral(". house")))};
}

void HouseLordsTable::rebuild()
{
    recalculate();
    placeSwitcher(m_column);
    QList<QList<Cell>> horizon;
    for (const auto& [house, value] : m_horizon)
        horizon << row(house, value);
    m_horizonGrid->setRows(horizon);
    QList<QList<Cell>> mundane;
    for (const auto& [house, value] : m_mundane)
        mundane << row(house, value);
    m_mundaneGrid->setRows(mundane);
}

} // namespace orvelle
