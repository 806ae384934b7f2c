/*
 * Gathers the registration of the return pages into one call, four through registerFrame and two
 * through registerPage; a further page of this kind needs its own line in registerReturnPages.
 */
#include "ui/returns/returns_pages.h"

#include "ui/returns/ephemeris_page.h"
#include "ui/returns/personars_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/synodic_lunations_page.h"
#include "ui/returns/solar_ingress_page.h"

namespace orvelle {

void registerReturnPages()
{
    SolarIngressPage::registerFrame();
    RevolutionsPage::registerFrame();
    SynodicLunationsPage::registerFrame();
    PersonarsPage::registerFrame();
    EphemerisPage::registerPage();
    QuartalsPage::registerPage();
}

} // namespace orvelle
