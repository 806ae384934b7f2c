/*
 * Computes ephemeris rows for one day or a whole month, with one longitude for each entry of a
 * fixed column list. A month takes its length from daysInMonth and then calls calculateDay once
 * per day. Both convert the historical year themselves, so callers pass it unconverted.
 */
#include "calc/monthly_ephemeris.h"

#include "calc/ephemeris.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/num_extension.h"


namespace orvelle {

const QList<EphemerisColumn>& Ephemeris::columns()
{
    static const QList<EphemerisColumn> list = [] {
        QList<EphemerisColumn> c;
        // The index serves as planet value and as ephemeris body number, so the two numberings
        // must agree from Sun to Pluto.
        for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
            c.append({Planet(Planet::Value(i)), i});
        c.append({Planet::MOON_ASC_NODE, eph::TrueNode});
        c.append({Planet::MOON_ASC_NODE, eph::MeanNode});
        return c;
    }();
    return list;
}

namespace {

// Years are historical, as everywhere a year is read: -1 is 1 BC, there is no year 0.
int checkedAstronomicalYear(int year)
{
    if (year == 0)
        throw Error(QStringLiteral("There is no year 0"));
    return astronomicalYear(year);
}

} // namespace

int Ephemeris::daysInMonth(int year, int month)
{
    year = checkedAstronomicalYear(year);
    static constexpr int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw Error(QStringLiteral("Month out of range: %1").arg(month));
    const int by4 = NumExtension::mod(year, 4);
    const int by100 = NumExtension::mod(year, 100);
    const int by400 = NumExtension::mod(year, 400);
    // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and
    // gets 29.
    const bool leap = by4 == 0 && (by100 != 0 || by400 == 0);
    return month == 2 && leap ? 29 : table[month - 1];
}

EphemerisDay Ephemeris::calculateDay(int year, int month, int day)
{
    // Gregorian for every year, to match the leap rule in daysInMonth. The day is not
    // range-checked here.
    const double jd = julianDay(checkedAstronomicalYear(year), month, day, 0.0, CalendarType::Gregorian);
    EphemerisDay row;
    row.day = day;
    row.longitudes.reserve(columns().size());
    for (const EphemerisColumn& column : columns())
        row.longitudes.append(NumExtension::normalize(eph::calc(jd, column.body).lon));
    row.siderealTime = eph::siderealTime(jd);
    return row;
}

std::optional<QList<EphemerisDay>> Ephemeris::calculateMonth(int year, int month, const Progress& progress,
                                                              const std::atomic<bool>* cancel)
{
    const int total = daysInMonth(year, month);
    QList<EphemerisDay> days;
    days.reserve(total);
    for (int day = 1; day <= total; ++day) {
        days.append(calculateDay(year, month, day));
        // A month of 31 days reports after 7, 14, 21, 28 and 31; in one of 28 days the last day
        // meets both conditions but reports once.
        if (progress && (day % kDaysPerProgress == 0 || day == total))
            progress(day, total);
        // Read after the progress call, so a flag set inside it stops the work at once, even on
        // the last day.
        if (cancel && cancel->load())
            return std::nullopt;
    }
    return days;
}

} // namespace orvelle
