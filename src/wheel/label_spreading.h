#pragma once
// Where the labels of points that crowd together on the wheel are drawn. The points keep
// their true positions (aspect lines, ticks and hit areas use those); only the plotted
// positions, at which glyphs and names are drawn, are moved apart.
#include "core/num_extension.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <vector>

namespace orvelle {

namespace LabelSpreading {

// Spread positions (unnormalised) for longitudes sorted ascending, in the same order: the
// points are walked from behind the largest gap between neighbours, and each run of points
// closer than `gap` is set exactly `gap` apart, centred on its mean; runs whose spread meets
// are merged until no two points are closer than `gap` (when they fit around the circle) and
// the circular order of the longitudes is kept. Exactly coinciding points form a run like any
// others.
std::vector<double> spreadSorted(const std::vector<double>& longitudes, double gap);

// Positions at the fixed spacing of the direction marks for positions sorted ascending, in
// the same order; one run centred on the circular mean, or evenly around the whole circle
// when the run would not fit.
std::vector<double> spreadRun(const std::vector<double>& positions, double spacing);

// A plotted position in 0 <= value < 360.
double toPlotPosition(double degrees);

template <typename T>
auto& deref(T& item)
{
    if constexpr (requires { *item; })
        return *item;
    else
        return item;
}

inline double real(double value) { return value; }
inline double real(const QVariant& value) { return value.toDouble(); }

} // namespace LabelSpreading

namespace Utils {

// Sets plotPosition of every point (shared records: pointers to an AstroObject or one of
// its kinds) so that neighbours are at least `gap` degrees apart; reorders the list by
// longitude. With fewer than two points nothing is written. Callers pass 8 for the planet
// ring, 6 for the outer planet ring, 3 and 6 for fixed stars outside and inside the ring.
template <typename PointList>
void preventOverlapping(PointList& points, double gap)
{
    if (points.size() < 2)
        return;
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return LabelSpreading::deref(a).longitude < LabelSpreading::deref(b).longitude;
    });
    std::vector<double> longitudes;
    longitudes.reserve(points.size());
    for (const auto& point : points)
        longitudes.push_back(LabelSpreading::deref(point).longitude);
    const std::vector<double> spread = LabelSpreading::spreadSorted(longitudes, gap);
    for (qsizetype i = 0; i < qsizetype(points.size()); ++i)
        LabelSpreading::deref(points[i]).plotPosition = LabelSpreading::toPlotPosition(spread[size_t(i)]);
}

// Sets the plotted positions of the Glahn direction marks (items with position and
// plotPosition, or pointers to them) as one run 0.2 radian apart; reorders the list by
// position. With fewer than two items nothing is written.
template <typename ItemList>
void preventOverlappingWithPositionedItem(ItemList& items)
{
    if (items.size() < 2)
        return;
    for (auto& item : items)
        LabelSpreading::deref(item).plotPosition = LabelSpreading::deref(item).position;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return LabelSpreading::deref(a).plotPosition < LabelSpreading::deref(b).plotPosition;
    });
    std::vector<double> positions;
    for (const auto& item : items)
        positions.push_back(LabelSpreading::deref(item).plotPosition);
    const std::vector<double> spread = LabelSpreading::spreadRun(positions, 11.459155902616466); // 0.2 radian
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        LabelSpreading::deref(items[i]).plotPosition = spread[size_t(i)];
}

// Pushes apart the marks of one row of the primary-directions ribbon: string-keyed maps
// whose "position" is the mark's place along the ribbon, in ascending order; writes
// "plotPosition" so that neighbours end at least 22 apart where they can.
template <typename MarkList>
void preventOverlappingWithMap(MarkList& marks)
{
    using LabelSpreading::real;
    const QString position = QStringLiteral("position");
    const QString plot = QStringLiteral("plotPosition");
    const double gap = 22;
    const qsizetype n = marks.size();
    for (auto& mark : marks)
        mark[plot] = real(mark[position]);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = i + 1 < n ? i + 1 : 0;
        const double d = std::abs(real(marks[j][plot]) - real(marks[i][plot]));
        if (d < gap) {
            const double s = (gap - d) / 2;
            marks[i][plot] = real(marks[i][plot]) - s;
            marks[j][plot] = real(marks[j][plot]) + s;
        }
        for (qsizetype k = i; k >= 1; --k) {
            const double e = std::abs(real(marks[k - 1][plot]) - real(marks[k][plot]));
            if (e < gap) {
                marks[k][plot] = real(marks[k][plot]) + (gap - e) / 2;
                marks[k - 1][plot] = real(marks[k][plot]) - gap;
            }
        }
    }
}

} // namespace Utils

} // namespace orvelle
