#pragma once
// What the chart browser's views share: the callbacks into the browser, the letter of a name,
// the entry that stands for a failed chart query and loading a list record's full record.
#include "storage/horoscope.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <vector>

namespace orvelle {

struct ThemeData;

using RadixChartCallback = std::function<void(const RadixHoroscopePtr& chart)>;
using ChartList = QList<RadixHoroscopePtr>;

namespace browser {

// The group letter of a name: "#" for an empty name or a leading digit, else the first
// character upper-cased.
QString letterOf(const QString& name);
// The same letter as one character, for grouping long lists.
char16_t letterKeyOf(const QString& name);

// The full record of a list record, loaded by its id; null for a chart that is no longer stored
// (logged).
RadixHoroscopePtr loadFullRecord(const RadixHoroscopePtr& chart);

// The letters of the groups of `count` charts in the order they open (keyOf(i): chart i's
// letterKeyOf), each chart's group and each group's size; letterMap, when given, gets each
// letter's first chart. A chart whose letter already has a group joins it.
template <class KeyOf>
QStringList groupLetters(qsizetype count, const KeyOf& keyOf, QHash<QString, int>* letterMap,
                         std::vector<int>& members, std::vector<qsizetype>& sizes)
{
    QStringList letters;
    QHash<char16_t, int> groupOf;
    members.assign(size_t(count), 0);
    sizes.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t key = keyOf(i);
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            const QString letter(QChar{key});
            it = groupOf.insert(key, int(letters.size()));
            letters.append(letter);
            sizes.push_back(0);
            if (letterMap)
                letterMap->insert(letter, int(i));
        }
        // A letter keeps one group: a chart sorted away from its letter's run (a leading blank)
        // joins the group that letter opened.
        members[size_t(i)] = *it;
        ++sizes[size_t(*it)];
    }
    return letters;
}

// The charts at the rows of a list, in the rows' order.
ChartList chartsAtRows(const ChartList& all, const QList<int>& rows);

// "city, country (coordinates)".
QString placeText(const RadixHoroscope& chart);
// The chart's reading as its header shows it: a clock time its zone skipped is the reading past
// the gap.
ChartDateTime readingOf(const RadixHoroscope& chart);

// The font at a pixel size (at least 1) and weight.
QFont sizedFont(QFont font, double pixels, QFont::Weight weight = QFont::Normal);
// The theme's text colour, else its scheme's colour on surfaces.
QColor themeTextColor(const ThemeData& theme);

// The thread of its own that freeOffThread lets values go on. Not the global pool: the window's
// painting hands parts of its work to that pool and waits for them, and must not wait behind a
// long list being freed.
QThreadPool& releasePool();

// Lets the value go on the release thread: freeing tens of thousands of records takes longer
// than a frame. The records hold nothing of the window's thread (no pixmaps, no objects).
// Only the pool's work owns it: a shared owner kept here too was sometimes the last to go, when
// the pool thread ran first, and the UI thread freed everything after all.
template <typename T>
void freeOffThread(T&& value)
{
    auto* held = new std::decay_t<T>(std::forward<T>(value));
    releasePool().start([held] { delete held; });
}

} // namespace browser
} // namespace orvelle
