#pragma once
// The "/transit" dialog: the transit page (date and place) with Cancel and Open; Open opens
// a transit chart of that moment and place.
#include "core/time/chart_date_time.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include <optional>

namespace orvelle {

// A place the transit page offers.
struct TransitPlace {
    QString name;
    double longitude = 0;
    double latitude = 0;
    QString country;
    QString timeZoneName;
};

// What the transit page tells the dialog; the page widget implements it.
class TransitPageState {
public:
    virtual ~TransitPageState() = default;
    virtual ChartDateTime transitDate() const = 0;
    // None: the page has no place with coordinates, and no chart can be opened.
    virtual std::optional<TransitPlace> transitPlace() const = 0;
    // Asked before Open takes the place: false when the page shows no place to take; the page
    // has said why.
    virtual bool refuseUnchosenPlace() { return true; }
};

class NewTransitDialog : public AbstractDialog {
    Q_OBJECT
public:
    // Takes the page.
    explicit NewTransitDialog(QWidget* transitPage, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }

private:
    void open();

    QWidget* m_page;
};

} // namespace orvelle
