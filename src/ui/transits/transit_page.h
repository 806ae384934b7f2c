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
    // clock gives the present (none: the computer's clock).
    explicit TransitPage(QWidget* parent = nullptr, InstantClock clock = {});

    // The page of "/transit", inside its own dialog with Cancel and Open.
    static void registerPage();

    // The chosen moment; until one is chosen, the present at the settlement's zone.
    ChartDateTime transitDate() const override;
    // None while the place has no coordinates, or the settlement field does not show it: no
    // chart can be cast there.
    std::optional<TransitPlace> transitPlace() const override;
    bool refuseUnchosenPlace() override;

    const Place& place() const { return m_place; }
    // Takes the place as if chosen in the settlement field, which then shows it.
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
    // The present at the settlement's zone (the default place's while it has no coordinates).
    ChartDateTime present() const;
    void takePlace(const Place& place);

    InstantClock m_clock;
    std::optional<ChartDateTime> m_chosen;
    Place m_place;
    QLineEdit* m_dateField;
    PlacesAutocomplete* m_places;
};

} // namespace orvelle
