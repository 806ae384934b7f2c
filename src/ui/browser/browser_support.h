#pragma once
// What the chart browser's views share: the callbacks into the browser, the letter of a name,
// the entry that stands for a failed chart query, loading a list record's full record, and the
// few line icons the browser draws itself.
#include "storage/horoscope.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

class QPainter;
class QRectF;

namespace orvelle {

using RadixChartCallback = std::function<void(const RadixHoroscopePtr& chart)>;
using ChartList = QList<RadixHoroscopePtr>;

namespace browser {

// The group letter of a name: "#" for an empty name or a leading digit, else the first
// character upper-cased.
QString letterOf(const QString& name);

// The entry that stands for a failed chart query: named by the error's text, dated now, at
// 0, 0, 0 in "GMT", without tags or id. It opens, edits and saves nothing.
RadixHoroscopePtr errorEntry(const QString& message);
bool isErrorEntry(const RadixHoroscope& chart);

// The full record of a list record, loaded by its id; null for the error entry and for a chart
// that is no longer stored (logged).
RadixHoroscopePtr loadFullRecord(const RadixHoroscopePtr& chart);

// "city, country (coordinates)".
QString placeText(const RadixHoroscope& chart);

enum class Icon { back, search, clear, tag, detailedSearch, list, tags, astrograms, edit, open, minus, plus };

// Drawn in a 24 x 24 box scaled to the rectangle.
void drawIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color);
QIcon icon(Icon icon, const QColor& color, int size = 24);

} // namespace browser
} // namespace orvelle
