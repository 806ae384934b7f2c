#pragma once
// What the place search hands over: a suggestion to pick, and the place behind it. Both the
// gazetteer and the web service produce them.
#include <QString>
#include <optional>

namespace orvelle {

// One settlement offered while the user types. The gazetteer puts its row id into placeId.
// All four texts are empty in the one blank suggestion that stands for "nothing found".
struct Suggestion {
    QString placeId;
    QString city;    // the settlement
    QString country; // region and country from the web service, the country from the gazetteer
    QString alternate;

    bool isBlank() const { return placeId.isEmpty(); }
    bool operator==(const Suggestion&) const = default;
};

// A chosen settlement. Any part may be missing in a reply; a place is usable only with both
// coordinates (hasCoordinates).
struct Place {
    std::optional<double> lng;
    std::optional<double> lat;
    std::optional<QString> name;
    std::optional<QString> country;
    std::optional<QString> timeZoneName; // the gazetteer's zone; never set by the web service

    bool hasCoordinates() const { return lng.has_value() && lat.has_value(); }
    // A missing name or country reads "".
    QString nameText() const { return name.value_or(QString()); }
    QString countryText() const { return country.value_or(QString()); }

    // The stored zone name, else the zone at the coordinates (0 for a missing one).
    QString toTimeZoneName() const;

    bool operator==(const Place&) const = default;
};

} // namespace orvelle
