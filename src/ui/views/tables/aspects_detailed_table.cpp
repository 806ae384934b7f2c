/*
 * Keeps one aspect per crossing in a jagged table, row k holding k + 2 entries, and draws it by
 * handing each entry to the aspect cell painter. A new result has to go through buildCells before
 * the repaint, since painting takes its aspects from the stored cells alone. The slot functions
 * fix where cells and labels lie, and the tooltip lookup does the same arithmetic backwards, so a
 * change of pitch or offset must be made in both.
 */
#include "ui/views/tables/aspects_detailed_table.h"

#include "core/errors.h"
#include "ui/views/tables/aspect_details.h"

#include <QPainter>
#include <cmath>

namespace orvelle {

const QStringList& AspectsDetailedTable::bodies()
{
    static const QStringList list = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
    return list;
}

AspectsDetailedTable::AspectsDetailedTable(const CalculationResult& result, QWidget* parent)
    : ZoomableGrid(parent), m_result(result)
{
    setObjectName(QStringLiteral("aspectsDetailedTable"));
    buildCells();
}

void AspectsDetailedTable::setResult(const CalculationResult& result)
{
    m_result = result;
    buildCells();
    update();
}

AstroObjectPtr AspectsDetailedTable::findByGlyph(const QString& glyph) const
{
    if (glyph == QLatin1String("n"))
        return m_result.ASC;
    if (glyph == QLatin1String("o"))
        return m_result.MC;
    for (const PlanetInfoPtr& p : m_result.planets)
        if (p->planet.value() == glyph)
            return p;
    throw Error(QStringLiteral("No planet %1 in the chart").arg(glyph));
}

// Eleven bodies give rows of 2 to 12 cells, 77 in all. Row 2, for example, is "C" against "n",
// "o", "A" and "B".
void AspectsDetailedTable::buildCells()
{
    m_cells.clear();
    const QStringList& order = bodies();
    for (int k = 0; k < order.size(); ++k) {
        const QString& row = order[k];
        QStringList columns = {QStringLiteral("n"), QStringLiteral("o")};
        for (int j = 0; j < k; ++j)
            columns << order[j];
        QList<AspectInfoPtr> cells;
        for (const QString& column : columns) {
            // The last aspect of the list between the two points wins.
            AspectInfoPtr found;
            for (const AspectInfoPtr& a : m_result.aspects)
                if (a->isBetweenByGlyph(row, column))
                    found = a;
            // A pair without an aspect still gets an entry, so the column indexes hold. Only such
            // a pair looks its points up, and a missing planet ends the build here with the Error.
            if (!found)
                found = AspectInfo::create(Aspect::NONE, findByGlyph(row), findByGlyph(column));
            cells << found;
        }
        m_cells << cells;
    }
}

int AspectsDetailedTable::cellCount() const
{
    int n = 0;
    for (const auto& row : m_cells)
        n += int(row.size());
    return n;
}

QPointF AspectsDetailedTable::cellSlot(int row, int column)
{
    return QPointF(column * AspectDetails::kPitch, (row + 1) * AspectDetails::kPitch);
}

QPointF AspectsDetailedTable::labelSlot(int row)
{
    return QPointF((row + 2) * AspectDetails::kPitch, (row + 1) * AspectDetails::kPitch);
}

// The last label sets the size: body 10 sits at (660, 605), and one more pitch of 55 makes 715 by
// 660.
QSizeF AspectsDetailedTable::contentSize() const
{
    const int n = int(bodies().size());
    return QSizeF((n + 2) * AspectDetails::kPitch, (n + 1) * AspectDetails::kPitch);
}

void AspectsDetailedTable::paintContent(QPainter& p) const
{
    PointLabel::paint(p, QPointF(0, 0), QStringLiteral("n"));
    PointLabel::paint(p, QPointF(AspectDetails::kPitch, 0), QStringLiteral("o"));
    for (int k = 0; k < m_cells.size(); ++k) {
        for (int c = 0; c < m_cells[k].size(); ++c)
            AspectDetails::paint(p, cellSlot(k, c), *m_cells[k][c]);
        PointLabel::paint(p, labelSlot(k), bodies()[k]);
    }
}

// Only labels answer. The point (120, 60) falls in column 2 of row 0, which is on the diagonal, so
// body 0 gives the text.
QString AspectsDetailedTable::toolTipAt(const QPointF& at) const
{
    if (at.x() < 0 || at.y() < 0)
        return {};
    const int column = int(std::floor(at.x() / AspectDetails::kPitch));
    const int row = int(std::floor(at.y() / AspectDetails::kPitch)) - 1;
    if (row == -1 && (column == 0 || column == 1))
        return PointLabel::toolTip(*findByGlyph(column == 0 ? QStringLiteral("n") : QStringLiteral("o")));
    if (row >= 0 && row < bodies().size() && column == row + 2)
        return PointLabel::toolTip(*findByGlyph(bodies()[row]));
    return {};
}

} // namespace orvelle
