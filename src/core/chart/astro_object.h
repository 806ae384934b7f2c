#pragma once
// The points of a computed chart. Records are shared between a chart and its copies
// (std::shared_ptr); only plotPosition changes after creation (the wheel's label spreading).
#include "core/enums.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace orvelle {

class AstroObject;
class PlanetInfo;
class FixedStarObject;
using AstroObjectPtr = std::shared_ptr<AstroObject>;
using PlanetInfoPtr = std::shared_ptr<PlanetInfo>;
using FixedStarObjectPtr = std::shared_ptr<FixedStarObject>;

class AstroObject {
public:
    // The sign is that of floor(longitude / 30) mod 12; plotPosition starts at the longitude.
    AstroObject(QString glyph, double longitude, double speed = 0, double rightAscension = 0,
                double declination = 0);
    virtual ~AstroObject() = default;
    AstroObject(const AstroObject&) = default;
    AstroObject& operator=(const AstroObject&) = delete;

    const QString glyph; // "n" ascendant, "o" midheaven, "A".."L" bodies, empty for stars
    const double longitude;
    const double rightAscension;
    const double declination; // north positive
    const double speed;       // degrees per day in longitude; negative when retrograde
    double plotPosition;
    const Zodiac zodiac;

    // The planet of the glyph; throws Error("No element") for axes and stars.
    Planet toPlanet() const;
    // A new plain point with the same values and plot position.
    AstroObjectPtr copyWith() const;
    virtual QString toString() const { return glyph; }
};

class PlanetInfo : public AstroObject {
public:
    // Grades itself: retrograde, stationary, and the dignity from the thread's settings.
    PlanetInfo(Planet planet, int house, double longitude, double speed = 0, double rightAscension = 0,
               double declination = 0);

    const Planet planet;
    const int house; // 1..12, or 0 when computed without cusps
    const bool retrograde;
    const bool stationary;
    const std::optional<DignityType> dignity;

    // The glyph, then its motion marks.
    QString toString() const override;
    // "s" when stationary, then "r" when retrograde.
    QString motionMarks() const;

    // |speed| at or below which a body counts as stationary; none for the nodes.
    static std::optional<double> stationaryThreshold(Planet planet);
};

class FixedStarObject : public AstroObject {
public:
    FixedStarObject(QString name, QStringList aliases, QString nomenclature, double longitude,
                    double speed = 0, double rightAscension = 0, double declination = 0);

    const QString name;         // display name: the first name of the catalogue entry
    const QStringList aliases;  // the other names of the entry
    const QString nomenclature; // designation as the ephemeris reports it, or empty

    QString toString() const override { return name; }
};

} // namespace orvelle
