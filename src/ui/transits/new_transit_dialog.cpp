/*
 * Wraps a page widget in a dialog and, on Open, turns the page's moment and place into the
 * arguments for a new transit chart. The page is asked through the TransitPageState interface, so
 * the dialog needs to know nothing of its fields. Values are copied out first, then the dialog is
 * popped, then the chart is requested; a refusal on the way returns early and leaves the dialog
 * up.
 */
#include "ui/transits/new_transit_dialog.h"

#include "core/places/geo_location.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

NewTransitDialog::NewTransitDialog(QWidget* transitPage, QWidget* parent) : AbstractDialog(parent), m_page(transitPage)
{
    setObjectName(QStringLiteral("newTransitDialog"));
    setFrame(QMargins(0, 0, 0, 8), QMargins(8, 8, 8, 0), 8, 0);
    if (m_page)
        setContent(m_page);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    addButton(Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")), [this] { open(); },
              DialogButtonKind::raised);
}

void NewTransitDialog::open()
{
    // Read the page before the dialog closes and takes the page with it.
    auto* state = dynamic_cast<TransitPageState*>(m_page);
    // Both stay empty when the page does not implement TransitPageState, and newTransit is then
    // called without a moment or a place.
    std::optional<ChartDateTime> date;
    std::optional<GeoLocation> location;
    if (state) {
        // True means go on. On false the page has already told the user, so no second message is
        // shown here.
        if (!state->refuseUnchosenPlace())
            return;
        const ChartDateTime d = state->transitDate();
        // The page's calendar fields taken as a UTC reading.
        date = ChartDateTime(d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second(), d.millisecond(),
                             d.calendar(), true);
        const auto place = state->transitPlace();
        // A chart needs a position: without coordinates the dialog stays open.
        if (!place) {
            Toast::error(this, Texts::pick(QStringLiteral("Válasszon egy települést a listából"),
                                           QStringLiteral("Choose a settlement from the list")));
            return;
        }
        // GeoPosition takes the longitude before the latitude; swapped arguments would still
        // compile.
        location = GeoLocation(place->name, GeoPosition(place->longitude, place->latitude, 0), place->country,
                               place->timeZoneName);
    }
    if (Navigator* nav = Navigator::of(this))
        nav->pop();
    HoroscopeManager::newTransit(date, location);
}

} // namespace orvelle
