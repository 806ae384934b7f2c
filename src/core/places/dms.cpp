#include "core/places/dms.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace orvelle {

DMS DMS::fromDouble(double x)
{
    const double a = std::fabs(x);
    int deg = int(std::floor(a));
    const double m = (a - deg) * 60.0;
    int min = int(std::floor(m));
    double sec = QString::number((m - min) * 60.0, 'f', 1).toDouble();
    if (sec >= 60.0) {
        min += 1;
        sec = 0.0;
    }
    if (min >= 60) {
        min = 0;
        deg += 1;
    }
    if (x < 0) {
        if (deg != 0)
            deg = -deg;
        else if (min != 0)
            min = -min;
        else
            sec = -sec;
    }
    // -0.0 seconds would compare equal but print oddly; keep zero unsigned.
    return DMS(deg, min, sec == 0.0 ? 0.0 : sec);
}

double DMS::toDouble() const
{
    const double magnitude = std::abs(m_degrees) + std::abs(m_minutes) / 60.0 + std::fabs(m_seconds) / 3600.0;
    return isNegative() ? -magnitude : magnitude;
}

QString DMS::toString() const
{
    qint64 deg = std::abs(m_degrees);
    qint64 min = std::abs(m_minutes);
    double sec = std::fabs(m_seconds);
    if (sec >= 60.0) {
        min += qint64(std::floor(sec / 60.0));
        sec = std::fmod(sec, 60.0);
    }
    if (min > 59) {
        deg += min / 60;
        min %= 60;
    }
    QStringList parts;
    if (deg != 0)
        parts << QString::number(deg) + QStringLiteral("°");
    if (min != 0)
        parts << QStringLiteral("%1'").arg(min, 2, 10, QLatin1Char('0'));
    if (deg != 0 || min != 0)
        parts << QStringLiteral("%1\"").arg(qint64(std::round(sec)), 2, 10, QLatin1Char('0'));
    else
        parts << QString::number(sec, 'f', 1) + QLatin1Char('"');
    const QString text = parts.join(QLatin1Char(' '));
    return isNegative() ? QLatin1Char('-') + text : text;
}

} // namespace orvelle
