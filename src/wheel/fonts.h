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
    // Starts fontconfig reading the system's configuration and font lists (tens of millions of
    // instructions, the bulk of the first load()) on a thread of its own, once. Needs no
    // application object: called first thing in main.
    static void readSystemConfig();
    // Once the application object exists: starts load() and the listing of the system's fonts
    // on a thread of its own, after that reading (started here if it was not). A load()
    // elsewhere meanwhile waits for it. Called as the program starts, so that the window is
    // built meanwhile.
    static void prepare();
    // Waits for prepare()'s thread, which uses the application object: before that goes.
    static void waitForPrepare();

    static QString glyphFamily() { return QStringLiteral("Orvel"); }
    static QString textFamily() { return QStringLiteral("Poppins"); }
};

} // namespace orvelle
