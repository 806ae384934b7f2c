#pragma once
// The two-segment control the data tables put at their top while the wheel shows two charts:
// which chart the tables describe. The choice lives in the wheel's paint mode, not here.
#include "wheel/astrogram_controller.h"

#include <QObject>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace orvelle {

// The selected segment of a segmented control, kept outside it; it may hold none.
class SegmentController : public QObject {
    Q_OBJECT
public:
    explicit SegmentController(std::optional<int> value = std::nullopt, QObject* parent = nullptr)
        : QObject(parent), m_value(value)
    {
    }
    const std::optional<int>& value() const { return m_value; }
    void setValue(std::optional<int> value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<int> m_value;
};

class ResultSwitcher : public QWidget {
    Q_OBJECT
public:
    // A segment's least and most width; between them it takes the width of the longer label.
    static constexpr int segmentWidth = 105;
    static constexpr int widestSegment = 200;
    static constexpr int barHeight = 30;

    explicit ResultSwitcher(AstrogramController* controller = &AstrogramController::instance(),
                            QWidget* parent = nullptr);

    SegmentController* segmentController() const { return m_segments; }
    const QString& label(int index) const { return index == 0 ? m_first : m_second; }
    // The host's rebuild: the segment controller takes the paint mode's index, unclamped, and
    // the labels are read again.
    void refresh();

    QSize sizeHint() const override { return {2 * m_segment + 4, barHeight}; }
    int segment() const { return m_segment; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onSegmentChanged();
    void slideTo(int index);
    // Reads the labels and sizes the segments to them.
    void takeLabels();
    QFont labelFont() const;

    AstrogramController* m_controller;
    SegmentController* m_segments;
    QVariantAnimation* m_slide;
    double m_thumb = 0; // the selection's place: 0 first segment .. 1 second
    QString m_first;
    QString m_second;
    int m_segment = segmentWidth;
};

} // namespace orvelle
