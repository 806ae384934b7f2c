#include "calc/calc.h"

#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/chart/fixed_stars.h"
#include "core/log.h"
#include "core/settings/settings.h"

#include <cmath>

namespace orvelle {
namespace {

// One star of the selection; its equatorial position is the ecliptic one turned by the true obliquity, which
// is what the ephemeris itself does between its two frames, at a fraction of the cost of a second call.
FixedStarObjectPtr toStar(const FixedStarEntry& entry, const eph::StarResult& star)
{
    const eph::Position& p = star.star->position;
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || !std::isfinite(p.lonSpeed))
        throw Error(QStringLiteral("star \"%1\" has no finite position").arg(entry.key));

    // The catalogue writes back "name,designation"; the designation is what follows the first comma.
    QString nomenclature;
    const QString& name = star.star->name;
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0)
        nomenclature = name.mid(comma + 1).trimmed();
    return std::make_shared<FixedStarObject>(entry.displayName(), entry.aliases(), nomenclature, p.lon, p.lonSpeed,
                                             star.rightAscension, star.declination);
}

// The selection's stars at one moment, reduced together; a star that fails is logged under `what` and left
// out.
template <class Each>
void forEachStar(const QList<FixedStarEntry>& selection, double julianDay, const char* what, Each each)
{
    QStringList keys;
    keys.reserve(selection.size());
    for (const FixedStarEntry& entry : selection)
        keys.append(entry.key);
    const std::vector<eph::StarResult> stars = eph::fixedStars(keys, julianDay);
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const eph::StarResult& r = stars[size_t(i)];
        FixedStarObjectPtr star;
        try {
            if (!r.star)
                throw Error(r.error);
            star = toStar(selection[i], r);
        } catch (const std::exception& e) {
            qCWarning(lcCalc).noquote() << QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(e.what()));
            continue;
        }
        each(std::move(star));
    }
}

} // namespace

QList<FixedStarObjectPtr> Calc::fixedStars(double julianDay)
{
    QList<FixedStarObjectPtr> result;
    const QList<FixedStarEntry>& selection = FixedStars::current();
    if (selection.isEmpty())
        return result;
    result.reserve(selection.size());
    forEachStar(selection, julianDay, "FixedStars error", [&](FixedStarObjectPtr star) { result.append(std::move(star)); });
    return result;
}

FixedStarAspects Calc::fixedStarsAspects(const QList<PlanetInfoPtr>& planets, double julianDay, double ascendant,
                                         double midheaven)
{
    FixedStarAspects result;
    const QList<FixedStarEntry>& selection = FixedStars::current();
    if (selection.isEmpty())
        return result;
    const auto asc = std::make_shared<AstroObject>(QStringLiteral("n"), ascendant);
    const auto mc = std::make_shared<AstroObject>(QStringLiteral("o"), midheaven);
    forEachStar(selection, julianDay, "FixedStars aspects error", [&](FixedStarObjectPtr star) {
        auto& aspects = result[star];
        try {
            if (auto a = aspect(star, asc))
                aspects.insert(asc->glyph, a);
            if (auto a = aspect(star, mc))
                aspects.insert(mc->glyph, a);
            for (const PlanetInfoPtr& p : planets)
                if (auto a = aspect(star, p))
                    aspects.insert(p->glyph, a);
        } catch (const std::exception& e) {
            // The star keeps the aspects found before the failure.
            qCWarning(lcCalc).noquote()
                << QStringLiteral("FixedStars aspects error: %1").arg(QString::fromUtf8(e.what()));
        }
    });
    return result;
}

} // namespace orvelle
