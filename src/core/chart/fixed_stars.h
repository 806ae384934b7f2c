#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle {

// One star of the selection: the key handed to the ephemeris (a catalogue name, or ", " and a
// designation) and its names, the display name first and the aliases after it.
struct FixedStarEntry {
    QString key;
    QStringList names;

    QString displayName() const { return names.isEmpty() ? key : names.first(); }
    QStringList aliases() const { return names.mid(1); }
    bool operator==(const FixedStarEntry& other) const = default;
};

// A star of a catalogue as the user switches it: its key and the other names it goes by.
struct StarNames {
    QString key;
    QStringList aliases;
};

// The current selection of fixed stars that every computed chart carries. It starts, in each thread,
// from the built-in catalogue of 96 stars and lives for the run; it is not part of the settings. The
// fixed-star settings page edits the selection of the UI thread; a worker thread computes with a copy
// of it, installed with the rest of the engine context (calc/threads.h).
class FixedStars {
public:
    // The 96 built-in stars in their order, with their aliases.
    static const QList<FixedStarEntry>& builtIn();

    // This thread's selection, in insertion order.
    static const QList<FixedStarEntry>& current();
    static bool contains(const QString& key);

    // Adds key -> [key]; a key already present keeps its place and loses its aliases.
    static void switchOn(const QString& key);
    static void switchOff(const QString& key);
    // Switches the stars on or off as the user does, in one pass however many there are. On: a
    // star already chosen under one of its aliases stays as it is (adding its key would compute
    // it twice); otherwise its key is switched on. Off: its key and every alias are switched off.
    static void switchStars(const QList<StarNames>& stars, bool on);
    // Empties the selection and adds each name in order as name -> [name].
    static void restore(const QStringList& names);

    // Makes these entries, aliases and all, this thread's selection (a worker taking the
    // selection of the thread that started it).
    static void setCurrent(const QList<FixedStarEntry>& entries);

    // Counts every change of this thread's selection, so that callers can tell a stale copy.
    static quint64 revision();
};

} // namespace orvelle
