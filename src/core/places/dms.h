#pragma once
// An angle as degrees, minutes and seconds (geographic coordinates keep three numbers).
//
// An angle between -1 and 0 has 0 whole degrees, so the degrees cannot carry its sign: it goes
// on the first non-zero field instead (the minutes, else the seconds), and the angle counts as
// negative when any field is negative. This keeps a place a few minutes west of Greenwich west
// through every store that keeps the three numbers.
#include <QString>

namespace orvelle {

class DMS {
public:
    DMS() = default;
    // From stored fields, signed as described above.
    DMS(int degrees, int minutes, double seconds) : m_degrees(degrees), m_minutes(minutes), m_seconds(seconds) {}

    // Splits |x| into whole degrees, whole minutes and seconds rounded to one decimal
    // (60.0 seconds carry into the minutes, 60 minutes into the degrees). An Error for a value
    // that is not a number or whose degrees do not fit an int.
    static DMS fromDouble(double x);

    // Stored fields: the sign sits on the degrees, or on the first non-zero field when the
    // degrees are 0.
    int degrees() const { return m_degrees; }
    int minutes() const { return m_minutes; }
    double seconds() const { return m_seconds; }

    bool isNegative() const { return m_degrees < 0 || m_minutes < 0 || m_seconds < 0; }

    double toDouble() const;
    // 19° 02' 25"; seconds alone keep one decimal (12.3"); "-" in front of a negative angle.
    QString toString() const;

    bool operator==(const DMS&) const = default;

private:
    int m_degrees = 0;
    int m_minutes = 0;
    double m_seconds = 0.0;
};

} // namespace orvelle
