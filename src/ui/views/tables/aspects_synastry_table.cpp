/*
 * Computes a full rectangle of aspects between the points of two charts and paints it with a label
 * row, a label column and two name strips. buildRows fills the row points, the column points and
 * the cells in one pass, and painting and tooltips then rely on these three lists sharing their
 * indexes. The column order comes from the one-chart grid's body list, so a change there alters
 * this grid as well.
 */
#include "ui/views/tables/aspects_synastry_table.h"

#include "calc/calc.h"
#include "core/errors.h"
#include "ui/views/tables/aspect_details.h"
#include "ui/views/tables/aspects_detailed_table.h"
#include "ui/views/tables/table_support.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <cmath>

namespace orvelle {

namespace {

// A missing aspect becomes a NONE entry with the points in the same order, so that every crossing
// has a cell to paint.
AspectInfoPtr aspectOrNone(const AstroObjectPtr& x, const AstroObjectPtr& y)
{
    if (AspectInfoPtr found = Calc::aspect(x, y, AspectsSynastryTable::kOrbisRatio))
        return found;
    return AspectInfo::create(Aspect::NONE, x, y);
}

} // namespace

bool SynastryGridPoints::sameObjects(const SynastryGridPoints& o) const
{
    // The lists are compared entry by entry, so the same objects in another order count as a
    // change.
    return firstPlanets == o.firstPlanets && secondPlanets == o.secondPlanets && firstAsc == o.firstAsc &&
           secondAsc == o.secondAsc && firstMc == o.firstMc && secondMc == o.secondMc;
}

AspectsSynastryTable::AspectsSynastryTable(const QString& firstName, const QString& secondName,
                                           const SynastryGridPoints& points, QWidget* parent)
    : ZoomableGrid(parent), m_firstName(firstName), m_secondName(secondName), m_points(points)
{
    setObjectName(QStringLiteral("aspectsSynastryTable"));
    buildRows();
}

void AspectsSynastryTable::set(const QString& firstName, const QString& secondName, const SynastryGridPoints& points)
{
    m_firstName = firstName;
    m_secondName = secondName;
    if (!points.sameObjects(m_points)) {
        m_points = points;
        buildRows();
    }
    update();
}

AstroObjectPtr AspectsSynastryTable::findByGlyph(const QString& glyph, const QList<PlanetInfoPtr>& planets) const
{
    if (glyph == QLatin1String("n"))
        return m_points.firstAsc;
    if (glyph == QLatin1String("o"))
        return m_points.firstMc;
    for (const PlanetInfoPtr& p : planets)
        if (p->planet.value() == glyph)
            return p;
    throw Error(QStringLiteral("No planet %1 in the chart").arg(glyph));
}

// Cell (3, 5), for example, is the second chart's "B" against the first chart's "D": two axes come
// before the bodies in both directions. The second chart's axes are taken straight from m_points,
// because findByGlyph would give the first chart's.
void AspectsSynastryTable::buildRows()
{
    ++m_builds;
    m_cells.clear();
    m_rowPoints.clear();
    m_columnPoints.clear();
    const QStringList& order = AspectsDetailedTable::bodies();

    m_columnPoints << m_points.firstAsc << m_points.firstMc;
    for (const QString& g : order)
        m_columnPoints << findByGlyph(g, m_points.firstPlanets);

    // The second chart's axes against everything: the second chart's point first.
    for (const AstroObjectPtr& axis : {m_points.secondAsc, m_points.secondMc}) {
        QList<AspectInfoPtr> row{aspectOrNone(axis, m_points.firstAsc), aspectOrNone(axis, m_points.firstMc)};
        // These two rows follow the planet list's own order, while the column labels follow
        // bodies(). They line up as long as the list, without the descending node, runs in that
        // same order.
        for (const PlanetInfoPtr& p : m_points.firstPlanets)
            if (p->planet != Planet::MOON_DESC_NODE)
                row << aspectOrNone(axis, p);
        m_rowPoints << axis;
        m_cells << row;
    }
    for (const QString& g : order) {
        const AstroObjectPtr body = findByGlyph(g, m_points.secondPlanets);
        // Against the first chart's axes the second chart's point comes first; body against
        // body, the first chart's.
        QList<AspectInfoPtr> row{aspectOrNone(body, m_points.firstAsc), aspectOrNone(body, m_points.firstMc)};
        for (const QString& h : order)
            row << aspectOrNone(findByGlyph(h, m_points.firstPlanets), body);
        m_rowPoints << body;
        m_cells << row;
    }
}

void AspectsSynastryTable::paintContent(QPainter& p) const
{
    Fonts::load();
    QFont title(Fonts::textFamily());
    title.setPixelSize(14);
    title.setWeight(QFont::DemiBold);
    p.setFont(title);
    p.setPen(tables::textColor());
    const QFontMetricsF metrics(title);
    p.drawText(QRectF(0, 0, kBox, kInset), Qt::AlignCenter,
               metrics.elidedText(m_firstName, Qt::ElideRight, kBox - 2 * kInset));
    // After the shift and the turn, the text's x runs up the left edge and its y runs to the
    // right, so the same rectangle as above fills the left strip. The restore is needed before the
    // grid is drawn upright.
    p.save();
    p.translate(0, kBox);
    p.rotate(-90); // reads from bottom to top
    p.drawText(QRectF(0, 0, kBox, kInset), Qt::AlignCenter,
               metrics.elidedText(m_secondName, Qt::ElideRight, kBox - 2 * kInset));
    p.restore();

    // Slot 0 of each direction holds labels, so points start at slot 1. Fourteen slots of 55 after
    // the inset of 25 end exactly at the box's 795.
    p.translate(kInset, kInset);
    for (int c = 0; c < m_columnPoints.size(); ++c)
        PointLabel::paint(p, QPointF((c + 1) * AspectDetails::kPitch, 0), m_columnPoints[c]->glyph);
    for (int r = 0; r < m_cells.size(); ++r) {
        const double y = (r + 1) * AspectDetails::kPitch;
        PointLabel::paint(p, QPointF(0, y), m_rowPoints[r]->glyph);
        for (int c = 0; c < m_cells[r].size(); ++c)
            AspectDetails::paint(p, QPointF((c + 1) * AspectDetails::kPitch, y), *m_cells[r][c]);
    }
}

// The point (140, 30) becomes (115, 5) inside the inset, which is column 2 of row 0: the first
// chart's midheaven. The name strips, the corner slot and the cells give no text.
QString AspectsSynastryTable::toolTipAt(const QPointF& at) const
{
    const QPointF local = at - QPointF(kInset, kInset);
    if (local.x() < 0 || local.y() < 0)
        return {};
    const int column = int(std::floor(local.x() / AspectDetails::kPitch));
    const int row = int(std::floor(local.y() / AspectDetails::kPitch));
    if (row == 0 && column >= 1 && column <= m_columnPoints.size())
        return PointLabel::toolTip(*m_columnPoints[column - 1]);
    if (column == 0 && row >= 1 && row <= m_rowPoints.size())
        return PointLabel::toolTip(*m_rowPoints[row - 1]);
    return {};
}

} // namespace orvelle
