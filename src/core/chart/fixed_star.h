#pragma once
#include <QString>
#include <QStringList>

namespace orvelle {

// One star of the ephemeris star list, as the fixed-star settings page lists it.
struct FixedStar {
    QString name; // first traditional name, empty when it has none
    QStringList aliases;
    QString nomenclature;
    double rightAscension = 0; // hours
    double declination = 0;    // degrees; "-0" degrees in the file is southern
    double magnitude = 0;

    bool operator==(const FixedStar& other) const = default;
};

} // namespace orvelle
