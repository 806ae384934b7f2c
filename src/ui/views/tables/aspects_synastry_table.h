#pragma once
// The cross-aspect grid of two charts at half orbs: the second chart's ascendant, midheaven and
// eleven bodies (rows) against the first chart's (columns), under the first chart's name and
// beside the second's. The cells are computed once and again only when a point list or axis
// point is replaced by another object; new names change only the titles.
#include "core/chart/calculation_result.h"
#include "ui/views/tables/zoomable_grid.h"

#include <QList>

namespace orvelle {

struct SynastryGridPoints {
    QList<PlanetInfoPtr> firstPlanets;
    QList<PlanetInfoPtr> secondPlanets;
    AstroObjectPtr firstAsc;
    AstroObjectPtr secondAsc;
    AstroObjectPtr firstMc;
    AstroObjectPtr secondMc;

    // Every list entry and axis point the very same object.
    bool sameObjects(const SynastryGridPoints& other) const;
};

class AspectsSynastryTable : public ZoomableGrid {
    Q_OBJECT
public:
    static constexpr double kBox = 795;
    static constexpr double kInset = 25;
    static constexpr double kOrbisRatio = 0.5;

    AspectsSynastryTable(const QString& firstName, const QString& secondName, const SynastryGridPoints& points,
                         QWidget* parent = nullptr);
    // The host's rebuild with new values.
    void set(const QString& firstName, const QString& secondName, const SynastryGridPoints& points);

    const QString& firstName() const { return m_firstName; }
    const QString& secondName() const { return m_secondName; }
    // Row 0 .. 12: the second chart's ascendant, midheaven, then its bodies; column 0 .. 12 the
    // first chart's points in the same order.
    const AspectInfoPtr& cell(int row, int column) const { return m_cells[row][column]; }
    // The points of the row and column labels.
    const AstroObjectPtr& rowPoint(int row) const { return m_rowPoints[row]; }
    const AstroObjectPtr& columnPoint(int column) const { return m_columnPoints[column]; }
    int rowCount() const { return int(m_cells.size()); }
    // How many times the cells were computed.
    int buildCount() const { return m_builds; }

    QSizeF contentSize() const override { return {kBox, kBox}; }

protected:
    void paintContent(QPainter& painter) const override;
    QString toolTipAt(const QPointF& contentPoint) const override;

private:
    // The point of a glyph: "n" and "o" give the first chart's axes whatever list is given.
    AstroObjectPtr findByGlyph(const QString& glyph, const QList<PlanetInfoPtr>& planets) const;
    void buildRows();

    QString m_firstName;
    QString m_secondName;
    SynastryGridPoints m_points;
    QList<AstroObjectPtr> m_rowPoints;
    QList<AstroObjectPtr> m_columnPoints;
    QList<QList<AspectInfoPtr>> m_cells;
    int m_builds = 0;
};

} // namespace orvelle
