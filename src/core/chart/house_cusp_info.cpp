/*
 * Finds a longitude's house by testing each pair of neighbouring cusps, then moves a point close
 * before the next cusp onward.
 */
#include "core/chart/house_cusp_info.h"

#include "core/app.h"
#include "core/settings/settings.h"

namespace orvelle {

int NumExtension::toHouse(double x, const QList<HouseCuspInfoPtr>& cusps, bool withoutOrbis)
{
    if (cusps.size() < 12)
        throw Error(QStringLiteral("A house needs twelve cusps, %1 given").arg(cusps.size()));
    for (int i = 0; i < 12; ++i) {
        double a = cusps[i]->longitude;
        double b = cusps[(i + 1) % 12]->longitude;
        // For cusps 350 and 20, x = 355 is tested against 350..380 and x = 5 against -10..20.
        if (x >= a && a > b)
            b += 360;
        if (x <= b && a > b)
            a -= 360;
        if (!(x >= a && x <= b))
            continue;
        const int next = (i + 1) % 12;
        const double orb = withoutOrbis ? 1.0 : App::settings().orbises.cuspOrb(Cusp::ofHouse(next + 1));
        return x >= b - orb ? next + 1 : i + 1;
    }
    return 0;
}

} // namespace orvelle
