/*
 * Lists the positions of the axes, planets and nodes in one grid and the house cusps in another.
 * Both grids get their rows from row(), which turns a longitude into a label, a position, an
 * optional house and a decan. A rebuild reads the current table result and replaces the rows of
 * both grids, keeping no data of its own.
 */
#include "ui/views/tables/positions_table.h"

#include "core/chart/house_cusp_info.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "ui/widgets/glyphs/glyph_text.h"

#include "ui/widgets/overlays/guarded.h"

#include <QVBoxLayout>

namespace orvelle {

using namespace tables;

PositionsTable::PositionsTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("positionsTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_planets = new PaintedGrid;
    m_planets->setObjectName(QStringLiteral("planetsGrid"));
    // The columns follow the cells of row(): label, position, house, decan. The cusp grid below
    // has one fewer, because its rows carry no house.
    m_planets->setColumns({{1}, {3}, {1}, {1}});
    m_houses = new PaintedGrid;
    m_houses->setObjectName(QStringLiteral("housesGrid"));
    m_houses->setColumns({{1}, {3}, {1}});
    m_pair = new ResponsivePair(headedCard(Tr{QStringLiteral("Bolygók és tengelyek"), QStringLiteral("Planets and axes")},
                                           m_planets, 260),
                                headedCard(Tr{QStringLiteral("Házak"), QStringLiteral("Houses")}, m_houses, 260),
                                kSideBySide);
    m_column->addWidget(m_pair);
    guarded(this, [&] { rebuild(); });
}

QList<Cell> PositionsTable::row(const QString& label, double longitude, std::optional<int> house, bool glyphLabel)
{
    QList<Cell> cells;
    Cell first({Line{Run{label, glyphLabel}}}, Qt::AlignRight | Qt::AlignVCenter);
    first.size = 14;
    first.weight = 500;
    first.color = primaryColor();
    cells << first;

    Line position;
    // Each run keeps its own glyph flag, so signs and plain digits can share one line while using
    // different fonts.
    for (const GlyphRun& run : AstroObjectPosition::runsFor(longitude, true, false))
        position << Run{run.text, run.glyph};
    Cell positionCell({position});
    positionCell.size = 14;
    cells << positionCell;

    // Without a house the cell is left out, not left blank, so the decan moves up to the third
    // column. A grid must therefore use either rows with a house or rows without one, never a mix.
    if (house) {
        Cell houseCell = Cell::text(NumExtension::toHouseString(*house), Qt::AlignCenter);
        houseCell.size = 14;
        cells << houseCell;
    }
    Cell decan({Line{Run::glyphs(NumExtension::toDecade(longitude).value(), kDecanGreen)}}, Qt::AlignCenter);
    decan.size = 14;
    cells << decan;
    return cells;
}

void PositionsTable::rebuild()
{
    placeSwitcher(m_column);
    const std::optional<CalculationResult> result = currentTableResult();
    // Returning before any setRows leaves the rows of the last build in place. There is no
    // fallback to the chart's stored result here.
    if (!result)
        return;
    const bool trueNode = trueNodeChosen();
    QList<QList<Cell>> planets;
    // The axes' houses are worked out here from their longitude and the cusps, while the planets
    // below bring their own house.
    planets << row(QStringLiteral("n"), result->ASC->longitude, NumExtension::toHouse(result->ASC->longitude, result->houses));
    planets << row(QStringLiteral("o"), result->MC->longitude, NumExtension::toHouse(result->MC->longitude, result->houses));
    // The first ten entries are the planets; a shorter list simply gives fewer rows.
    for (int i = 0; i < 10 && i < result->planets.size(); ++i)
        planets << row(result->planets[i]->glyph, result->planets[i]->longitude, result->planets[i]->house);
    // Entries 10 and 11 are the two nodes, shown only as a pair: with 11 entries neither appears,
    // with 12 both do. The true node setting changes only their glyph letters here; the longitudes
    // come from the result as they are.
    if (result->planets.size() > 11) {
        planets << row(trueNode ? QStringLiteral("y") : QStringLiteral("K"), result->planets[10]->longitude,
                       result->planets[10]->house);
        planets << row(trueNode ? QStringLiteral("z") : QStringLiteral("L"), result->planets[11]->longitude,
                       result->planets[11]->house);
    }
    m_planets->setRows(planets);

    QList<QList<Cell>> houses;
    // The label is a house number with a dot, so it is passed as plain text and not as a glyph.
    for (const HouseCuspInfoPtr& cusp : result->houses)
        houses << row(NumExtension::toHouseString(cusp->house) + QLatin1Char('.'), cusp->longitude, std::nullopt, false);
    m_houses->setRows(houses);
}

} // namespace orvelle
