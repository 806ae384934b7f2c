/*
 * Finds planet groups joined by certain aspects and returns each as a key with its planets. A
 * Finder first files the aspects into one list per type, then run() takes the searches one after
 * another over those lists. The triangle and four-point searches match aspect ends by object
 * address, while the stellium search goes by glyph to reach the planet list, which has the houses
 * and longitudes. Every search hands its candidates to add(), which widens, sorts and compares
 * them with the shared result list. A search may therefore meet the same figure several times, and
 * the search that runs first decides its key.
 */
#include "calc/aspect_patterns.h"

#include "core/num_extension.h"

#include <algorithm>
#include <functional>

namespace orvelle {

const QStringList& AspectPatternKeys::all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList keys = {nevelooppozicio, oldottoppozicio, oldottkvadrat1, oldottkvadrat2, tkvadrat,
                                     gyertyatarto,    nagytrigon,      keresztkvadrat, sarkany,        stellium};
    return keys;
}

namespace {

using Point = const AstroObject*;
using Aspects = QList<AspectInfoPtr>;

bool ignored(const QString& glyph)
{
    // "n" and "o" are the glyphs the chart computation gives the ascendant and the midheaven.
    return glyph == u"n" || glyph == u"o" || glyph == u"K" || glyph == u"L";
}

bool ignoredAny(std::initializer_list<Point> points)
{
    return std::any_of(points.begin(), points.end(), [](Point p) { return ignored(p->glyph); });
}

bool hasEnd(const AspectInfo& a, Point x)
{
    // Compares addresses, not glyphs: the aspects must share one object per point, and an equal
    // copy would not match.
    return a.object1.get() == x || a.object2.get() == x;
}

Point otherEnd(const AspectInfo& a, Point x)
{
    // x must be an end of the aspect; for any other point this returns object1, so callers test
    // hasEnd first.
    return a.object1.get() == x ? a.object2.get() : a.object1.get();
}

bool joins(const Aspects& list, Point x, Point y)
{
    // x and y must differ: with x == y, any single aspect touching x would count as a join.
    return std::any_of(list.begin(), list.end(), [&](const AspectInfoPtr& a) { return hasEnd(*a, x) && hasEnd(*a, y); });
}

class Finder {
public:
    Finder(const Aspects& aspects, const QList<PlanetInfoPtr>& planets) : m_planets(planets)
    {
        // Each list keeps the order of the input, which the pair loops below rely on for "earlier"
        // and "later". Aspect types without a case are left out of every search.
        for (const AspectInfoPtr& a : aspects) {
            switch (a->aspectType) {
            case Aspect::CONJUNCTION: m_conjunctions.append(a); break;
            case Aspect::OPPOSITION: m_oppositions.append(a); break;
            case Aspect::SQUARE: m_squares.append(a); break;
            case Aspect::SEXTILE: m_sextiles.append(a); break;
            case Aspect::TRINE: m_trines.append(a); break;
            case Aspect::QUINCUNX: m_quincunxes.append(a); break;
            case Aspect::SEMISEXTILE: m_semisextiles.append(a); break;
            default: break;
            }
        }
    }

    QList<AspectPattern> run()
    {
        // With P at 0 and Q at 180, R at 150 fits the first key (150 from P, 30 from Q) and R at
        // 60 the second (60 and 120). With P at 0 and Q at 90, R at 120 fits the third (120 and
        // 30) and R at 300 the fourth (60 and 150).
        resolved(AspectPatternKeys::nevelooppozicio, m_oppositions, m_quincunxes, m_semisextiles);
        resolved(AspectPatternKeys::oldottoppozicio, m_oppositions, m_sextiles, m_trines);
        resolved(AspectPatternKeys::oldottkvadrat1, m_squares, m_trines, m_semisextiles);
        resolved(AspectPatternKeys::oldottkvadrat2, m_squares, m_sextiles, m_quincunxes);
        apex(AspectPatternKeys::tkvadrat, m_oppositions, m_squares);
        apex(AspectPatternKeys::gyertyatarto, m_trines, m_sextiles);
        grandTrines();
        grandCrosses();
        kites();
        stelliums();
        // Stability keeps patterns of the same key in the order they were found.
        std::stable_sort(m_result.begin(), m_result.end(),
                         [](const AspectPattern& a, const AspectPattern& b) { return a.name < b.name; });
        return m_result;
    }

private:
    // A base aspect P-Q and R aspecting P by the first list and Q by the second; only when there is no
    // such R, R aspecting P by the second list and Q by the first.
    void resolved(const QString& key, const Aspects& base, const Aspects& first, const Aspects& second)
    {
        for (const AspectInfoPtr& b : base) {
            const Point p = b->object1.get();
            const Point q = b->object2.get();
            // A triangle counts as found even when add() drops it as a repeat, so the mirrored
            // attempt is skipped then too.
            if (!closeTriangles(key, p, q, first, second))
                closeTriangles(key, p, q, second, first);
        }
    }

    // A base aspect P-Q and R making the same aspect of the second list to both ends.
    void apex(const QString& key, const Aspects& base, const Aspects& legs)
    {
        for (const AspectInfoPtr& b : base)
            closeTriangles(key, b->object1.get(), b->object2.get(), legs, legs);
    }

    // Adds P, Q, R for each R aspecting P by `toP` and Q by `toQ`; tells whether there was any.
    bool closeTriangles(const QString& key, Point p, Point q, const Aspects& toP, const Aspects& toQ)
    {
        bool found = false;
        for (const AspectInfoPtr& a : toP) {
            if (!hasEnd(*a, p))
                continue;
            const Point r = otherEnd(*a, p);
            // The ignored points are tested here because add() does not check the points it is
            // given, only the partners it brings in.
            if (!ignoredAny({p, q, r}) && joins(toQ, q, r)) {
                add(key, {p, q, r});
                found = true;
            }
        }
        return found;
    }

    // Each pair of trines X before Y that closes a grand trine P, Q, R (P, Q the ends of X) calls back.
    void forEachGrandTrine(const std::function<void(Point, Point, Point)>& found) const
    {
        // A grand trine consists of three trines and so of three pairs X, Y: the callback runs
        // three times for it, with P and Q taken from the first trine twice and from the second
        // once. Callbacks must tolerate the repeats; here add() absorbs them.
        for (qsizetype i = 0; i < m_trines.size(); ++i) {
            const Point p = m_trines[i]->object1.get();
            const Point q = m_trines[i]->object2.get();
            for (qsizetype j = i + 1; j < m_trines.size(); ++j) {
                const AspectInfo& y = *m_trines[j];
                // Y shares either P or Q with X; its far end is R, and the third trine must then
                // join R to the end that Y does not touch.
                if (hasEnd(y, p)) {
                    const Point r = otherEnd(y, p);
                    if (joins(m_trines, q, r))
                        found(p, q, r);
                } else if (hasEnd(y, q)) {
                    const Point r = otherEnd(y, q);
                    if (joins(m_trines, p, r))
                        found(p, q, r);
                }
            }
        }
    }

    void grandTrines()
    {
        forEachGrandTrine([this](Point p, Point q, Point r) {
            if (!ignoredAny({p, q, r}))
                add(AspectPatternKeys::nagytrigon, {p, q, r});
        });
    }

    // A grand trine and a planet opposite the first end of its earlier trine.
    void kites()
    {
        forEachGrandTrine([this](Point p, Point q, Point r) {
            // With a grand trine at 0, 120 and 240 and P at 0, S stands at 180, which is 60 from
            // both other points. Those two sextiles are not looked up; the opposition alone
            // decides.
            for (const AspectInfoPtr& o : m_oppositions) {
                if (!hasEnd(*o, p))
                    continue;
                const Point s = otherEnd(*o, p);
                if (!ignoredAny({p, q, r, s}))
                    add(AspectPatternKeys::sarkany, {p, q, r, s});
            }
        });
    }

    void grandCrosses()
    {
        // Builds the ring P-Q-S-R from squares: i gives P-Q, j gives P-R and k gives Q-S. With P
        // at 0, Q at 90 and R at 270, S must be at 180; the square R-S and the oppositions S-P and
        // Q-R then close the cross.
        const qsizetype n = m_squares.size();
        for (qsizetype i = 0; i < n; ++i) {
            const Point p = m_squares[i]->object1.get();
            const Point q = m_squares[i]->object2.get();
            for (qsizetype j = i + 1; j < n; ++j) {
                if (!hasEnd(*m_squares[j], p))
                    continue;
                const Point r = otherEnd(*m_squares[j], p);
                // Starts from 0, not j + 1, because the square from Q to S may stand anywhere in
                // the list, even before square i.
                for (qsizetype k = 0; k < n; ++k) {
                    if (k == i || k == j || !hasEnd(*m_squares[k], q))
                        continue;
                    const Point s = otherEnd(*m_squares[k], q);
                    // S must be a fourth point, or the figure would collapse into a triangle.
                    if (s == p || s == r)
                        continue;
                    if (joins(m_squares, r, s) && joins(m_oppositions, s, p) && joins(m_oppositions, q, r)
                        && !ignoredAny({p, q, r, s}))
                        add(AspectPatternKeys::keresztkvadrat, {p, q, r, s});
                }
            }
        }
    }

    PlanetInfoPtr planetByGlyph(const QString& glyph) const
    {
        for (const PlanetInfoPtr& p : m_planets)
            if (p->glyph == glyph)
                return p;
        // Null means the glyph is not in the planet list; the stellium search passes over such a
        // point.
        return nullptr;
    }

    void stelliums()
    {
        // Needs planets computed with cusps: without them every house is 0 and all planets would
        // seem to share one.
        const auto sameHouse = [](const PlanetInfo& a, const PlanetInfo& b) { return a.house == b.house; };
        const auto sameSign = [](const PlanetInfo& a, const PlanetInfo& b) {
            return NumExtension::toZodiac(a.longitude) == NumExtension::toZodiac(b.longitude);
        };
        // Each conjunction serves once as the seed of a group, so one stellium is usually met from
        // several seeds.
        for (qsizetype ci = 0; ci < m_conjunctions.size(); ++ci) {
            const AspectInfo& c = *m_conjunctions[ci];
            if (ignored(c.object1->glyph) || ignored(c.object2->glyph))
                continue;
            const PlanetInfoPtr a = planetByGlyph(c.object1->glyph);
            const PlanetInfoPtr b = planetByGlyph(c.object2->glyph);
            if (!a || !b)
                continue;
            // The house group and the sign group are grown separately from the same seed, and the
            // house group is recorded first.
            for (const auto& together : {std::function<bool(const PlanetInfo&, const PlanetInfo&)>(sameHouse),
                                         std::function<bool(const PlanetInfo&, const PlanetInfo&)>(sameSign)}) {
                // The group starts with a alone; if b fails the test, a can still gather other
                // partners.
                QList<PlanetInfoPtr> group{a};
                if (together(*b, *a))
                    group.append(b);
                for (qsizetype j = 0; j < m_conjunctions.size(); ++j) {
                    if (j == ci)
                        continue;
                    const AspectInfo& other = *m_conjunctions[j];
                    // The group can grow inside this loop, so it is walked by index and the glyph
                    // is copied; an iterator or a reference into the list could be left dangling
                    // by the append.
                    for (qsizetype m = 0; m < group.size(); ++m) {
                        const QString glyph = group[m]->glyph;
                        if (other.object1->glyph != glyph && other.object2->glyph != glyph)
                            continue;
                        const QString o = other.object1->glyph == glyph ? other.object2->glyph : other.object1->glyph;
                        if (ignored(o))
                            continue;
                        const PlanetInfoPtr op = planetByGlyph(o);
                        const bool member = std::any_of(group.begin(), group.end(),
                                                        [&](const PlanetInfoPtr& g) { return g->glyph == o; });
                        // A newcomer is compared only with the member it is conjunct, which is
                        // enough: equality carries along the chain, so all members share one house
                        // or one sign.
                        if (op && !member && together(*op, *group[m]))
                            group.append(op);
                    }
                }
                if (group.size() > 2) {
                    QList<Planet> members;
                    for (const PlanetInfoPtr& g : group)
                        members.append(g->planet);
                    // add() may bring in planets that failed the test. With conjunctions A-B, B-C
                    // and C-D at 25, 27, 29 and 31 degrees, the sign group is A, B, C, yet D joins
                    // as the partner of C.
                    add(AspectPatternKeys::stellium, members);
                }
            }
        }
    }

    void add(const QString& key, std::initializer_list<Point> points)
    {
        // The callers have already ruled out ignored points, so toPlanet() is asked only of the
        // others.
        QList<Planet> members;
        for (Point p : points)
            members.append(p->toPlanet());
        add(key, members);
    }

    // Widens by the conjunction partners of the given members (one step), normalises and records.
    void add(const QString& key, QList<Planet> members)
    {
        // Partners are gathered apart from the members, which keeps the widening to one step: with
        // conjunctions C-D and D-E and C a member, D is added but E is not.
        QList<Planet> partners;
        for (const AspectInfoPtr& c : m_conjunctions) {
            for (Planet m : members) {
                const QString glyph = m.value();
                if (c->object1->glyph != glyph && c->object2->glyph != glyph)
                    continue;
                const AstroObject& o = c->object1->glyph == glyph ? *c->object2 : *c->object1;
                if (!ignored(o.glyph))
                    partners.append(o.toPlanet());
            }
        }
        members.append(partners);
        QList<Planet> unique;
        for (Planet m : members)
            if (!unique.contains(m))
                unique.append(m);
        // The fixed order by glyph lets the comparison below treat two lists as equal whenever
        // they hold the same planets, whatever order they were found in.
        std::sort(unique.begin(), unique.end(), [](Planet a, Planet b) { return a.value() < b.value(); });
        // The key is not compared. If R and T are conjunct only with each other and both close a
        // triangle with P and Q, each triangle widens to P, Q, R, T and a single pattern remains.
        for (const AspectPattern& p : m_result)
            if (p.planets == unique)
                return;
        m_result.append({key, unique});
    }

    // A reference to the caller's list, which must outlive the Finder.
    const QList<PlanetInfoPtr>& m_planets;
    Aspects m_conjunctions, m_oppositions, m_squares, m_sextiles, m_trines, m_quincunxes, m_semisextiles;
    QList<AspectPattern> m_result;
};

} // namespace

QList<AspectPattern> getAspectPatterns(const QList<AspectInfoPtr>& aspects, const QList<PlanetInfoPtr>& planets)
{
    // The Finder lives only for this expression, so its reference to the planets stays valid, and
    // the result is returned by value.
    return Finder(aspects, planets).run();
}

} // namespace orvelle
