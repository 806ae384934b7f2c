#pragma once
// What the chart store knows of the chart database as a whole: whether the file as it stands is
// the one this program last found sound (its whole-file check, the record kept between runs, and
// the program's own writes since), and the checkpoints that write its log into it.
#include <QString>

namespace orvelle {

class ChartFileCheck {
public:
    // What a save on the window's thread knows of the file now, without waiting.
    enum class Standing {
        sound,     // as last found sound, changed since by this program's writes only
        checking,  // its whole-file check is under way beside the window
        unchecked, // changed by other hands, or never checked
        damaged,   // as the last check found it damaged; `damage` gets the check's words
    };
    static Standing standing(QString* damage = nullptr);
    // Waits for a check under way (never on the window's thread), then whether the file as it
    // stands is found sound.
    static bool soundAfterCheck();
    // The file as it stands found sound (a save checked it, or it was before the save's commit).
    static void markSound();
    // The file was replaced: nothing is known of the new one.
    static void forget();
    // Starts the whole-file check on a worker of its own unless one is under way. Window's thread.
    static void checkBeside();
    // The check in two parts: marked under way (false when it was already), then read.
    static bool beginCheck();
    static void runCheck();
    // True while the whole-file check is under way.
    static bool checking();
    // Whether a file of this size is checked on the window's thread within a frame.
    static bool smallEnoughToCheckAtOnce(const QString& file);
    // While it lives, no fold of the log begins, and one under way has ended first: for whatever
    // moves or removes the file, so that no fold's write is taken for one of the file put in its
    // place. Made before the file is held (DB::holdOpen), which a fold under way may wait for.
    class NoFold {
    public:
        NoFold();
        ~NoFold();
        NoFold(const NoFold&) = delete;
        NoFold& operator=(const NoFold&) = delete;
    };
};

// Runs what waited for the chart database to be free (afterMerge), once neither a merge holds
// it nor its check is under way. Any thread.
void runWaitingForTheFile();

} // namespace orvelle
