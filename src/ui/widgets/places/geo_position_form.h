#pragma once
// Latitude and longitude as a direction and unsigned degrees, minutes and whole seconds. The
// direction alone carries the sign, so a place less than a degree from the equator or the
// prime meridian keeps its side.
#include "core/places/geo_position.h"

#include <QWidget>
#include <array>

class QComboBox;

namespace orvelle {

class TextFormFieldSelectAll;

class GeoPositionForm : public QWidget {
    Q_OBJECT
public:
    enum Field { LatitudeDegrees, LatitudeMinutes, LatitudeSeconds, LongitudeDegrees, LongitudeMinutes, LongitudeSeconds };

    explicit GeoPositionForm(const GeoPosition& position = {}, QWidget* parent = nullptr);

    // Reads the position into the directions and fields (seconds cut to whole ones); reports
    // nothing.
    void setPosition(const GeoPosition& position);
    // Direction times (degrees + minutes / 60 + seconds / 3600); altitude 0.
    GeoPosition position() const;
    void setFormEnabled(bool enabled);

    TextFormFieldSelectAll* field(Field field) const { return m_fields[field]; }
    QComboBox* latitudeDirection() const { return m_latDirection; }
    QComboBox* longitudeDirection() const { return m_lonDirection; }

signals:
    void changed(const GeoPosition& position);

private:
    struct Axis {
        int direction = 1;
        int degrees = 0;
        int minutes = 0;
        int seconds = 0;
    };
    void edited(Field field, const QString& text);
    static void read(double value, Axis& axis);

    Axis m_lat;
    Axis m_lon;
    std::array<TextFormFieldSelectAll*, 6> m_fields{};
    QComboBox* m_latDirection;
    QComboBox* m_lonDirection;
};

} // namespace orvelle
