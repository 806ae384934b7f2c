#pragma once
// The page of "/transit": a moment (date and, if wanted, a time of day) and a settlement, from
// which the dialog around it opens a new transit chart.
#include "core/place.h"
#include "ui/transits/new_transit_dialog.h"

#include <QWidget>

class QLineEdit;

namespace orvelle {

class PlacesAutocomplete;

class TransitPage : public QWidget, public TransitPageState {
    Q_OBJECT
public:
    explicit TransitPage(QWidget* parent = nullptr);

    // The page of "/transit", inside its own dialog with Cancel and Open.
    static void registerPage();

    ChartDateTime transitDate() const override { return m_date; }
    // None while the place has no coordinates: no chart can be cast there.
    std::optional<TransitPlace> transitPlace() const override;

    const Place& place() const { return m_place; }
    void setPlace(const Place& place);
    QString dateText() const;
    QLineEdit* dateField() const { return m_dateField; }
    PlacesAutocomplete* placesField() const { return m_places; }

    // The date picker (1 January 2000 to 1 January 2100), then the time picker; the chosen
    // moment is taken, nothing when no date was chosen.
    void showDateTimePicker();
    // Takes a chosen moment as the pickers hand it over.
    void takeMoment(const std::optional<ChartDateTime>& moment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChartDateTime m_date;
    Place m_place;
    QLineEdit* m_dateField;
    PlacesAutocomplete* m_places;
};

} // namespace orvelle
