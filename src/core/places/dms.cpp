#include "core/places/dms.h"
#include "core/printable.h"

#include "core/errors.h"
#include "core/num_extension.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvelle {

DMS DMS::fromDouble(double x)
{
    // The whole degrees must fit the field, with room for a carry.
    if (!(std::fabs(x) < double(std::numeric_limits<int>::max())))
        throw Error(QStringLiteral("Not an angle in degrees: %1").arg(x));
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
    // In 64 bits: the smallest int has no positive counterpart.
    const double magnitude =
        double(std::abs(qint64(m_degrees))) + double(std::abs(qint64(m_minutes))) / 60.0 + std::fabs(m_seconds) / 3600.0;
    return isNegative() ? -magnitude : magnitude;
}

QString DMS::toString() const
{
    if (!DoubleExtension::printable(m_seconds))
        return DoubleExtension::placeholder();
    // Carried in reals: seconds of any size, even not a number, turn into no integer overflow.
    double deg = double(std::abs(qint64(m_degrees)));
    double min = double(std::abs(qint64(m_minutes)));
    double sec = std::fabs(m_seconds);
    if (sec >= 60.0 && std::isfinite(sec)) {
        min += std::floor(sec / 60.0);
        sec = std::fmod(sec, 60.0);
    }
    if (min > 59) {
        deg += std::floor(min / 60.0);
        min = std::fmod(min, 60.0);
    }
    QStringList parts;
    if (deg != 0)
        parts << QString::number(deg, 'f', 0) + QStringLiteral("°");
    if (min != 0)
        parts << QStringLiteral("%1'").arg(min, 2, 'f', 0, QLatin1Char('0'));
    if (deg != 0 || min != 0)
        parts << QStringLiteral("%1\"").arg(std::round(sec), 2, 'f', 0, QLatin1Char('0'));
    else
        parts << QString::number(sec, 'f', 1) + QLatin1Char('"');
    const QString text = parts.join(QLatin1Char(' '));
    return isNegative() ? QLatin1Char('-') + text : text;
}

} // namespace orvelle
