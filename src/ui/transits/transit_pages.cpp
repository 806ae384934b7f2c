/*
 * Forwards one call to the static registration method of each transit page class, in a fixed
 * order.
 */
#include "ui/transits/transit_pages.h"

#include "ui/transits/royal_transit_page.h"
#include "ui/transits/transit_page.h"
#include "ui/transits/transits_page.h"

namespace orvelle {

void registerTransitPages()
{
    TransitsPage::registerFrame();
    RoyalTransitPage::registerFrame();
    TransitPage::registerPage();
}

} // namespace orvelle
