#include "wheel/label_spreading.h"

#include <algorithm>
#include <cmath>

namespace orvelle::LabelSpreading {

namespace {

// Index of the point that follows the largest forward gap between neighbours (the first of
// equal largest gaps); 0 when every gap is 0.
size_t startBehindLargestGap(const std::vector<double>& sorted)
{
    const size_t n = sorted.size();
    double largest = 0;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const double gap = NumExtension::mod(sorted[(i + 1) % n] - sorted[i] + 360.0, 360.0);
        if (gap > largest) {
            largest = gap;
            start = (i + 1) % n;
        }
    }
    return start;
}

// The sorted values from `start` on, each raised by whole turns so that none falls below the
// one before it. Equal values stay equal: carrying the second of two coinciding points a
// full turn on would keep them apart in the unwrapped order but draw them on top of each
// other.
std::vector<double> unwrapFrom(const std::vector<double>& sorted, size_t start)
{
    const size_t n = sorted.size();
    std::vector<double> p(n);
    for (size_t k = 0; k < n; ++k) {
        double value = sorted[(start + k) % n];
        if (k > 0)
            while (value < p[k - 1])
                value += 360.0;
        p[k] = value;
    }
    return p;
}

// One pass over ascending values: each run of values closer than `join` (or that its spread
// would reach) is set exactly `gap` apart, centred on its mean; the tests read only the given
// values, never the spread ones.
std::vector<double> spreadPass(const std::vector<double>& p, double gap, double join)
{
    const size_t n = p.size();
    std::vector<double> a = p;
    auto mean = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i <= to; ++i)
            sum += p[i];
        return sum / double(to - from + 1);
    };
    size_t index = 0;
    while (index < n) {
        size_t k = index;
        bool changed = true;
        while (changed) {
            changed = false;
            while (k + 1 < n && p[k + 1] - p[k] < join) {
                ++k;
                changed = true;
            }
            if (k + 1 < n) {
                const double m = double(k - index + 1);
                const double lastSpread = mean(index, k) + (m - 1) * gap / 2;
                if (p[k + 1] < lastSpread + gap) {
                    ++k;
                    changed = true;
                }
            }
        }
        if (k > index) {
            const double m = double(k - index + 1);
            const double first = mean(index, k) - (m - 1) * gap / 2;
            for (size_t l = 0; index + l <= k; ++l)
                a[index + l] = first + double(l) * gap;
        }
        index = k + 1;
    }
    return a;
}

} // namespace

std::vector<double> spreadSorted(const std::vector<double>& longitudes, double gap)
{
    const size_t n = longitudes.size();
    if (n < 2)
        return longitudes;
    const size_t start = startBehindLargestGap(longitudes);
    std::vector<double> a = spreadPass(unwrapFrom(longitudes, start), gap, gap);
    // Sorted index of each working position.
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = (start + k) % n;

    // A pass groups points by their true longitudes only, so a spread cluster can reach into the
    // next one (and swap their order), and the last one across 0 degrees into the first. Passes
    // over the spread positions merge such clusters about their joint mean until no two points
    // are closer than the gap: in those passes points already the gap apart join, so a spread
    // cluster moves as a whole and keeps the mean of its true longitudes. Each round merges two
    // clusters or carries the first cluster a turn on behind the last, so 2n rounds always
    // suffice. When the points cannot all fit around the circle, nothing is tried across 0.
    const double slack = 1e-9;
    const bool fitsTheCircle = double(n) * gap <= 360.0 + slack;
    for (size_t round = 0; round < 2 * n + 2; ++round) {
        bool crowded = false;
        for (size_t k = 1; k < n && !crowded; ++k)
            crowded = a[k] - a[k - 1] < gap - slack;
        if (crowded) {
            a = spreadPass(a, gap, gap + slack);
            continue;
        }
        if (!fitsTheCircle || a[0] + 360.0 - a[n - 1] >= gap - slack)
            break;
        size_t lead = 1;
        while (lead < n && a[lead] - a[lead - 1] < gap + slack)
            ++lead;
        for (size_t k = 0; k < lead; ++k)
            a[k] += 360.0;
        std::rotate(a.begin(), a.begin() + std::ptrdiff_t(lead), a.end());
        std::rotate(order.begin(), order.begin() + std::ptrdiff_t(lead), order.end());
    }

    // Back into the sorted order of the input.
    std::vector<double> out(n);
    for (size_t k = 0; k < n; ++k)
        out[order[k]] = a[k];
    return out;
}

std::vector<double> spreadRun(const std::vector<double>& positions, double spacing)
{
    const size_t n = positions.size();
    if (n < 2)
        return positions;
    std::vector<double> out(n);
    if (double(n) * spacing > 360.0) {
        for (size_t i = 0; i < n; ++i)
            out[i] = 360.0 / double(n) * double(i);
        return out;
    }
    // Marks that lie within a half circle across 0 degrees (350 and 10) are centred on their
    // mean taken from behind the largest gap, around 0; the plain mean would centre them on
    // the far side of the wheel. Any other set is centred on the plain mean.
    const size_t start = startBehindLargestGap(positions);
    const std::vector<double> unwrapped = unwrapFrom(positions, start);
    const bool acrossZero = unwrapped.back() - unwrapped.front() < 180.0;
    const std::vector<double>& p = acrossZero ? unwrapped : positions;
    const size_t firstIndex = acrossZero ? start : 0;
    double sum = 0;
    for (double value : p)
        sum += value;
    const double first = NumExtension::normalize(sum / double(n) - double(n - 1) * spacing / 2);
    for (size_t k = 0; k < n; ++k)
        out[(firstIndex + k) % n] = toPlotPosition(first + double(k) * spacing);
    return out;
}

double toPlotPosition(double degrees)
{
    const double value = NumExtension::normalize(degrees);
    return value >= 360.0 ? 0.0 : value;
}

} // namespace orvelle::LabelSpreading
