#pragma once
// Registers the direction and correction frames ("mundane-correction", "primary-directions",
// "tertiary-directions", "glahn-directions", "aspect-patterns"), the notebook and the
// "/notes" page.
namespace orvelle {
void registerRectificationPages();
}
