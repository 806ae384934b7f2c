/*
 * Keeps an ordered list of star entries per thread, seeded from the built-in catalogue on first
 * use, with a change counter beside it. Readers and editors alike reach it through selection(), so
 * an edit stays within its thread and needs no lock. Single edits search the list linearly, while
 * the bulk switch indexes it by key and compacts it once at the end. Each editing function raises
 * the counter even when the list comes out the same, so a new revision means that a copy may be
 * stale, not that it differs.
 */
#include "core/chart/fixed_stars.h"

#include <QHash>
#include <algorithm>

#include <optional>

namespace orvelle {
namespace {

struct Selection {
    QList<FixedStarEntry> entries;
    quint64 revision = 0;
};

thread_local std::optional<Selection> t_selection;

Selection& selection()
{
    // The thread's first access copies the catalogue, so later edits leave the shared built-in
    // list as it was.
    if (!t_selection)
        t_selection = Selection{FixedStars::builtIn(), 0};
    return *t_selection;
}

// Exact, case-sensitive match on the key alone, not on the names; -1 when absent.
qsizetype indexOf(const QList<FixedStarEntry>& entries, const QString& key)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].key == key)
            return i;
    return -1;
}

} // namespace

const QList<FixedStarEntry>& FixedStars::builtIn()
{
    // Built once, on the first call; C++ makes other threads wait for the initialisation of a
    // function's static.
    static const QList<FixedStarEntry> catalogue = [] {
        const char* const keys[] = {
            "Achernar", "Acrux", "Agena", "Al Hecka", "Alcyone", "Aldebaran", "Alderamin", "Algenib",
            "Algieba", "Algol", "Alhena", "Alioth", "Almach", "Alnasl", "Alphard", "Altair", "Antares",
            "Arcturus", "Ascella", "Bellatrix", "Benetnash", "Betelgeuse", "Bungula", "Canopus", "Capella",
            ", xi-2Sgr", "Castor", "Deneb Adige", "Deneb Algedi", "Denebola", "Diphda", "Dschubba", "Dubhe",
            "El Nath", "Fomalhaut", "Gemma", "Graffias", "Hamal", "Kaus Media", "Lesath", "Markab",
            "Markeb", "Menkalinan", "Menkar", "Merak", "Mintaka", "Mirach", "Mizar", "Nunki", "Phact",
            "Polaris", "Pollux", "Praesepe", "Porrima", "Prima Hyadum", "Procyon", "Ras Algethi",
            "Ras Alhague", "Ras Elased Australis", "Rastaban", "Regulus", "Rigel", "Sadalmelik",
            "Sadalsuud", "Scheat", "Schedir", "Sheratan", "Sirius", "Sirrah", "Spica", "Spiculum", "Tejat",
            "Unukalhai", "Vega", "Vindemiatrix", "Wasat", "Zavijava", "Zosma", "Zuben Elgenubi",
            "Zuben Eschamali", "Acubens", "Algorab", "Baten Kaitos", "Bos", "Foramen", "Labrum",
            "Manubrium", "Mira", "Nashira", "Oculus", "Princeps", "Seginus", "Shaula", "Sinistra", "Skat",
            "Yed Prior",
        };
        struct Names {
            const char* key;
            QStringList names;
        };
        const Names named[] = {
            {"Acrux", {"Acrux", "Macula Magelanica"}},
            {"Almach", {"Almach", "Alamak"}},
            {"Alnasl", {"Alnasl", "Nushaba"}},
            {", xi-2Sgr", {"Caput Sagittarii"}},
            {"Dschubba", {"Dschubba", "Isidis"}},
            {"El Nath", {"El Nath", "Nath"}},
            {"Nunki", {"Nunki", "Pelagus"}},
            {"Porrima", {"Porrima", "Caphir"}},
            {"Prima Hyadum", {"Prima Hyadum", "Hyads"}},
            {"Ras Elased Australis", {"Ras Elased Australis", "Al Gemibi", "Algenubi"}},
            {"Tejat", {"Tejat", "Dirah"}},
            {"Zuben Elgenubi", {"Zuben Elgenubi", "Kiffa Australis"}},
            {"Zuben Eschamali", {"Zuben Eschamali", "Kiffa Borealis"}},
        };
        QList<FixedStarEntry> list;
        for (const char* key : keys) {
            FixedStarEntry e{QString::fromLatin1(key), {QString::fromLatin1(key)}};
            // Replaces the whole name list, so each row must repeat the display name first. ",
            // xi-2Sgr" is then shown as "Caput Sagittarii" while its key stays what the ephemeris
            // gets.
            for (const Names& n : named)
                if (e.key == QLatin1String(n.key))
                    e.names = n.names;
            list.append(e);
        }
        return list;
    }();
    return catalogue;
}

// The reference follows this thread's later edits; a caller that edits while iterating must take a
// copy first.
const QList<FixedStarEntry>& FixedStars::current()
{
    return selection().entries;
}

bool FixedStars::contains(const QString& key)
{
    return indexOf(selection().entries, key) >= 0;
}

void FixedStars::switchOn(const QString& key)
{
    Selection& s = selection();
    const qsizetype i = indexOf(s.entries, key);
    if (i >= 0)
        s.entries[i].names = {key};
    else
        s.entries.append(FixedStarEntry{key, {key}});
    ++s.revision;
}

void FixedStars::switchOff(const QString& key)
{
    Selection& s = selection();
    const qsizetype i = indexOf(s.entries, key);
    if (i >= 0)
        s.entries.removeAt(i);
    ++s.revision;
}

void FixedStars::switchStars(const QList<StarNames>& stars, bool on)
{
    Selection& s = selection();
    QList<FixedStarEntry>& entries = s.entries;
    // Each key's first entry, as indexOf finds it; a key switched off is no longer found.
    QHash<QString, qsizetype> entryOf;
    entryOf.reserve(entries.size() + (on ? stars.size() : 0));
    // setCurrent stores lists unchecked, so a key may occur twice; without the test, insert would
    // replace the first index with the later one.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!entryOf.contains(entries[i].key))
            entryOf.insert(entries[i].key, i);
    // Runs parallel to entries. Removal waits until the end because taking an entry out here would
    // shift the indexes held in entryOf.
    QList<bool> removed(entries.size(), false);

    for (const StarNames& star : stars) {
        if (on) {
            // A star may list its own key among its aliases; that must not count as an alias
            // match. With "Nunki" selected, a star keyed "Pelagus" with the alias "Nunki" is
            // skipped.
            const bool underAlias = std::any_of(star.aliases.cbegin(), star.aliases.cend(), [&](const QString& alias) {
                return alias != star.key && entryOf.contains(alias);
            });
            if (underAlias)
                continue;
            if (const auto at = entryOf.constFind(star.key); at != entryOf.cend()) {
                entries[*at].names = {star.key};
            } else {
                // Must come before the append, while size() is still the new entry's index.
                // Recording it lets a repeat of the star later in the list find this entry instead
                // of adding another.
                entryOf.insert(star.key, entries.size());
                entries.append(FixedStarEntry{star.key, {star.key}});
                removed.append(false);
            }
        } else {
            const auto off = [&](const QString& name) {
                if (const auto at = entryOf.constFind(name); at != entryOf.cend()) {
                    removed[*at] = true;
                    entryOf.erase(at);
                }
            };
            off(star.key);
            for (const QString& alias : star.aliases)
                off(alias);
        }
    }
    // Moves the kept entries forward in order: of A, B, C with B removed, C goes from index 2 to 1
    // and resize(2) drops the tail.
    if (removed.contains(true)) {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (!removed[i])
                entries[kept++] = std::move(entries[i]);
        entries.resize(kept);
    }
    ++s.revision;
}

// A repeated name keeps its first place, so "Sirius", "Vega", "Sirius" gives two entries. Built-in
// aliases do not come back, as each entry gets only the name given.
void FixedStars::restore(const QStringList& names)
{
    Selection& s = selection();
    s.entries.clear();
    for (const QString& name : names) {
        const qsizetype i = indexOf(s.entries, name);
        if (i >= 0)
            s.entries[i].names = {name};
        else
            s.entries.append(FixedStarEntry{name, {name}});
    }
    ++s.revision;
}

void FixedStars::setCurrent(const QList<FixedStarEntry>& entries)
{
    Selection& s = selection();
    s.entries = entries;
    ++s.revision;
}

// Comparable only within one thread, since each thread counts from 0 on its own.
quint64 FixedStars::revision()
{
    return selection().revision;
}

} // namespace orvelle
