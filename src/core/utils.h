#pragma once
// Small helpers shared across the program.
#include "core/time/chart_date_time.h"
#include "core/enums.h"

#include <QList>
#include <QString>
#include <functional>
#include <unordered_set>
#include <variant>

namespace orvelle {

// A member of an identity group or analogy set: a sign, a house number or a planet.
using Analogy = std::variant<Zodiac, int, Planet>;

namespace Utils {
// The identity group (signs, houses and planets joined by their ruler) that holds the value,
// or an empty list (the nodes, a house outside 1..12).
const QList<Analogy>& identityConverter(const Analogy& value);
// The groups of the values, one after another, without de-duplication.
QList<Analogy> identityConverterAll(const QList<Analogy>& values);
// The year in which the solar year holding the date began: the date's year when its month and
// day are on or after the birth month and day, else the year before.
int whichSolarYear(const ChartDateTime& birth, const ChartDateTime& date);
// The Hungarian name of a house-system code; "Ismeretlen" for an unknown code.
QString intToHouseSystem(int code);
} // namespace Utils

namespace ListExtensions {
// Removes in place every item whose key equals that of an earlier item and returns the list.
template <typename T, typename KeyFn>
QList<T>& unique(QList<T>& list, KeyFn key)
{
    using Key = std::decay_t<decltype(key(list.first()))>;
    std::unordered_set<Key> seen;
    list.removeIf([&](const T& item) { return !seen.insert(key(item)).second; });
    return list;
}
template <typename T>
QList<T>& unique(QList<T>& list)
{
    return unique(list, [](const T& item) { return item; });
}
} // namespace ListExtensions

namespace ListSpaceBetweenExtension {
// The present entries (non-null) in order, each but one at position 0 of the input preceded by
// a box made with makeBox(width, height).
template <typename T, typename MakeBox>
QList<T> withSpaceBetween(const QList<T>& items, MakeBox makeBox, double width = 0, double height = 0)
{
    QList<T> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i])
            continue;
        if (i > 0)
            out.append(makeBox(width, height));
        out.append(items[i]);
    }
    return out;
}
} // namespace ListSpaceBetweenExtension

namespace BuildContextExtension {
// True on Windows, Linux and macOS.
bool isDesktop();
} // namespace BuildContextExtension

// The text of an edited field with its selection and composing range (-1 when none).
struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool operator==(const TextEditingValue& other) const = default;
};

// Keeps a whole-number field within a range: below the minimum the field shows the minimum,
// above the maximum the edit is refused; an empty field is allowed.
class NumericRangeFormatter {
public:
    NumericRangeFormatter(qint64 minimum, qint64 maximum) : m_minimum(minimum), m_maximum(maximum) {}

    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }

    // A text that cannot be read as a 64-bit integer is refused like one above the maximum.
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const;

private:
    qint64 m_minimum;
    qint64 m_maximum;
};

} // namespace orvelle
