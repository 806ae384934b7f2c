#pragma once
// One open chart as a small card: the title row (a pair icon, the name, the close button), the
// wheel scaled down to a square, and optionally the date and place lines. The open-charts strip
// and the open-charts dialog show their charts with it.
#include "storage/horoscope.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

namespace orvelle {

class ElidedLabel;

using ChartCallback = std::function<void(const HoroscopePtr&)>;

// One chart: the title row (a pair icon, the name, the close button), the wheel scaled down
// to a square, and optionally the date and place lines.
class HoroscopePreview : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double size = 80;
        bool showClose = false;
        bool showDetails = false;
        ChartCallback onClose;
        std::optional<QColor> color;
        // How far the title row may reach past the wheel's square on either side (a narrow card
        // lends the name its padding).
        int titleReach = 0;
    };
    // The yellow of a modified chart's name.
    static inline const QColor modifiedColor = QColor(255, 235, 59);

    HoroscopePreview(HoroscopePtr chart, Options options, QWidget* parent = nullptr);

    const HoroscopePtr& chart() const { return m_chart; }
    // The date line and the place (or second date) line of the details.
    static QStringList detailsOf(const Horoscope& chart);
    // The chart's wheel in a square of the side (logical pixels), cached by chart, result,
    // theme and size; the cache empties on "settings.changed".
    static QImage thumbnail(const HoroscopePtr& chart, int side, qreal devicePixelRatio);

    // Reads the name, the modified flag and the result again.
    void refresh();

    ElidedLabel* titleLabel() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* wheel() const { return m_wheel; }
    QStringList detailTexts() const;
    QColor textColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    HoroscopePtr m_chart;
    Options m_options;
    QWidget* m_pairIcon = nullptr;
    ElidedLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_wheel = nullptr;
    ElidedLabel* m_date = nullptr;
    ElidedLabel* m_place = nullptr;
};

} // namespace orvelle
