/*
 * Holds the built-in orb table and answers orb lookups for a point and an aspect, or for a cusp
 * kind. OrbisDefaults builds its table once from the rows below, and a lookup in another table
 * falls back to it when the point has no row there. toMap turns a table into nested JSON maps
 * keyed by code. The default fixed-star selection is likewise built once, from the built-in star
 * list.
 */
#include "core/settings/orbis_defaults.h"

#include "core/chart/fixed_stars.h"
#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {
// Nine aspects in enumeration order, CONJUNCTION to OPPOSITION.
const Aspect kAspects[9] = {Aspect::CONJUNCTION, Aspect::SEMISEXTILE, Aspect::SEMISQUARE,
                            Aspect::SEXTILE,     Aspect::SQUARE,      Aspect::TRINE,
                            Aspect::SESQUISQUARE, Aspect::QUINCUNX,   Aspect::OPPOSITION};

struct Row {
    const char* code;
    int orbs[9];
};

// Each column belongs to the aspect at the same index of kAspects, so the two orders must stay in
// step: the sixth number of row "A", 10, is its trine orb.
const Row kRows[14] = {
    {"n", {5, 0, 0, 5, 5, 5, 0, 0, 5}},       {"o", {5, 0, 0, 5, 5, 5, 0, 0, 5}},
    {"A", {15, 4, 4, 5, 8, 10, 4, 4, 15}},    {"B", {12, 4, 4, 5, 8, 8, 4, 4, 12}},
    {"C", {8, 2, 2, 3, 5, 5, 2, 2, 8}},       {"D", {8, 2, 2, 3, 5, 5, 2, 2, 8}},
    {"E", {8, 2, 2, 3, 5, 5, 2, 2, 8}},       {"F", {10, 3, 3, 4, 8, 8, 3, 3, 10}},
    {"G", {10, 3, 3, 4, 8, 8, 3, 3, 10}},     {"H", {8, 2, 2, 3, 5, 5, 2, 2, 8}},
    {"I", {8, 2, 2, 3, 5, 5, 2, 2, 8}},       {"J", {8, 2, 2, 3, 5, 5, 2, 2, 8}},
    {"K", {1, 1, 1, 1, 1, 1, 1, 1, 1}},       {"L", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

// Orbs are written as integers when whole, as the orb page stores them.
Json orbJson(double orb)
{
    // Below 9.0e15 a double holds whole numbers exactly and qint64 has room for them, so the cast
    // loses nothing: 5.0 becomes 5, while 7.5, an infinity or NaN stays a real.
    if (std::isfinite(orb) && orb == std::floor(orb) && std::fabs(orb) < 9.0e15)
        return Json(qint64(orb));
    return Json(orb);
}
} // namespace

double Orbises::planetOrb(const QString& glyph, Aspect aspect) const
{
    // Every chart aspect looks up two orbs: compare the one-letter codes directly, not as strings.
    auto row = std::find_if(planets.begin(), planets.end(), [&glyph](const auto& entry) {
        const QString& code = entry.first;
        return code.size() == glyph.size() && (code.isEmpty() || code.front() == glyph.front()) && code == glyph;
    });
    if (row == planets.end()) {
        // A table without the point's row (edited so): the default orbs stand in for it.
        if (this != &OrbisDefaults())
            return OrbisDefaults().planetOrb(glyph, aspect);
        // Reached only when the default table itself has no such row, so the call above recurses
        // at most once.
        throw Error(QStringLiteral("No orb for the point \"%1\"").arg(glyph));
    }
    return row->second.value(aspect, 0.0);
}

double Orbises::cuspOrb(Cusp cusp) const
{
    return cusps.value(cusp, 0);
}

Json Orbises::toMap() const
{
    Json out = Json::object();
    Json rows = Json::object();
    for (const auto& [code, aspects] : planets) {
        Json row = Json::object();
        for (const auto& [aspect, orb] : aspects)
            row[toStd(aspect.value())] = orbJson(orb);
        rows[toStd(code)] = std::move(row);
    }
    out["planets"] = std::move(rows);
    Json cuspMap = Json::object();
    for (const auto& [cusp, orb] : cusps)
        cuspMap[toStd(cusp.toString())] = orb;
    out["cusps"] = std::move(cuspMap);
    out["fixedStars"] = orbJson(fixedStars);
    return out;
}

// planetOrb recognises the default table by its address, so this must go on returning one and the
// same object; a copy of it counts as an ordinary table.
const Orbises& OrbisDefaults()
{
    static const Orbises defaults = [] {
        Orbises o;
        for (const Row& row : kRows) {
            OrderedMap<Aspect, double> aspects;
            for (int i = 0; i < 9; ++i)
                aspects.insert(kAspects[i], row.orbs[i]);
            o.planets.insert(QString::fromLatin1(row.code), aspects);
        }
        o.cusps.insert(Cusp::ANGULAR, 5);
        o.cusps.insert(Cusp::INTERMEDIATE, 3);
        o.fixedStars = 1;
        return o;
    }();
    return defaults;
}

const QStringList& FixedStarsDefaults()
{
    // The keys of the built-in star list, in its order.
    static const QStringList names = [] {
        QStringList keys;
        for (const FixedStarEntry& entry : FixedStars::builtIn())
            keys << entry.key;
        return keys;
    }();
    return names;
}

} // namespace orvelle
