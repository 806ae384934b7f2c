/*
 * One row-wrapping routine serves height queries, so the height reported for a width follows from
 * the same rows.
 */
#pragma once
// Lays its items out in rows that wrap at the available width.
#include <QLayout>
#include <QList>

namespace orvelle {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index past the end, which is how Qt's loops over a layout know to
    // stop.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // The rectangle's height is 0 because the height is the answer sought; false asks for
    // measuring alone.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    int m_gap;
};

} // namespace orvelle
