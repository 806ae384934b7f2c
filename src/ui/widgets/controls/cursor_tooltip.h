#pragma once
// A child with a tooltip that follows the mouse while it is over the child, flipping to the
// left and upwards near the screen's edges.
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace orvelle {

class CursorTooltip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOffset = 14;
    static constexpr int kMaxWidth = 260;
    static constexpr int kFlipHeight = 80;

    CursorTooltip(const QString& tooltip, QWidget* child, QWidget* parent = nullptr);
    ~CursorTooltip() override;

    void setTooltip(const QString& text);
    // The shown tooltip box, or null while the mouse is not over the child.
    QWidget* tooltipWindow() const { return m_tip; }

    // Where the box of that size goes for a mouse at pos, both relative to the screen's top
    // left: 14 right of and below the mouse; its right edge 14 left of the mouse when 14 + 260
    // would pass the screen's right edge; its top 80 above the mouse when 14 + 80 would pass
    // the bottom.
    static QPoint placement(const QPoint& pos, const QSize& screen, const QSize& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void showAt(const QPoint& globalPos);
    void hideTip();

    QString m_text;
    QWidget* m_child;
    QPointer<QLabel> m_tip;
    QPoint m_position;
};

} // namespace orvelle
