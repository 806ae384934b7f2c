#pragma once
// The settlement editor: name, country, position and time zone of one gazetteer row. It edits
// a copy of the record it is given; the caller takes city() when the user confirms.
#include "storage/city_dto.h"

#include <QWidget>

class QComboBox;

namespace orvelle {

class AutocompleteField;
class GeoPositionForm;
class TextFormFieldSelectAll;

class City : public QWidget {
    Q_OBJECT
public:
    explicit City(const CityDTO& city, QWidget* parent = nullptr);

    const CityDTO& city() const { return m_city; }

    TextFormFieldSelectAll* nameField() const { return m_name; }
    AutocompleteField* countryField() const { return m_country; }
    GeoPositionForm* positionForm() const { return m_position; }
    QComboBox* timeZoneBox() const { return m_zone; }

signals:
    void changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CityDTO m_city;
    TextFormFieldSelectAll* m_name;
    AutocompleteField* m_country;
    GeoPositionForm* m_position;
    QComboBox* m_zone;
};

} // namespace orvelle
