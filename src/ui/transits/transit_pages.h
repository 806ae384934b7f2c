#pragma once
// Registers the transit frames ("transits", "royal-transit") and the "/transit" page.
namespace orvelle {
void registerTransitPages();
}
