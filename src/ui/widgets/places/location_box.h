#pragma once
// Two place boxes: a given place with its title, and the place of the chart the wheel shows.
#include "core/places/geo_location.h"
#include "ui/widgets/controls/elided_label.h"

#include <QFrame>
#include <QWidget>

namespace orvelle {

// A rounded box: "Tartózkodási hely"/"Place" in capitals, "city, country", and the coordinates
// in the hint colour.
class LocationBox : public QFrame {
    Q_OBJECT
public:
    explicit LocationBox(const GeoLocation& place, QWidget* parent = nullptr);
    void setPlace(const GeoLocation& place);

    QString titleText() const;
    QString placeText() const;
    QString positionText() const;

    // Loads the box's fonts, so that the first box shown does not. For a turn of its own while idle.
    static void prepare();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    GeoLocation m_location;
    ElidedLabel* m_title;
    ElidedLabel* m_place;
    ElidedLabel* m_position;
};

// The place of the chart the wheel shows as the main one, "city, country" over its
// coordinates; follows every change of the wheel.
class HoroscopeLocation : public QWidget {
    Q_OBJECT
public:
    explicit HoroscopeLocation(QWidget* parent = nullptr);
    ~HoroscopeLocation() override;

    QString placeText() const;
    QString positionText() const;
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    ElidedLabel* m_place;
    ElidedLabel* m_position;
};

} // namespace orvelle
