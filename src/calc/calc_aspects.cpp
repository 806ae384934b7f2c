#include "calc/calc.h"

#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>

namespace orvelle {
namespace {

// The aspects in the order they are tried, with their exact angles.
struct Tried {
    Aspect aspect;
    double angle;
};
constexpr std::array<Tried, 9> kAspects = {{
    {Aspect::CONJUNCTION, 0},
    {Aspect::SEMISEXTILE, 30},
    {Aspect::SEMISQUARE, 45},
    {Aspect::SEXTILE, 60},
    {Aspect::SQUARE, 90},
    {Aspect::TRINE, 120},
    {Aspect::SESQUISQUARE, 135},
    {Aspect::QUINCUNX, 150},
    {Aspect::OPPOSITION, 180},
}};

using OrbRow = std::array<double, 9>;

// A point's orbs for the nine aspects, read once per search instead of once per pair and aspect.
OrbRow orbRow(const Orbises& orbises, const AstroObject& point, bool mayBeStar = true)
{
    OrbRow row{};
    if (mayBeStar && dynamic_cast<const FixedStarObject*>(&point)) {
        row.fill(orbises.fixedStars);
        return row;
    }
    const auto found = std::find_if(orbises.planets.begin(), orbises.planets.end(), [&point](const auto& entry) {
        const QString& code = entry.first;
        return code.size() == point.glyph.size() && (code.isEmpty() || code.front() == point.glyph.front())
            && code == point.glyph;
    });
    if (found == orbises.planets.end()) {
        // A table without the point's row takes the default orbs, as Orbises::planetOrb does.
        if (&orbises != &OrbisDefaults())
            return orbRow(OrbisDefaults(), point, false);
        orbises.planetOrb(point.glyph, Aspect::CONJUNCTION); // raises the error of a point without orbs
    }
    // The tried aspects are the enumeration's, in its order: one pass over the row fills them.
    static_assert(Aspect::CONJUNCTION == 1 && Aspect::OPPOSITION == int(kAspects.size()));
    unsigned seen = 0; // a key's first entry holds, as a lookup finds it
    for (const auto& [aspect, orb] : found->second) {
        const int i = aspect.index() - 1;
        if (i >= 0 && i < int(row.size()) && !(seen & (1u << i))) {
            row[i] = orb;
            seen |= 1u << i;
        }
    }
    return row;
}

// The unsigned separation, 0 to 180, as NumExtension::degDiff gives it; the remainder is only taken when
// needed, since nearly every chart longitude already lies within one turn.
inline double separation(double a, double b)
{
    double r = std::fabs(b - a);
    if (r >= 360.0)
        r = std::fmod(r, 360.0);
    return r > 180.0 ? 360.0 - r : r;
}

// The orb of the i-th aspect between two points: a star brings the single fixed-star orb; two other points
// share the mean of their orbs.
inline double weighedOrb(const OrbRow& firstOrbs, const OrbRow* secondOrbs, bool firstIsStar, size_t i,
                         double orbisRatio)
{
    double orb = firstIsStar ? firstOrbs[i] : (firstOrbs[i] + (*secondOrbs)[i]) / 2.0;
    orb *= orbisRatio;
    return orb;
}

AspectInfoPtr findAspect(const AstroObjectPtr& first, const AstroObjectPtr& second, const OrbRow& firstOrbs,
                         const OrbRow* secondOrbs, bool firstIsStar, double orbisRatio)
{
    const double d = separation(first->longitude, second->longitude);
    for (size_t i = 0; i < kAspects.size(); ++i) {
        const double orb = weighedOrb(firstOrbs, secondOrbs, firstIsStar, i, orbisRatio);
        const double angle = kAspects[i].angle;
        if (angle - orb <= d && d <= angle + orb) {
            // A star's record takes the mean of both ends' orbs, which only create knows how to grade.
            if (firstIsStar)
                return AspectInfo::create(kAspects[i].aspect, first, second, orbisRatio);
            return AspectInfo::createWithOrb(kAspects[i].aspect, first, second, orb);
        }
    }
    return nullptr;
}

bool isPlanetRecord(const AstroObjectPtr& p)
{
    return dynamic_cast<const PlanetInfo*>(p.get()) != nullptr;
}

// A copy of an angle for the aspect search: the same point, standing still.
AstroObjectPtr stillCopy(const AstroObjectPtr& angle)
{
    auto copy = std::make_shared<AstroObject>(angle->glyph, angle->longitude, 0.0, angle->rightAscension,
                                              angle->declination);
    copy->plotPosition = angle->plotPosition;
    return copy;
}

} // namespace

AspectInfoPtr Calc::aspect(const AstroObjectPtr& first, const AstroObjectPtr& second, double orbisRatio)
{
    const Orbises& orbises = App::settings().orbises;
    const bool firstIsStar = dynamic_cast<const FixedStarObject*>(first.get()) != nullptr;
    const OrbRow firstOrbs = orbRow(orbises, *first);
    if (firstIsStar)
        return findAspect(first, second, firstOrbs, nullptr, true, orbisRatio);
    const OrbRow secondOrbs = orbRow(orbises, *second);
    return findAspect(first, second, firstOrbs, &secondOrbs, false, orbisRatio);
}

std::array<Calc::AspectWindow, 9> Calc::aspectWindows(const AstroObject& first, const AstroObject& second,
                                                      double orbisRatio)
{
    const Orbises& orbises = App::settings().orbises;
    const bool firstIsStar = dynamic_cast<const FixedStarObject*>(&first) != nullptr;
    const OrbRow firstOrbs = orbRow(orbises, first);
    const OrbRow secondOrbs = firstIsStar ? OrbRow{} : orbRow(orbises, second);
    std::array<AspectWindow, 9> windows{};
    for (size_t i = 0; i < kAspects.size(); ++i)
        windows[i] = {kAspects[i].aspect, kAspects[i].angle,
                      weighedOrb(firstOrbs, &secondOrbs, firstIsStar, i, orbisRatio)};
    return windows;
}

QList<AspectInfoPtr> Calc::aspects(const QList<PlanetInfoPtr>& planets, const AstroObjectPtr& ascendant,
                                   const AstroObjectPtr& midheaven)
{
    const Orbises& orbises = App::settings().orbises;
    const AstroObjectPtr asc = stillCopy(ascendant);
    const AstroObjectPtr mc = stillCopy(midheaven);

    // The pair loop reads longitudes and orbs from flat arrays: the records stay untouched until an
    // aspect is found, which is the minority of pairs.
    struct Point {
        AstroObjectPtr record;
        double longitude;
        OrbRow orbs;
    };
    QVarLengthArray<Point, 16> points;
    // The last record (in a full list the descending node) starts no pairs of its own.
    const qsizetype starters = planets.size() - 1;
    qsizetype startersKept = 0;
    for (qsizetype i = 0; i < planets.size(); ++i) {
        const PlanetInfoPtr& p = planets[i];
        if (p->planet == Planet::MOON_DESC_NODE)
            continue;
        points.append({p, p->longitude, orbRow(orbises, *p, false)});
        if (i < starters)
            startersKept = points.size();
    }
    const Point angles[2] = {{asc, asc->longitude, orbRow(orbises, *asc, false)},
                             {mc, mc->longitude, orbRow(orbises, *mc, false)}};

    QList<AspectInfoPtr> result;
    result.reserve(64);
    auto tryPair = [&result](const Point& first, const Point& second) {
        const double d = separation(first.longitude, second.longitude);
        // Every window is tested without a branch; the first that holds the separation wins.
        unsigned hits = 0;
        for (size_t k = 0; k < kAspects.size(); ++k) {
            const double orb = (first.orbs[k] + second.orbs[k]) / 2.0;
            const double angle = kAspects[k].angle;
            hits |= unsigned((angle - orb <= d) & (d <= angle + orb)) << k;
        }
        if (hits == 0)
            return;
        const int k = std::countr_zero(hits);
        const double orb = (first.orbs[k] + second.orbs[k]) / 2.0;
        result.append(AspectInfo::createWithOrb(kAspects[k].aspect, first.record, second.record, orb));
    };
    for (qsizetype i = 0; i < startersKept; ++i) {
        tryPair(points[i], angles[0]);
        tryPair(points[i], angles[1]);
        for (qsizetype j = i + 1; j < points.size(); ++j)
            tryPair(points[i], points[j]);
    }
    injectInheritedConjunctions(result);
    return result;
}

void Calc::injectInheritedConjunctions(QList<AspectInfoPtr>& aspects)
{
    // The list grows below, so the conjunctions found on entry are held as plain pointers to their records.
    QVarLengthArray<const AspectInfo*, 16> conjunctions;
    for (const AspectInfoPtr& a : aspects)
        if (a->aspectType == Aspect::CONJUNCTION && isPlanetRecord(a->object1) && isPlanetRecord(a->object2))
            conjunctions.append(a.get());

    auto linked = [&aspects](const AstroObject* x, const AstroObject* y) {
        for (const AspectInfoPtr& a : aspects) {
            const AstroObject* u = a->object1.get();
            const AstroObject* v = a->object2.get();
            if ((u == x && v == y) || (u == y && v == x))
                return true;
        }
        return false;
    };

    for (qsizetype i = 0; i < conjunctions.size(); ++i) {
        for (qsizetype j = i + 1; j < conjunctions.size(); ++j) {
            const AspectInfo* p = conjunctions[i];
            const AspectInfo* q = conjunctions[j];
            AstroObjectPtr a, b;
            // Two conjunctions sharing a point make their other ends conjunct; a shared second point
            // decides when both ends are shared.
            if (p->object2 == q->object2) {
                a = p->object1;
                b = q->object1;
            } else if (p->object1 == q->object1) {
                a = p->object2;
                b = q->object2;
            } else {
                continue;
            }
            if (a != b && !linked(a.get(), b.get()))
                aspects.append(AspectInfo::create(Aspect::CONJUNCTION, a, b, 1.0));
        }
    }
}

} // namespace orvelle
