/*
 * Gathers the planets that stand for a house: the lords of the sign on its cusp, the planets
 * placed in it, then the planets linked to these by conjunction. getHouseAnalogies fills the set
 * in that order, and sortedAnalogies returns an ordered copy, leaving the set as it was.
 */
#include "calc/house_analogies.h"

#include "calc/calc.h"
#include "calc/lunar_nodes.h"
#include "core/num_extension.h"

#include <QSet>
#include <algorithm>

namespace orvelle {

int PlanetAnalogy::compareTo(const PlanetAnalogy& other) const
{
    // First-hand entries come before secondary ones whatever their planets; the planet's text
    // decides only within a group.
    if (isSecondary != other.isSecondary)
        return isSecondary ? 1 : -1;
    return planet.value().compare(other.planet.value());
}

QList<PlanetAnalogy> sortedAnalogies(const HouseAnalogies& analogies)
{
    QList<PlanetAnalogy> sorted(analogies.items().begin(), analogies.items().end());
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
}

HouseAnalogies Calc::getHouseAnalogies(const HouseCuspInfo& cusp, const QList<AspectInfoPtr>& aspects,
                                       const QList<PlanetInfoPtr>& planets)
{
    const Zodiac sign = NumExtension::toZodiac(cusp.longitude);
    HouseAnalogies set;
    QSet<QString> firstHand;
    const auto addFirstHand = [&](Planet planet) {
        set.insert(PlanetAnalogy{planet, false, false});
        firstHand.insert(planet.value());
    };

    addFirstHand(sign.getLord());
    if (const std::optional<Planet> analogical = sign.getAnalogicalLord())
        addFirstHand(*analogical);
    for (const PlanetInfoPtr& p : planets)
        if (!isLunarNode(p->planet) && p->house == cusp.house)
            addFirstHand(p->planet);

    // Chains are followed only as far as the list's order allows: a member found while one aspect is
    // handled is looked at from the next aspect on.
    for (const AspectInfoPtr& aspect : aspects) {
        if (aspect->aspectType != Aspect::CONJUNCTION)
            continue;
        const auto* first = dynamic_cast<const PlanetInfo*>(aspect->object1.get());
        const auto* second = dynamic_cast<const PlanetInfo*>(aspect->object2.get());
        if (!first || !second || isLunarNodeGlyph(first->glyph) || isLunarNodeGlyph(second->glyph))
            continue;
        // The size is taken before the loop because the insertions below can lengthen the set
        // being walked.
        const qsizetype n = set.size();
        for (qsizetype k = 0; k < n; ++k) {
            const PlanetAnalogy member = set.at(k);
            const QString letter = member.planet.value();
            const PlanetInfo* partner = nullptr;
            if (first->glyph == letter)
                partner = second;
            else if (second->glyph == letter)
                partner = first;
            // A first-hand member's partner is not secondary, yet it does not join firstHand, so
            // its own partners are. With A as lord and B and C not first-hand, conjunctions A-B
            // then B-C give B false and C true; in the order B-C, A-B, C is not found.
            if (partner)
                set.insert(PlanetAnalogy{partner->planet, !firstHand.contains(letter), true});
        }
    }
    return set;
}

} // namespace orvelle
