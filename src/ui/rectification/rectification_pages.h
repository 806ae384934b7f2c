#pragma once
// Registers the direction and correction frames ("mundane-correction", "primary-directions",
// "tertiary-directions", "glahn-directions", "aspect-patterns").
namespace orvelle {
void registerRectificationPages();
}
