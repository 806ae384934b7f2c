#pragma once
// The place editor: a heading, the settlement search and, on request, the country and the
// coordinates. After every change it reports the edited place.
#include "core/places/dms.h"
#include "core/places/geo_location.h"
#include "core/place.h"

#include <QScrollArea>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace orvelle {

class AutocompleteField;
class GeoPositionForm;
class Headline;
class PlacesAutocomplete;

class LocationSelect : public QWidget {
    Q_OBJECT
public:
    LocationSelect(const GeoLocation& location, bool autofocus = false, bool enabled = true,
                   const QString& title = {}, QWidget* parent = nullptr);

    // Reads a place the host passes anew; reports nothing.
    void setLocation(const GeoLocation& location);
    // The edited place: each coordinate its sign times (degrees + minutes / 60 + whole
    // seconds / 3600); the zone of the last chosen place, else the zone at the coordinates.
    GeoLocation location() const;
    // Takes a place as if chosen in the settlement search, which then shows it.
    void updatePlace(const Place& place);
    // The settlement search's text while it does not show the place taken (typed or erased
    // since): it names no place, location() still reports the one taken, and the field is
    // marked. Null while the field shows the place taken.
    QString typedText() const;
    // Shows a text typed earlier over the place taken; a null text shows the place taken.
    void setTypedText(const QString& text);
    // For a host's OK: true while the settlement search shows the place taken; else the field
    // says why under itself, takes the keys, and this returns false.
    bool refuseTyped();
    QLabel* typedNote() const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    PlacesAutocomplete* placesField() const { return m_places; }
    AutocompleteField* countryField() const { return m_country; }
    GeoPositionForm* positionForm() const { return m_form; }
    QPushButton* moreButton() const { return m_more; }

signals:
    void changed(const GeoLocation& location);
    // The settlement search's text became, or stopped being, or changed as, a typed text.
    void typedTextChanged();

private:
    // A coordinate as unsigned degrees, minutes and seconds with the sign apart, so a value
    // between -1 and 0 keeps it.
    struct Coordinate {
        int sign = 1;
        DMS dms;
        double value() const;
        static Coordinate of(double value);
    };
    void report();
    void takePlace(const Place& place);

    QString m_city;
    QString m_countryName;
    std::optional<QString> m_timeZone;
    Coordinate m_longitude;
    Coordinate m_latitude;
    bool m_expanded = false;

    Headline* m_heading;
    QPushButton* m_more;
    PlacesAutocomplete* m_places;
    AutocompleteField* m_country;
    GeoPositionForm* m_form;
};

// The scroll area of a dialog around the place editor. It asks for the editor's height as it is
// now, where a plain one keeps the first it saw, so the dialog grows when a note comes under
// the field.
class PlaceEditorScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override;
};

} // namespace orvelle
