/*
 * Turns a time span into text by whole-number division, either a signed clock-style offset or a
 * count of years, months and days worded by the current language's texts.
 */
#include "core/time/duration_extension.h"

#include "core/text/texts.h"

#include <cmath>
#include <cstdlib>

namespace orvelle::DurationExtension {

QString toShortString(std::chrono::milliseconds duration, bool showSeconds)
{
    const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Division truncates towards zero, so the remainder has the sign of s and is made positive:
    // -5400 s gives h = -1 and r = 1800, shown as "-1:30:00".
    const qint64 h = s / 3600;
    const qint64 r = std::llabs(s - h * 3600);
    const qint64 minutes = r / 60;
    const qint64 seconds = r - minutes * 60;
    QString text = (s < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::llabs(h))
        + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    if (showSeconds)
        text += QLatin1Char(':') + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    return text;
}

QString format(std::chrono::milliseconds duration)
{
    constexpr double yearDays = 365.24219879;
    const qint64 d = std::chrono::duration_cast<std::chrono::days>(duration).count();
    const qint64 years = qint64(std::trunc(double(d) / yearDays));
    const double x = double(years) * yearDays;
    const qint64 months = qint64(std::trunc((double(d) - x) / 30.0));
    // For 400 days one year leaves 34.76, one month leaves 4.76, and rounding gives 5 days.
    const qint64 days = qint64(std::round(double(d) - (x + double(months) * 30.0)));
    return Texts::get()->lblDuration(int(years), int(months), int(days));
}

} // namespace orvelle::DurationExtension
