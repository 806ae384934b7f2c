#pragma once
// An aspect (or the absence of one, Aspect::NONE) between two chart points, graded when it is
// created: orb, strength, direction and parallels. Immutable.
#include "core/chart/astro_object.h"

namespace orvelle {

class AspectInfo;
using AspectInfoPtr = std::shared_ptr<const AspectInfo>;

class AspectInfo {
public:
    // Orbs come from the thread's settings: a fixed star takes the fixed-star orb, any other
    // point the orb of its glyph for the aspect. Throws Error when a non-star glyph has no
    // orb row. For NONE the strength is not a number (no reader uses it).
    static AspectInfoPtr create(Aspect aspect, const AstroObjectPtr& object1, const AstroObjectPtr& object2,
                                double orbisRatio = 1.0);
    // As create, with the orb already known (the aspect search has computed it): no settings lookup.
    static AspectInfoPtr createWithOrb(Aspect aspect, const AstroObjectPtr& object1,
                                       const AstroObjectPtr& object2, double orb);

    AstroObjectPtr object1;
    AstroObjectPtr object2;
    double separation = 0; // 0..180
    double deviation = 0;  // |separation - exact angle|
    double strength = 0;   // 1 at exactness, 0 at or beyond the orb
    Aspect aspectType = Aspect::NONE;
    AstroObjectPtr earlier; // the other lies at most 180 degrees ahead of it
    AstroObjectPtr later;
    AstroObjectPtr lower;
    AstroObjectPtr upper;
    AspectDirection direction = AspectDirection::RECENDING;
    DeclinationType declinationType = DeclinationType::NONE;
    bool withinOneDegree = false;

    // Whether a conjunction counts as one under the settings' conjunction rule.
    bool isConjunction() const;
    // later when the point is the earlier record itself, else earlier.
    AstroObjectPtr other(const AstroObject* point) const;
    AstroObjectPtr other(const AstroObjectPtr& point) const { return other(point.get()); }
    AstroObjectPtr otherByGlyph(const QString& glyph) const;
    bool isParticipateByGlyph(const QString& glyph) const;
    bool isBetweenByGlyph(const QString& glyph1, const QString& glyph2) const;

    // p1 when p2 lies at most 180 degrees ahead of it (also exactly 180), else p2.
    template <typename P>
    static const P& getUpper(const P& p1, const P& p2)
    {
        return forwardDistance(p1->longitude, p2->longitude) <= 180 ? p1 : p2;
    }
    static double forwardDistance(double from, double to);

private:
    struct Key {};

public:
    // Only reachable through create; public so that make_shared can build the record in one allocation.
    explicit AspectInfo(Key) {}
};

} // namespace orvelle
