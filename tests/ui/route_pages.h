#pragma once
// The pages the program registers with the router as it composes its window: the chart browser,
// the chart editor, the life-event editor, the pair dialog and the settings, for tests that open
// them through their routes, menus and keys.
#include "ui/browser/open_horoscope_page.h"
#include "ui/dialogs/open_synastry_dialog.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/settings/directions_settings_page.h"
#include "ui/settings/settings_home_page.h"

namespace orvelle::test {

inline void registerRoutePages()
{
    OpenHoroscopePage::registerPage();
    EditHoroscopeDialog::registerPage();
    LifeEventsDialog::registerPage();
    OpenSynastryDialog::registerPage();
    SettingsPage::registerPage();
    DirectionsSettingsPage::registerPages();
}

} // namespace orvelle::test
