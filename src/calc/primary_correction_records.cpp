// The primary correction's enumerations and records: their text and map forms and verdicts, and the
// chart's own clock in which the search shows its moments.
#include "calc/primary_correction.h"
#include "calc/chart_clock.h"

#include "core/json.h"
#include "core/time/date_time_extension.h"
#include "core/text/texts.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

// ---------------------------------------------------------------------------------------------
// Enumerations

QString PrimaryDirectionMatchingType::name() const
{
    switch (m_v) {
    case NONE: return QStringLiteral("NONE");
    case VALID: return QStringLiteral("VALID");
    case ONLY_DETERMINER: return QStringLiteral("ONLY_DETERMINER");
    case WITH_CONJUNCTION: return QStringLiteral("WITH_CONJUNCTION");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new value is not handled.
    return {};
}

// This qualified form is what toMap() writes for an aspect's verdict, so changing it changes the
// stored text.
QString PrimaryDirectionMatchingType::toString() const
{
    return QStringLiteral("PrimaryDirectionMatchingType.") + name();
}

const QList<PrimaryDirectionMatchingType>& PrimaryDirectionMatchingType::values()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const QList<PrimaryDirectionMatchingType> all{NONE, VALID, ONLY_DETERMINER, WITH_CONJUNCTION};
    return all;
}

QString PrimaryCorrectionSearchMode::name() const
{
    switch (m_v) {
    case all: return QStringLiteral("all");
    case acceptedOnly: return QStringLiteral("acceptedOnly");
    case fullDay: return QStringLiteral("fullDay");
    }
    return {};
}

QString PrimaryCorrectionSearchMode::toString() const
{
    return QStringLiteral("PrimaryCorrectionSearchMode.") + name();
}

const QList<PrimaryCorrectionSearchMode>& PrimaryCorrectionSearchMode::values()
{
    static const QList<PrimaryCorrectionSearchMode> modes{all, acceptedOnly, fullDay};
    return modes;
}

// ---------------------------------------------------------------------------------------------
// Records

Json PrimaryCorrectionAspect::toMap() const
{
    // Started as an explicit array so that an aspect without analogies is written as an empty list
    // and not as null.
    Json houses = Json::array();
    for (int h : analogies)
        houses.push_back(h);
    return Json{{"aspect", aspect.toStdString()},
                {"analogies", houses},
                {"aspectDirection", aspectDirection.value()},
                {"isUpper", isUpper},
                {"isWeakReference", isWeakReference},
                {"matchingType", matchingType.toString().toStdString()},
                {"planet", planet.value().toStdString()},
                {"aspectType", aspectType.value().toStdString()}};
}

// The planet's own verdict comes first, even a mere ONLY_DETERMINER with a VALID aspect beside it.
// Otherwise the aspects decide: one VALID wins wherever it stands, so WITH_CONJUNCTION followed by
// VALID gives VALID, and WITH_CONJUNCTION is returned only after all have been looked at.
PrimaryDirectionMatchingType PrimaryCorrectionDirectionDetail::matchingType() const
{
    if (ownMatchingType != PrimaryDirectionMatchingType::NONE)
        return ownMatchingType;
    bool withConjunction = false;
    for (const PrimaryCorrectionAspect& a : aspects) {
        if (a.matchingType == PrimaryDirectionMatchingType::VALID)
            return PrimaryDirectionMatchingType::VALID;
        if (a.matchingType == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
            withConjunction = true;
    }
    return withConjunction ? PrimaryDirectionMatchingType::WITH_CONJUNCTION : PrimaryDirectionMatchingType::NONE;
}

QString PrimaryCorrectionDirectionDetail::toString() const
{
    return prefix + QStringLiteral("  ") + aspect.value() + QStringLiteral("  ") + planet.qualifiedName();
}

namespace {

// Takes the first VALID or WITH_CONJUNCTION in list order, without ranking the two. If there is
// neither, the last detail's verdict stands, which can be ONLY_DETERMINER or NONE.
PrimaryDirectionMatchingType matchingTypeOf(const QList<const PrimaryCorrectionDirectionDetail*>& details)
{
    if (details.isEmpty())
        return PrimaryDirectionMatchingType::NONE;
    for (const PrimaryCorrectionDirectionDetail* d : details) {
        const PrimaryDirectionMatchingType t = d->matchingType();
        if (t == PrimaryDirectionMatchingType::VALID || t == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
            return t;
    }
    return details.last()->matchingType();
}

} // namespace

bool PrimaryCorrectionResult::isValid() const
{
    // Looser than a full match: a single ONLY_DETERMINER is enough.
    return std::any_of(details.begin(), details.end(), [](const PrimaryCorrectionDirectionDetail& d) {
        return d.matchingType() != PrimaryDirectionMatchingType::NONE;
    });
}

PrimaryDirectionMatchingType PrimaryCorrectionResult::matchingType() const
{
    // The pointers lead into details and are used only within this call, so nothing may change the
    // list meanwhile.
    QList<const PrimaryCorrectionDirectionDetail*> all;
    for (const PrimaryCorrectionDirectionDetail& d : details)
        all.append(&d);
    return matchingTypeOf(all);
}

PrimaryDirectionMatchingType PrimaryCorrectionResult::getMatchingType(const QString& prefix, Planet planet,
                                                                      Aspect aspect) const
{
    // All three fields must agree. When no detail fits, the list stays empty and the answer is
    // NONE.
    QList<const PrimaryCorrectionDirectionDetail*> some;
    for (const PrimaryCorrectionDirectionDetail& d : details)
        if (d.prefix == prefix && d.planet == planet && d.aspect == aspect)
            some.append(&d);
    return matchingTypeOf(some);
}

// ---------------------------------------------------------------------------------------------
// The chart's clock

namespace DoubleExtension {

// Turns a Julian day into the time the chart's own clock shows, by the chart's time zone type.
// Each case starts from the same UTC moment, and the result carries whole seconds in the chart's
// calendar.
ChartDateTime toDateTimeFromHoroscope(double julianDay, const RadixChartFields& chart)
{
    const CalendarType calendar = chart.calendarType == 0 ? CalendarType::Julian : CalendarType::Gregorian;
    // UTC to the second, B.C. years historical as the chart keeps them (-1 is 1 BC).
    const ChartDateTime utc = toDateTime(julianDay, calendar);
    const GeoLocation& place = chart.location;
    ChartDateTime clock = utc;
    switch (chart.timeZoneType) {
    case TimeZoneType::ZONE: {
        // A stored zone name wins; only when it is empty is the zone looked up from the
        // coordinates.
        const QString zone = place.timezone.isEmpty() ? place.position.toTimeZoneName() : place.timezone;
        clock = DateTimeExtension::toLocalTime(utc, zone);
        break;
    }
    case TimeZoneType::GMT:
        break;
    case TimeZoneType::LAT: {
        // The sundial's shift is the equation of time of the moment: to the nearest second.
        clock = ChartClock::toReading(utc, TimeZoneType::LAT, place.position, place.timezone, place.timezoneOffset,
                                      calendar);
        // Adds or takes away the milliseconds: 499 goes down by 499, 500 goes up by 500.
        clock = clock.addMSecs((clock.millisecond() >= 500 ? 1000 : 0) - clock.millisecond());
        break;
    }
    case TimeZoneType::LMT: {
        // The reading's conversion subtracts the offset to the millisecond, and the Julian day then drops
        // the milliseconds of the instant: adding the offset back and rounding up to the second gives the
        // reading again.
        const qint64 offset = qint64(std::floor(place.position.longitude * 240000.0));
        // A degree of longitude is 240000 ms, the day's 86400000 divided by 360, so 19.5 degrees
        // east gives 4680000 ms, or 1 h 18 min. The floor rounds western, negative offsets away
        // from zero.
        clock = utc.addMSecs(offset);
        // A remainder of 250 ms gains 750; a whole second must be left alone, or it would move on
        // by one.
        if (clock.millisecond() != 0)
            clock = clock.addMSecs(1000 - clock.millisecond());
        break;
    }
    case TimeZoneType::MANUAL:
        clock = utc.addSecs(place.timezoneOffset);
        break;
    }
    // Rebuilt from its fields so that the milliseconds are dropped and the chart's calendar is
    // kept whichever case ran.
    return ChartDateTime(clock.year(), clock.month(), clock.day(), clock.hour(), clock.minute(), clock.second(), 0,
                         calendar, true);
}

} // namespace DoubleExtension

QString PrimaryCorrectionSearchResult::getInterval(const RadixChartFields& chart) const
{
    // Answered before julianDay is read, since a whole-day search has no central moment to show.
    if (mode == PrimaryCorrectionSearchMode::fullDay)
        return Texts::pick(QStringLiteral("Egész nap"), QStringLiteral("Whole day"));
    const ChartDateTime centre = DoubleExtension::toDateTimeFromHoroscope(julianDay, chart);
    // Half an hour on each side of the centre: 12:10:00 gives 11:40:00 to 12:40:00. Only times are
    // shown, so near midnight the first can be the later reading.
    return DateTimeExtension::HHmmss(centre.addSecs(-1800)) + QStringLiteral(" - ")
        + DateTimeExtension::HHmmss(centre.addSecs(1800));
}

} // namespace orvelle
