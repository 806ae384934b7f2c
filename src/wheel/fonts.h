#pragma once
#include <QString>

namespace orvelle {

// The two fonts the program ships: the chart glyph font, in which every vocabulary letter
// draws its symbol, and the text font of the wheel, the prints and the interface.
class Fonts {
public:
    // Registers both fonts with the font database from the program's resources. Only the
    // first call does the work; later calls answer the first result. False when a font
    // could not be registered (each failure is logged); text then falls back to other fonts.
    static bool load();
    // Starts reading the system's font configuration and font lists on a thread of its own
    // (once; tens of millions of instructions, the bulk of the first load()). load() waits for
    // it. Called as early as the program starts, so that the window builds meanwhile.
    static void prepare();

    static QString glyphFamily() { return QStringLiteral("Orvel"); }
    static QString textFamily() { return QStringLiteral("Poppins"); }
};

} // namespace orvelle
