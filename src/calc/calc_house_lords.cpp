// House lords and the activation years of the planets.
#include "calc/calc.h"
#include "calc/lunar_nodes.h"
#include "core/num_extension.h"

#include <cmath>
#include <map>

namespace orvelle {

namespace {

// Compares each planet's value() with the glyph and returns the first match. An empty result tells
// houseLords that the aspect partner is no planet.
std::optional<Planet> planetOfGlyph(const QString& glyph)
{
    for (Planet p : Planet::values())
        if (p.value() == glyph)
            return p;
    return std::nullopt;
}

// The calendar year reached from a birth month by a number of months; the day of the month
// only ever rolls over within the same year, so it does not matter here.
int yearAfterMonths(const ChartDateTime& birth, qint64 months)
{
    // Counted in astronomical years, which have a year 0; the result is historical again (-1 is 1 BC).
    const qint64 monthIndex = qint64(astronomicalYear(birth.year())) * 12 + (birth.month() - 1) + months;
    // Negative month counts must round down, while integer division truncates toward zero, so they
    // are negated and rounded up first: -1 gives -(12 / 12) = -1, and -13 gives -(24 / 12) = -2.
    // For June 1990 plus 8 months, 23880 + 5 + 8 = 23893, which gives 1991.
    return historicalYear(int(monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12)));
}

} // namespace

HouseLords Calc::houseLords(const QList<HouseCuspInfoPtr>& cusps, const QList<PlanetInfoPtr>& planets,
                            const QList<AspectInfoPtr>& aspects, bool mundane)
{
    HouseLords result;
    for (int house = 1; house <= 12; ++house) {
        const Zodiac houseSign =
            mundane ? Zodiac::fromIndex(house - 1) : NumExtension::toZodiac(cusps.at(house - 1)->longitude);
        const Planet lord = houseSign.getLord();
        const auto found = std::find_if(planets.begin(), planets.end(),
                                        [lord](const PlanetInfoPtr& p) { return p->planet == lord; });
        // Each sign's lord has to be in the planet list; a chart without it raises an error
        // instead of leaving the house out.
        if (found == planets.end())
            throwNoElement();
        const PlanetInfoPtr& ruler = *found;
        const Zodiac rulerSign = NumExtension::toZodiac(ruler->longitude);
        // In mundane mode the result is a sign number from 1 to 12, otherwise the house already
        // stored in the planet.
        const int position = mundane ? rulerSign.index() + 1 : ruler->house;

        // The Sun and Moon skip the parity rule, so their houses always get a position.
        if (lord == Planet::SUN || lord == Planet::MOON) {
            result.insert(house, position);
            continue;
        }

        QList<Planet> partners;
        for (const AspectInfoPtr& aspect : aspects) {
            if (!aspect->isConjunction() || !aspect->isParticipateByGlyph(ruler->glyph))
                continue;
            const auto first = planetOfGlyph(aspect->object1->glyph);
            const auto second = planetOfGlyph(aspect->object2->glyph);
            if (!first || !second)
                continue; // a conjunction with the ascendant or the midheaven
            // The aspect may hold the lord on either side, so the partner is whichever object is
            // not the lord.
            const Planet partner = *first == lord ? *second : *first;
            if (!isLunarNode(partner))
                partners.append(partner);
        }

        // Parity compares sign indexes: a house sign of 0 matches a lord in sign 4 but not one in
        // sign 3. With no partner the lord in sign 3 is dropped; with exactly one partner it is
        // kept and the lord in sign 4 is dropped.
        const bool sameParity = houseSign.index() % 2 == rulerSign.index() % 2;
        bool counts;
        if (partners.isEmpty()) {
            counts = sameParity;
        } else if (partners.size() == 1) {
            counts = !sameParity;
        } else {
            // With two or more partners, one of these three planets among them restores the plain
            // parity test; without one the test stays reversed.
            const bool outer = partners.contains(Planet::URANUS) || partners.contains(Planet::NEPTUNE)
                || partners.contains(Planet::PLUTO);
            counts = outer ? sameParity : !sameParity;
        }
        // A dropped lord still gets an entry, so the result holds all twelve houses.
        result.insert(house, counts ? std::optional<int>(position) : std::nullopt);
    }
    return result;
}

Activations Calc::activations(const ChartDateTime& birth, const QList<PlanetInfoPtr>& planets)
{
    std::map<int, ActivationItem> byYear;
    const auto activate = [&](double age) {
        // Halves round away from zero; ages are never negative.
        const qint64 months = qint64(std::llround(age * 12));
        const int year = yearAfterMonths(birth, months);
        auto it = byYear.find(year);
        // The first age to reach a year sets the item's age, cut to whole years; later ones only
        // add planets.
        if (it == byYear.end())
            it = byYear.emplace(year, ActivationItem{int(age), {}}).first;
        return it;
    };

    for (const PlanetInfoPtr& planet : planets) {
        if (isLunarNode(planet->planet))
            continue;
        // The degree within the sign yields eight ages. Longitude 40 gives degree 10, hence 10,
        // 40, 70 and 100 from the first formula and 20, 50, 80 and 110 from the second.
        const double degree = NumExtension::mod(planet->longitude, 30.0);
        for (int j = 0; j <= 3; ++j) {
            const double first = degree + 30.0 * j;
            const double second = 30.0 - degree + 30.0 * j;
            // Both entries are obtained before either is changed; std::map iterators stay valid
            // when the second call inserts a year.
            auto firstItem = activate(first);
            auto secondItem = activate(second);
            firstItem->second.planets.append(planet);
            secondItem->second.planets.append(planet);
        }
    }

    Activations result;
    // The map iterates by ascending year, which gives the result its order. The items are moved
    // out, so byYear must not be read afterwards.
    for (auto& [year, item] : byYear)
        result.insert(year, std::move(item));
    return result;
}

} // namespace orvelle
