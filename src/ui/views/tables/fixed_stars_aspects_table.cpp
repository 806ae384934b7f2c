/*
 * Fills a table with one row per star and one column per chart point, after a name column that
 * stays in place. calculate() stores the star aspects of the current result and fill() reads only
 * that store. Heading and rows both walk pointKeys(), which keeps every aspect under its own
 * point.
 */
#include "ui/views/tables/fixed_stars_aspects_table.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/views/tables/data_table.h"
#include "ui/views/tables/fixed_stars_table.h"


namespace orvelle {

using namespace tables;

const QStringList& FixedStarsAspectsTable::pointKeys()
{
    // The order here is the order of the columns.
    static const QStringList keys = {"n", "o", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
    return keys;
}

FixedStarsAspectsTable::FixedStarsAspectsTable(QWidget* parent) : ComputedTableView(QStringLiteral("fixedStarsAspects"), true, 52, parent)
{
    start();
}

void FixedStarsAspectsTable::calculate()
{
    // With no current result the stars computed earlier stay.
    if (const std::optional<CalculationResult> r = currentTableResult())
        m_stars = Calc::fixedStarsAspects(r->planets, r->julianDay, r->ASC->longitude, r->MC->longitude);
}

Cell FixedStarsAspectsTable::aspectCell(const AspectInfoPtr& aspect)
{
    if (!aspect)
        return Cell::text(QStringLiteral("-"), Qt::AlignCenter);
    // Stays empty without settings or without an entry for this aspect type; the glyph run is then
    // given no colour of its own.
    std::optional<QColor> color;
    if (App::hasSettings() && App::settings().colors.aspects.contains(aspect->aspectType))
        color = App::settings().colors.aspects.at(aspect->aspectType);
    Run deviation = Run::plain(QString::number(aspect->deviation, 'f', 2));
    deviation.size = 9;
    return Cell({Line{Run::glyphs(aspect->aspectType.value(), color)}, Line{deviation}}, Qt::AlignCenter);
}

void FixedStarsAspectsTable::fill()
{
    QList<Cell> header{Cell::text(Texts::pick(QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star")).toUpper())};
    for (const QString& key : pointKeys())
        header << Cell({Line{Run::glyphs(displayGlyph(key))}}, Qt::AlignCenter);
    QList<QList<Cell>> rows;
    for (const auto& [star, aspects] : m_stars) {
        QList<Cell> row{starNameCell(*star)};
        // A star without an entry for the point gets a null aspect, which aspectCell() turns into
        // "-", so the row keeps its full number of cells.
        for (const QString& key : pointKeys())
            row << aspectCell(aspects.contains(key) ? aspects.at(key) : AspectInfoPtr());
        rows << row;
    }
    table()->cellModel()->set(header, rows);
    // Only the name column is fixed; the 13 points share the rest equally. At the minimum width
    // that is (800 - 150) / 13 = 50 each.
    QList<int> fixed{kNameWidth};
    table()->setColumnShares({}, kMinimumWidth, fixed);
}

} // namespace orvelle
