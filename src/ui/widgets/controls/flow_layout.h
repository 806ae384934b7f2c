#pragma once
// Lays its items left to right in runs that wrap at the available width; the items of a run are
// centred vertically within it. A run starts at the left edge, is centred, or is spread to both
// ends.
#include <QLayout>
#include <QList>

namespace orvelle {

class FlowLayout : public QLayout {
public:
    enum class Alignment { start, center, spaceBetween };

    // A negative run spacing takes the spacing between items.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = -1,
                        Alignment alignment = Alignment::start);
    ~FlowLayout() override;

    void setAlignmentMode(Alignment alignment);
    Alignment alignmentMode() const { return m_alignment; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    // Left-aligned: the largest item; centred or spread: one run of everything.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_runSpacing;
    Alignment m_alignment;
};

} // namespace orvelle
