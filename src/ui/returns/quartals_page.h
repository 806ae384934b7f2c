#pragma once
// The page of "/quartals": the four moments of a year at which the Sun enters a cardinal sign,
// shown in the civil time of a chosen place; a tile opens its moment as a new chart there.
#include "core/place.h"
#include "core/time/chart_date_time.h"

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace orvelle {

class PlacesAutocomplete;

class QuartalsPage : public QWidget {
    Q_OBJECT
public:
    // clock gives the present, whose year at the default place is shown first (none: the
    // computer's clock).
    explicit QuartalsPage(QWidget* parent = nullptr, InstantClock clock = {});

    static void registerPage();

    // False when the year's quarters cannot be computed (an error toast; the tiles stay).
    bool setYear(int year);
    // Takes the place as if chosen in the settlement field, which then shows it.
    void setPlace(const Place& place);
    // Opens the tile's chart (0 spring .. 3 winter) and closes the page.
    void openQuartal(int index);

    int year() const { return m_year; }
    const QList<double>& quartals() const { return m_quartals; }
    const Place& place() const { return m_place; }
    QString chartName(int index) const;
    // The tile's moment at the place the field shows; empty while a text typed there names none.
    QString tileTime(int index) const;
    QPushButton* tile(int index) const { return m_tiles.value(index); }
    QSpinBox* yearBox() const { return m_yearBox; }
    PlacesAutocomplete* placesField() const { return m_places; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void takePlace(const Place& place);

    QList<double> m_quartals;
    int m_year;
    Place m_place;
    QSpinBox* m_yearBox;
    PlacesAutocomplete* m_places;
    QWidget* m_inputs;
    QList<QPushButton*> m_tiles;
};

} // namespace orvelle
