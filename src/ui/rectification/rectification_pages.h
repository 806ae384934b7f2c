#pragma once
// Registers the direction and correction frames ("mundane-correction", "primary-directions",
// "tertiary-directions", "glahn-directions", "aspect-patterns") and the notebook.
namespace orvelle {
void registerRectificationPages();
}
