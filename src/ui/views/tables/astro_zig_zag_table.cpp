/*
 * Builds two three-column grids from the same three planet pairs and shows them through one
 * responsive pair. The constructor creates the grids and the layout once and then calls rebuild(),
 * which reads the current result and replaces the rows of both grids, not the grids themselves. A
 * pair becomes a row of left cell, link icon and right cell. Rows holding a single icon in the
 * middle column stand between consecutive pairs.
 */
#include "ui/views/tables/astro_zig_zag_table.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/texts.h"

#include "ui/widgets/overlays/guarded.h"

#include <QVBoxLayout>

namespace orvelle {

using namespace tables;

const QColor AstroZigZagTable::kPositive{0x4C, 0xAF, 0x50};
const QColor AstroZigZagTable::kNegative{0xF4, 0x43, 0x36};

namespace {

// The link from a pair's left cell to its right one, and from one pair down to the next.
const QString kLinkIcon = QStringLiteral("\u27F6");
const QString kNextIcon = QStringLiteral("\u2199");

// Searches the planets in order by their glyph letter. It throws rather than return null, so
// rebuild() dereferences the pointers without a check; as both setRows() calls come after the
// loop, a throw leaves the rows of both grids as they were.
PlanetInfoPtr planetOf(const CalculationResult& result, const char* glyph)
{
    for (const PlanetInfoPtr& p : result.planets)
        if (p->glyph == QLatin1String(glyph))
            return p;
    throw Error(QStringLiteral("No planet %1 in the chart").arg(QLatin1String(glyph)));
}

Cell icon(const QString& text, const QColor& color)
{
    Cell cell({Line{Run{text, false, color, 18.0}}}, Qt::AlignCenter);
    return cell;
}

QWidget* block(const Tr& title, PaintedGrid* grid)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading(title));
    column->addWidget(card(grid, 10, 0, 10));
    column->addStretch();
    return box;
}

PaintedGrid* zigZagGrid(const char* name)
{
    auto* grid = new PaintedGrid;
    grid->setObjectName(QLatin1String(name));
    // Three columns of 50 make up the fixed width of 150 set below; change them together.
    grid->setColumns({{1, 50}, {1, 50}, {1, 50}});
    grid->setInnerLines(false);
    grid->setPadding(0);
    grid->setFixedWidth(150);
    return grid;
}

} // namespace

Cell AstroZigZagTable::signCell(const PlanetInfo& planet, Qt::Alignment align)
{
    // Both letters come from the glyph font, so they are joined into one run.
    Cell cell({Line{Run::glyphs(NumExtension::toZodiac(planet.longitude).value() + planet.glyph)}}, align);
    cell.size = 18;
    return cell;
}

Cell AstroZigZagTable::houseCell(const PlanetInfo& planet, Qt::Alignment align)
{
    // Two runs, because the house label and its dot are plain text while the planet's letter is a
    // glyph.
    Cell cell({Line{Run::plain(NumExtension::toHouseString(planet.house) + QLatin1Char('.')), Run::glyphs(planet.glyph)}},
              align);
    cell.size = 18;
    return cell;
}

AstroZigZagTable::AstroZigZagTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("astroZigZagTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_positive = zigZagGrid("positiveGrid");
    m_negative = zigZagGrid("negativeGrid");
    m_pair = new ResponsivePair(
        block(Tr{QStringLiteral("Pozitív megélés"), QStringLiteral("Positive experience")}, m_positive),
        block(Tr{QStringLiteral("Negatív megélés"), QStringLiteral("Negative experience")}, m_negative),
        kSideBySide);
    m_column->addWidget(m_pair);
    // Comes last: rebuild() uses the column and both grids, which have to exist by then.
    guarded(this, [&] { rebuild(); });
}

void AstroZigZagTable::rebuild()
{
    // Done before the result is looked at, so it also happens when there is no result.
    placeSwitcher(m_column);
    const std::optional<CalculationResult> result = currentTableResult();
    // With no current result the grids keep the rows they have.
    if (!result)
        return;
    const std::pair<const char*, const char*> pairs[] = {{"G", "I"}, {"H", "F"}, {"A", "J"}};
    // The empty cells on both sides keep the icon in the middle column, under the link icon of the
    // pair above.
    const auto connector = [](const QColor& color) {
        Cell gap = icon(kNextIcon, color);
        gap.verticalPadding = 10;
        return QList<Cell>{Cell(), gap, Cell()};
    };
    QList<QList<Cell>> positive;
    QList<QList<Cell>> negative;
    const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
    for (int i = 0; i < 3; ++i) {
        const PlanetInfoPtr first = planetOf(*result, pairs[i].first);
        const PlanetInfoPtr second = planetOf(*result, pairs[i].second);
        // The connector goes in front of the second and third pair only, so three pairs and two
        // connectors give five rows in each grid.
        if (i > 0) {
            positive << connector(kPositive);
            negative << connector(kNegative);
        }
        positive << QList<Cell>{signCell(*first, start), icon(kLinkIcon, kPositive), houseCell(*second, start)};
        negative << QList<Cell>{houseCell(*first, Qt::AlignCenter), icon(kLinkIcon, kNegative),
                                signCell(*second, Qt::AlignCenter)};
    }
    m_positive->setRows(positive);
    m_negative->setRows(negative);
}

} // namespace orvelle
