#pragma once
// Lays its items left to right in runs that wrap at the available width; each run is centred
// or spread to both ends, and its items are centred vertically within it.
#include <QLayout>
#include <QList>

namespace orvelle {

class RunLayout : public QLayout {
public:
    enum class Alignment { center, spaceBetween };

    explicit RunLayout(QWidget* parent = nullptr, int spacing = 0, int runSpacing = 0,
                       Alignment alignment = Alignment::center);
    ~RunLayout() override;

    void setAlignmentMode(Alignment alignment);
    Alignment alignmentMode() const { return m_alignment; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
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
