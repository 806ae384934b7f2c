/*
 * Turns the natal cusps into a dated run of segments and looks the planets' aspect points up on
 * it. Each entry that glahnClock makes holds the longitude, label and months at which a segment
 * starts, and the entry after it marks the end. glahnPosition finds the segment holding a
 * longitude and interpolates inside it; calcGlahnDirections feeds it the aspect points, rounds the
 * answers to calendar months and sorts them. MonthCount does the month arithmetic for both the
 * labels and the dates.
 */
#include "calc/glahn_directions.h"

#include "calc/lunar_nodes.h"

#include "core/errors.h"
#include "core/num_extension.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr int kMonthsPerQuarter = 25;

// A calendar month as a running count: astronomical year * 12 + month index (0 for January). Counting
// this way keeps years below 1000 and before the era in order, which a text of the date would not; the
// year read back is historical again (-1 is 1 BC).
struct MonthCount {
    qint64 value = 0;

    static MonthCount of(const ChartDateTime& d)
    {
        return {qint64(astronomicalYear(d.year())) * 12 + (d.month() - 1)};
    }
    MonthCount plus(qint64 months) const { return {value + months}; }
    // Floors negative counts, where plain C++ division would truncate toward zero: -1 gives -1
    // here and 12 from month(), December of 2 BC, instead of year 0 and month 0.
    qint64 astronomical() const { return value >= 0 ? value / 12 : -((-value + 11) / 12); }
    qint64 year() const { return astronomical() <= 0 ? astronomical() - 1 : astronomical(); }
    int month() const { return int(value - astronomical() * 12) + 1; }

    QString label() const { return QString::number(year()) % u'-' % QString::number(month()); }
    QString paddedLabel() const
    {
        return QString::number(year()) % u'-' % QStringLiteral("%1").arg(month(), 2, 10, QLatin1Char('0'));
    }
};

double cuspAt(const QList<HouseCuspInfoPtr>& cusps, int house)
{
    // The index wraps, so house 13 reads the cusp of house 1, which is where house 12 ends.
    return cusps[(house - 1) % 12]->longitude;
}

// The houses' span backwards from cusp h + 1 to cusp h.
double houseSize(const QList<HouseCuspInfoPtr>& cusps, int house, double* start = nullptr)
{
    double s = cuspAt(cusps, house + 1);
    const double e = cuspAt(cusps, house);
    // Keeps the start from falling below the end across 0 degrees: a start of 20 and an end of 350
    // become 380 and 350, a size of 30. Equal cusps give 0, not 360.
    if (s < e)
        s += 360;
    if (start)
        *start = s;
    return std::abs(s - e);
}

const Aspect kDirectedAspects[] = {Aspect::CONJUNCTION, Aspect::SEMISEXTILE, Aspect::SEMISQUARE,
                                   Aspect::SEXTILE,     Aspect::SQUARE,      Aspect::TRINE,
                                   Aspect::SESQUISQUARE, Aspect::QUINCUNX,   Aspect::OPPOSITION};

} // namespace

QString GlahnDirection::toString() const
{
    return QStringLiteral("GlahnDirection(glyph: ") % glyph % QStringLiteral(", aspect: ") % aspect.toString()
           % QStringLiteral(", date: ") % date % QStringLiteral(", age: ") % QString::number(age, 'f', 2)
           % QStringLiteral(", house: ") % QString::number(house) % QStringLiteral(", zodiac: ")
           % zodiac.toString() % u')';
}

QList<GlahnCusp> glahnClock(const ChartDateTime& birth, const QList<HouseCuspInfoPtr>& cusps)
{
    if (cusps.size() < 12)
        throw Error(QStringLiteral("Glahn directions need twelve house cusps, not %1").arg(cusps.size()));
    QList<GlahnCusp> clock;
    clock.reserve(49);
    MonthCount month = MonthCount::of(birth);
    double age = 0;
    for (int h = 12; h >= 1; --h) {
        double s = 0;
        const double size = houseSize(cusps, h, &s);
        for (int q = 0; q < 4; ++q) {
            clock.append({h, s, month.label(), age});
            month = month.plus(kMonthsPerQuarter);
            // Longitude falls while the age rises. Each house takes s afresh from its own cusp, so
            // rounding in the quarter steps does not carry over.
            s -= size / 4;
            age += kMonthsPerQuarter;
        }
    }
    // The end of the last quarter of house 1, back at the ascendant after 1200 months; without it
    // that quarter would have no end to interpolate to.
    clock.append({0, clock.last().longitude - houseSize(cusps, 1) / 4, month.label(), age});
    return clock;
}

std::optional<GlahnPosResult> glahnPosition(const QList<GlahnCusp>& clock, double longitude)
{
    for (qsizetype k = 0; k + 1 < clock.size(); ++k) {
        double c = clock[k].longitude;
        const double b = clock[k + 1].longitude;
        // Neighbouring entries can lie a full turn apart, since each house is unfolded on its own:
        // 17.5 followed by 370 is read as 377.5 down to 370.
        if (c < b)
            c += 360;
        if (!NumExtension::isDegBetween(longitude, b, c))
            continue;
        // A house of no size (coinciding cusps) is passed at its first moment.
        const double span = NumExtension::degDiff(c, b);
        const double part = span > 0 ? NumExtension::degDiff(longitude, clock[k].longitude) / span : 0.0;
        const int house = clock[k].house;
        // Integer division groups the houses by three: house 10 gives 2 / 3 + 1 = 1, house 9 gives
        // 3 / 3 + 1 = 2.
        return GlahnPosResult{clock[k].months + part * kMonthsPerQuarter, house, (12 - house) / 3 + 1};
    }
    return std::nullopt;
}

QList<GlahnDirection> calcGlahnDirections(const ChartDateTime& birth, const QList<HouseCuspInfoPtr>& cusps,
                                          const QList<PlanetInfoPtr>& planets)
{
    const QList<GlahnCusp> clock = glahnClock(birth, cusps);
    const MonthCount born = MonthCount::of(birth);

    struct Dated {
        qint64 month;
        GlahnDirection direction;
    };
    QList<Dated> found;
    found.reserve(planets.size() * 16);
    auto read = [&](const PlanetInfoPtr& planet, Aspect aspect, double point) {
        const std::optional<GlahnPosResult> pos = glahnPosition(clock, point);
        if (!pos)
            return;
        // The date takes the nearest whole month while the age keeps its fraction: 130.6 months
        // from 1984-07 give 1995-06 and an age of about 10.88.
        const MonthCount reached = born.plus(qint64(std::floor(pos->months + 0.5)));
        found.append({reached.value,
                      GlahnDirection{planet->glyph, aspect, point, pos->months / 12, reached.paddedLabel(),
                                     pos->quarter, pos->house, NumExtension::toZodiac(point)}});
    };
    for (const PlanetInfoPtr& planet : planets) {
        if (isLunarNode(planet->planet))
            continue;
        for (Aspect aspect : kDirectedAspects) {
            const double angle = *aspect.angle();
            read(planet, aspect, NumExtension::normalize(planet->longitude + angle));
            // Adding and subtracting 0 or 180 degrees lands on the same point, so these two
            // aspects are read once; the other seven give two points each.
            if (aspect != Aspect::CONJUNCTION && aspect != Aspect::OPPOSITION)
                read(planet, aspect, NumExtension::normalize(planet->longitude - angle));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Dated& a, const Dated& b) { return a.month < b.month; });
    QList<GlahnDirection> result;
    result.reserve(found.size());
    for (Dated& d : found)
        result.append(std::move(d.direction));
    return result;
}

} // namespace orvelle
