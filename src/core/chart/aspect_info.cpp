/*
 * Builds the graded relation between two chart points and answers questions about it afterwards.
 * create works out the orb from the calling thread's settings and hands over to createWithOrb,
 * which derives the order, separation, strength, direction and declination relation in one pass.
 * The participant queries then read the finished record, while isConjunction consults the settings
 * again at each call, so its answer can change with the rule.
 */
#include "core/chart/aspect_info.h"

#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <cmath>

namespace orvelle {

namespace {
double orbOf(const Orbises& orbises, const AstroObject& point, Aspect aspect)
{
    // Stars are told by type, because a FixedStarObject is built with an empty glyph and so has
    // none to look up an orb by.
    if (dynamic_cast<const FixedStarObject*>(&point))
        return orbises.fixedStars;
    return orbises.planetOrb(point.glyph, aspect);
}

const PlanetInfo* asPlanet(const AstroObjectPtr& p)
{
    return dynamic_cast<const PlanetInfo*>(p.get());
}
} // namespace

double AspectInfo::forwardDistance(double from, double to)
{
    // Degrees travelled forward from one longitude to the other: 350 to 10 gives 10 + 360 - 350 =
    // 20, while 10 to 350 gives 340.
    return std::fabs(to + (from > to ? 360.0 : 0.0) - from);
}

AspectInfoPtr AspectInfo::create(Aspect aspect, const AstroObjectPtr& object1, const AstroObjectPtr& object2,
                                 double orbisRatio)
{
    if (!object1 || !object2)
        throw Error(QStringLiteral("An aspect needs two points"));
    double orb = 0;
    if (aspect != Aspect::NONE) {
        const Orbises& orbises = App::settings().orbises;
        // The mean of both points' orbs, then scaled: orbs 8 and 6 with ratio 0.5 give 3.5.
        orb = (orbOf(orbises, *object1, aspect) + orbOf(orbises, *object2, aspect)) / 2.0 * orbisRatio;
    }
    return createWithOrb(aspect, object1, object2, orb);
}

AspectInfoPtr AspectInfo::createWithOrb(Aspect aspect, const AstroObjectPtr& object1,
                                        const AstroObjectPtr& object2, double orb)
{
    if (!object1 || !object2)
        throw Error(QStringLiteral("An aspect needs two points"));
    const double a = object1->longitude;
    const double b = object2->longitude;

    auto info = std::make_shared<AspectInfo>(Key{});
    info->object1 = object1;
    info->object2 = object2;
    info->aspectType = aspect;

    // With a = 10 and b = 350 the forward way is 340, so object2 is the earlier one. At exactly
    // 180 object1 stays earlier.
    if (forwardDistance(a, b) > 180) {
        info->earlier = object2;
        info->later = object1;
    } else {
        info->earlier = object1;
        info->later = object2;
    }

    info->separation = NumExtension::degDiff(a, b);
    // NONE has no angle of its own; its separation stands in, which makes the deviation 0.
    const double exact = aspect.angle().value_or(info->separation);

    info->deviation = NumExtension::degDiff(info->separation, exact);
    // 0 / 0 for NONE stays not-a-number.
    const double strength = 1.0 - info->deviation / orb;
    // A deviation of 2 with orb 8 gives 0.75. The comparison is false for not-a-number, so that
    // value passes through unclamped.
    info->strength = strength < 0 ? 0.0 : strength;
    // Also true for NONE, whose deviation is 0, so readers must look at aspectType as well.
    info->withinOneDegree = info->deviation <= 1;

    // Only the faster end's motion decides whether the gap closes towards the exact angle.
    const bool firstFaster = std::fabs(object1->speed) >= std::fabs(object2->speed);
    double u = firstFaster ? a : b;
    double v = firstFaster ? b : a;
    const double w = firstFaster ? object1->speed : object2->speed;
    // Unrolls the circle so that u < v means v lies ahead of u: 350 and 10 become 350 and 370.
    if (std::fabs(v - u) > 180) {
        if (v < u)
            v += 360;
        else
            u += 360;
    }
    const double s = NumExtension::degDiff(u, v);
    // Too wide a gap closes when u moves towards v, too narrow a one when u moves away. For a
    // square with u = 10, v = 105 and w = 1, the gap of 95 shrinks towards 90. At exactness no
    // case holds, so the result is RECENDING.
    const bool approaching = (s > exact && u < v && w > 0) || (s > exact && u > v && w < 0)
                             || (s < exact && u > v && w > 0) || (s < exact && u < v && w < 0);
    info->direction = approaching ? AspectDirection::APPROACHING : AspectDirection::RECENDING;

    const double d1 = object1->declination;
    const double d2 = object2->declination;
    // Compares distances from the equator first, then sides: 20 and 20.5 are parallel, 20 and
    // -20.5 contra-parallel. Zero counts with the positive side.
    if (std::fabs(std::fabs(d1) - std::fabs(d2)) > 1)
        info->declinationType = DeclinationType::NONE;
    else if ((d1 >= 0) == (d2 >= 0))
        info->declinationType = DeclinationType::PARALLEL;
    else
        info->declinationType = DeclinationType::CONTRA_PARALLEL;

    const double n = NumExtension::normalize(a + 180);
    if (a < b && b < n + (a <= n ? 0.0 : 360.0)) {
        info->lower = object2;
        info->upper = object1;
    } else {
        info->lower = object1;
        info->upper = object2;
    }
    return info;
}

bool AspectInfo::isConjunction() const
{
    if (aspectType != Aspect::CONJUNCTION)
        return false;
    const auto sameHouse = [this] {
        const PlanetInfo* p1 = asPlanet(object1);
        const PlanetInfo* p2 = asPlanet(object2);
        // A point that is not a PlanetInfo has no house here, so the house test fails for it.
        return p1 && p2 && p1->house == p2->house;
    };
    const auto sameSign = [this] {
        return object1->zodiac == object2->zodiac;
    };
    switch (App::settings().rules.conjunction) {
    case ConjunctionRule::ORBIS: return true;
    case ConjunctionRule::HOUSE: return sameHouse();
    case ConjunctionRule::ZODIAC: return sameSign();
    case ConjunctionRule::HOUSE_OR_ZODIAC: return sameSign() || sameHouse();
    case ConjunctionRule::HOUSE_AND_ZODIAC: return sameSign() && sameHouse();
    }
    return false;
}

AstroObjectPtr AspectInfo::other(const AstroObject* point) const
{
    return point == earlier.get() ? later : earlier;
}

AstroObjectPtr AspectInfo::otherByGlyph(const QString& glyph) const
{
    // When both ends carry the same glyph, as a natal and a transiting Sun do, this gives later.
    return earlier->glyph == glyph ? later : earlier;
}

bool AspectInfo::isParticipateByGlyph(const QString& glyph) const
{
    return earlier->glyph == glyph || later->glyph == glyph;
}

bool AspectInfo::isBetweenByGlyph(const QString& glyph1, const QString& glyph2) const
{
    // The glyphs are tested independently, so passing the same one twice is true as soon as one
    // end has it.
    return isParticipateByGlyph(glyph1) && isParticipateByGlyph(glyph2);
}

} // namespace orvelle
