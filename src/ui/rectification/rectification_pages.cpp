/*
 * Gathers the registration of five frame classes into one call, so that a caller can make them all
 * known without including the header of any single page.
 */
#include "ui/rectification/rectification_pages.h"

#include "ui/rectification/aspect_patterns_page.h"
#include "ui/rectification/glahn_directions_page.h"
#include "ui/rectification/mundane_correction_page.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/rectification/tertiary_directions_page.h"

namespace orvelle {

void registerRectificationPages()
{
    AspectPatternsPage::registerFrame();
    MundaneCorrectionPage::registerFrame();
    PrimaryDirectionsPage::registerFrame();
    TertiaryDirectionsPage::registerFrame();
    GlahnDirectionsPage::registerFrame();
}

} // namespace orvelle
