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

// One star of the selection. The equatorial position is the ecliptic one turned by the true obliquity,
// which is what the ephemeris itself does between its two frames, at half the cost of a second call.
FixedStarObjectPtr computeStar(const FixedStarEntry& entry, double julianDay, double trueObliquity)
{
    const eph::StarPosition star = eph::fixedStar(entry.key, julianDay);
    const eph::Position& p = star.position;
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || !std::isfinite(p.lonSpeed))
        throw Error(QStringLiteral("star \"%1\" has no finite position").arg(entry.key));
    const auto equ = eph::cotrans({p.lon, p.lat, 1.0}, -trueObliquity);

    // The catalogue writes back "name,designation"; the designation is what follows the first comma.
    QString nomenclature;
    const qsizetype comma = star.name.indexOf(QLatin1Char(','));
    if (comma >= 0)
        nomenclature = star.name.mid(comma + 1).trimmed();
    return std::make_shared<FixedStarObject>(entry.displayName(), entry.aliases(), nomenclature, p.lon, p.lonSpeed,
                                             equ[0], equ[1]);
}

} // namespace

QList<FixedStarObjectPtr> Calc::fixedStars(double julianDay)
{
    QList<FixedStarObjectPtr> result;
    const QList<FixedStarEntry> selection = FixedStars::current();
    if (selection.isEmpty())
        return result;
    const double eps = eph::eclipticNutation(julianDay).trueObliquity;
    result.reserve(selection.size());
    for (const FixedStarEntry& entry : selection) {
        try {
            result.append(computeStar(entry, julianDay, eps));
        } catch (const std::exception& e) {
            qCWarning(lcCalc).noquote() << QStringLiteral("FixedStars error: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    return result;
}

FixedStarAspects Calc::fixedStarsAspects(const QList<PlanetInfoPtr>& planets, double julianDay, double ascendant,
                                         double midheaven)
{
    FixedStarAspects result;
    const QList<FixedStarEntry> selection = FixedStars::current();
    if (selection.isEmpty())
        return result;
    const double eps = eph::eclipticNutation(julianDay).trueObliquity;
    const auto asc = std::make_shared<AstroObject>(QStringLiteral("n"), ascendant);
    const auto mc = std::make_shared<AstroObject>(QStringLiteral("o"), midheaven);
    for (const FixedStarEntry& entry : selection) {
        FixedStarObjectPtr star;
        try {
            star = computeStar(entry, julianDay, eps);
        } catch (const std::exception& e) {
            qCWarning(lcCalc).noquote()
                << QStringLiteral("FixedStars aspects error: %1").arg(QString::fromUtf8(e.what()));
            continue;
        }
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
    }
    return result;
}

} // namespace orvelle
