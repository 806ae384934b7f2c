#include "ui/widgets/controls/horoscope_name.h"

#include "calc/chart_clock.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "wheel/themes.h"

#include <QLabel>

namespace orvelle {

namespace {

QFont nameFont()
{
    QFont f;
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    return f;
}

// The reading the chart is cast for: a clock time its zone skipped shows as the zone's clock past
// the gap, as the details' shift and the computed instant read it.
QString headerReading(const RadixHoroscope& chart)
{
    ChartDateTime reading = chart.dateTime;
    try {
        reading = ChartClock::castReading(chart.dateTime, chart.timeZoneType, chart.location.position,
                                          chart.location.timezone);
    } catch (const std::exception&) {
        // No zone to ask: the reading as it stands.
    }
    return DateTimeExtension::YYMMDDHHmmss(reading);
}

} // namespace

HoroscopeName::HoroscopeName(QWidget* parent) : TwoLine(QString(), QString(), nameFont(), Qt::AlignHCenter, parent)
{
    setObjectName(QStringLiteral("horoscopeName"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    rebuild();
}

QString HoroscopeName::markedNameOf(const Horoscope& chart)
{
    QString name = chart.name();
    if (name.isEmpty())
        name = Texts::pick(QStringLiteral("Névtelen"), QStringLiteral("Unnamed"));
    return chart.isModified ? QStringLiteral("* ") + name : name;
}

std::pair<QString, QString> HoroscopeName::linesOf(const HoroscopePtr& chart)
{
    if (!chart)
        return {};
    QString first = markedNameOf(*chart).toUpper();
    QString second;
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart)) {
        // In the order of the name, which leads with the outer chart in outerInner mode.
        const bool swapped = pair->paintMode == SynastryPaintMode::outerInner;
        const RadixHoroscopePtr& lead = swapped ? pair->outer : pair->inner;
        const RadixHoroscopePtr& other = swapped ? pair->inner : pair->outer;
        second = headerReading(*lead) + QStringLiteral(" - ") + headerReading(*other);
    } else if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart)) {
        second = headerReading(*radix);
    }
    return {first, second};
}

void HoroscopeName::rebuild()
{
    const HoroscopePtr chart = HoroscopeManager::current();
    const auto [first, second] = linesOf(chart);
    setTexts(first, second);
    const QColor color = chart && chart->isModified ? modifiedColor : ThemeData::current().primaryColor;
    QFont f = nameFont();
    for (QLabel* l : {firstLabel(), secondLabel()}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        f.setPixelSize(l == firstLabel() ? 14 : 11);
        l->setFont(f);
        // The palette must win over the sheet's general text colour.
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    }
}

} // namespace orvelle
