#pragma once
// The current chart's name and date in two centred lines: "* " and amber while modified, the
// theme's primary colour otherwise; a pair shows its two dates joined by " - ".
#include "storage/horoscope.h"
#include "ui/widgets/controls/two_line.h"

namespace orvelle {

class HoroscopeName : public TwoLine {
    Q_OBJECT
public:
    static inline const QColor modifiedColor = QColor::fromRgba(0xFFFFC107);

    explicit HoroscopeName(QWidget* parent = nullptr);
    // Reads the current chart again.
    void rebuild();

    // The two lines for a chart (none: empty texts).
    static std::pair<QString, QString> linesOf(const HoroscopePtr& chart);
    // The chart's name, "* " in front while it is modified; "Névtelen"/"Unnamed" for no name.
    static QString markedNameOf(const Horoscope& chart);
};

} // namespace orvelle
