#pragma once
// What the chart browser's views share: the callbacks into the browser, the letter of a name,
// the entry that stands for a failed chart query and loading a list record's full record.
#include "storage/horoscope.h"

#include <QList>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace orvelle {

using RadixChartCallback = std::function<void(const RadixHoroscopePtr& chart)>;
using ChartList = QList<RadixHoroscopePtr>;

namespace browser {

// The group letter of a name: "#" for an empty name or a leading digit, else the first
// character upper-cased.
QString letterOf(const QString& name);
// The same letter as one character, for grouping long lists.
char16_t letterKeyOf(const QString& name);

// The entry that stands for a failed chart query: named by the error's text, dated now, at
// 0, 0, 0 in "GMT", without tags or id. It opens, edits and saves nothing.
RadixHoroscopePtr errorEntry(const QString& message);
bool isErrorEntry(const RadixHoroscope& chart);

// The full record of a list record, loaded by its id; null for the error entry and for a chart
// that is no longer stored (logged).
RadixHoroscopePtr loadFullRecord(const RadixHoroscopePtr& chart);

// "city, country (coordinates)".
QString placeText(const RadixHoroscope& chart);

// Lets the value go on a pool thread: freeing tens of thousands of records takes longer than a
// frame. The records hold nothing of the window's thread (no pixmaps, no objects).
template <typename T>
void freeOffThread(T&& value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}

} // namespace browser
} // namespace orvelle
