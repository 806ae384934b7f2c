#pragma once
// Small views of stored charts: TwoLine (two short lines above each other) and HoroscopeTile
// (one stored chart in a list: name, then date and city).
#include "storage/horoscope.h"

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace orvelle {

class ElidedLabel;

class TwoLine : public QWidget {
    Q_OBJECT
public:
    // Without a first style: size 14, weight 500. The second line is size 11, weight 400.
    TwoLine(const QString& first, const QString& second, std::optional<QFont> firstFont = std::nullopt,
            Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

    void setTexts(const QString& first, const QString& second);
    QString first() const;
    QString second() const;
    QLabel* firstLabel() const;
    QLabel* secondLabel() const;

private:
    ElidedLabel* m_first;
    ElidedLabel* m_second;
};

class HoroscopeTile : public QWidget {
    Q_OBJECT
public:
    HoroscopeTile(RadixHoroscopePtr chart, const QMargins& contentPadding, const QIcon& trailing,
                  std::function<void()> onTap, QWidget* parent = nullptr);

    const RadixHoroscopePtr& chart() const { return m_chart; }
    // "<date and time>, <city>", or the date and time alone for an empty city; the date and time
    // as the chart's header shows them.
    static QString subtitleOf(const RadixHoroscope& chart);
    QString title() const;
    QString subtitle() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RadixHoroscopePtr m_chart;
    std::function<void()> m_onTap;
    QLabel* m_title;
    ElidedLabel* m_subtitle;
    bool m_hover = false;
};

} // namespace orvelle
