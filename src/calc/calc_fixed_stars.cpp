#include "calc/calc.h"

#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/chart/fixed_stars.h"
#include "core/log.h"
#include "core/settings/settings.h"

#include <cmath>
#include <vector>

namespace orvelle {
namespace {

// What a star object takes from its entry and its catalogue name, the same from chart to chart.
struct StarLabels {
    QString displayName;
    QStringList aliases;
    QString catalogueName; // the name the designation was read from
    QString nomenclature;
};

// The keys and labels of this thread's selection, made again when the selection changes.
struct SelectionLabels {
    quint64 revision = 0;
    bool made = false;
    QStringList keys;
    std::vector<StarLabels> labels;
    std::vector<eph::StarResult> stars; // the last moment's, whose entries the next moment reuses
};
thread_local SelectionLabels t_labels;

SelectionLabels& labelsOf(const QList<FixedStarEntry>& selection)
{
    SelectionLabels& l = t_labels;
    if (!l.made || l.revision != FixedStars::revision() || l.labels.size() != size_t(selection.size())) {
        l.made = true;
        l.revision = FixedStars::revision();
        l.keys.clear();
        l.keys.reserve(selection.size());
        l.labels.clear();
        l.labels.reserve(size_t(selection.size()));
        for (const FixedStarEntry& entry : selection) {
            l.keys.append(entry.key);
            l.labels.push_back(StarLabels{entry.displayName(), entry.aliases(), QString(), QString()});
        }
    }
    return l;
}

// One star of the selection; its equatorial position is the ecliptic one turned by the true obliquity, which
// is what the ephemeris itself does between its two frames, at a fraction of the cost of a second call.
FixedStarObjectPtr toStar(const FixedStarEntry& entry, StarLabels& labels, const eph::StarResult& star)
{
    const eph::Position& p = star.star->position;
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || !std::isfinite(p.lonSpeed))
        throw Error(QStringLiteral("star \"%1\" has no finite position").arg(entry.key));

    // The catalogue writes back "name,designation"; the designation is what follows the first comma.
    const QString& name = star.star->name;
    // The catalogue hands back the same text chart after chart: once its data is the one kept, there is
    // nothing to compare.
    const bool sameData =
        labels.catalogueName.constData() == name.constData() && labels.catalogueName.size() == name.size();
    if (labels.catalogueName.isNull() || (!sameData && labels.catalogueName != name)) {
        const qsizetype comma = name.indexOf(QLatin1Char(','));
        labels.nomenclature = comma >= 0 ? name.mid(comma + 1).trimmed() : QString();
    }
    if (!sameData)
        labels.catalogueName = name;
    return std::make_shared<FixedStarObject>(labels.displayName, labels.aliases, labels.nomenclature, p.lon,
                                             p.lonSpeed, star.rightAscension, star.declination);
}

// The selection's stars at one moment, reduced together; a star that fails is logged under `what` and left
// out.
template <class Each>
void forEachStar(const QList<FixedStarEntry>& selection, double julianDay, const char* what, Each each)
{
    SelectionLabels& labels = labelsOf(selection);
    std::vector<eph::StarResult>& stars = labels.stars;
    eph::fixedStars(labels.keys, julianDay, stars);
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const eph::StarResult& r = stars[size_t(i)];
        FixedStarObjectPtr star;
        try {
            if (!r.star)
                throw Error(r.error);
            star = toStar(selection[i], labels.labels[size_t(i)], r);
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
