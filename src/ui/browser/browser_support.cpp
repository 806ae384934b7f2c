/*
 * Turns chart records into what the browser's views show: group letters, place text, readings,
 * fonts and colours. The string form of a letter is built from the character form, so grouping by
 * either gives the same groups. The functions keep no state between calls except the release pool,
 * which is made on first use.
 */
#include "ui/browser/browser_support.h"

#include "calc/chart_clock.h"
#include "core/errors.h"
#include "core/log.h"
#include "wheel/themes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace orvelle::browser {

QString letterOf(const QString& name)
{
    return QString(QChar(letterKeyOf(name)));
}

char16_t letterKeyOf(const QString& name)
{
    if (name.isEmpty())
        return u'#';
    const QChar first = name.at(0);
    // Only ASCII digits count here: "7 March" gives '#', while "éva" goes on to give 'É'.
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9'))
        return u'#';
    return first.toUpper().unicode();
}

RadixHoroscopePtr loadFullRecord(const RadixHoroscopePtr& chart)
{
    // A chart without an id has no stored record to open, so it gives null with no log entry.
    if (!chart || !chart->id)
        return nullptr;
    try {
        return RadixHoroscope::open(*chart->id);
    } catch (const Error& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Chart %1 cannot be loaded: %2").arg(*chart->id).arg(e.message());
        return nullptr;
    }
}

ChartList chartsAtRows(const ChartList& all, const QList<int>& rows)
{
    ChartList charts;
    charts.reserve(rows.size());
    // Rows are not range-checked, so each must be a valid index into the list; a repeated row
    // repeats its chart.
    for (const int row : rows)
        charts.append(all[row]);
    return charts;
}

QThreadPool& releasePool()
{
    // Made with the application and ended with it, after the values given to it are let go.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        // One thread frees the values one after another.
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

QString placeText(const RadixHoroscope& chart)
{
    const QString coordinates = QStringLiteral("(") + chart.location.position.toString() + QStringLiteral(")");
    const QString place = chart.location.toString();
    return place.isEmpty() ? coordinates : place + QLatin1Char(' ') + coordinates;
}

ChartDateTime readingOf(const RadixHoroscope& chart)
{
    return ChartClock::shownReading(chart.dateTime, chart.timeZoneType, chart.location);
}

QFont sizedFont(QFont font, double pixels, QFont::Weight weight)
{
    // Qt rejects a pixel size of zero or less: 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

QColor themeTextColor(const ThemeData& theme)
{
    return theme.textColor.value_or(theme.colorScheme.onSurface);
}

} // namespace orvelle::browser
