/*
 * Fills a five-column table with one row per star. calculate() stores the stars for the current
 * result's Julian day, and fill() turns that store into cells, with the heading in the language in
 * use. starNameCell() is shared with the star aspects table, so both show names alike.
 */
#include "ui/views/tables/fixed_stars_table.h"

#include "calc/calc.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "ui/views/tables/data_table.h"
#include "ui/widgets/glyphs/glyph_text.h"


namespace orvelle {

using namespace tables;

Cell tables::starNameCell(const FixedStarObject& star)
{
    QList<Line> lines{Line{Run::plain(star.name)}};
    // A star without aliases gets a single line, not an empty second one.
    if (!star.aliases.isEmpty()) {
        Run aliases = Run::plain(star.aliases.join(QStringLiteral(", ")));
        aliases.size = 12;
        aliases.color = primaryColor();
        lines << Line{aliases};
    }
    Cell cell(lines);
    cell.elide = true;
    return cell;
}

FixedStarsTable::FixedStarsTable(QWidget* parent) : ComputedTableView(QStringLiteral("fixedStars"), true, 52, parent)
{
    start();
}

void FixedStarsTable::calculate()
{
    // With no current result the stars read earlier stay.
    if (const std::optional<CalculationResult> result = currentTableResult())
        m_stars = Calc::fixedStars(result->julianDay);
}

void FixedStarsTable::fill()
{
    const auto head = [](const char* hu, const char* en) {
        return Cell::text(Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en)).toUpper());
    };
    QList<Cell> header{head("Állócsillag", "Fixed Star"), head("Nomenklatúra", "Nomenclature"),
                       head("Pozíció", "Position"), head("Rektaszcenzió", "Rectascension"),
                       head("Deklináció", "Declination")};
    QList<QList<Cell>> rows;
    for (const FixedStarObjectPtr& star : m_stars) {
        // Copies the glyph runs one by one into a cell line, keeping which parts are glyphs and
        // their colours.
        Line position;
        for (const GlyphRun& run : AstroObjectPosition::runsFor(star->longitude, true, true))
            position << Run{run.text, run.glyph, run.color};
        rows << QList<Cell>{starNameCell(*star), Cell::text(star->nomenclature), Cell({position}),
                            Cell::text(DoubleExtension::toAngleString(star->rightAscension)),
                            Cell::text(DoubleExtension::toAngleString(star->declination))};
    }
    table()->cellModel()->set(header, rows);
    // Called after set(), since widths need columns to apply to. The shares add up to 8.5, so at a
    // width of 800 a share of 2 gives 188 pixels and one of 1.5 gives 141.
    table()->setColumnShares({2, 1.5, 2, 1.5, 1.5}, kMinimumWidth);
}

} // namespace orvelle
