/*
 * Wraps items into rows, with arrange() doing both the measuring and the placing. heightForWidth()
 * runs it without moving anything and setGeometry() runs it for real, so the height asked for
 * matches the rows laid out. Empty items, such as hidden widgets, take no space or gap. The layout
 * owns its items until takeAt() hands them out.
 */
#include "ui/widgets/controls/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace orvelle {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing, Alignment alignment)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing < 0 ? spacing : runSpacing),
      m_alignment(alignment)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deletes the layout items only; the widgets belong to their parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setAlignmentMode(Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    // The null for an index out of range is what ends loops that keep taking item 0.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The largest single item is the floor, since at the narrowest each item can have a row to
    // itself.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    if (m_alignment == Alignment::start)
        return minimumSize();
    // One run of everything: the width it would like; the height follows the given width.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap is added before each shown item but the first: widths 40 and 60 with spacing 8
        // give 108.
        width += hint.width() + (shown++ ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = std::max(area.width(), 1);

    // Split into runs first, then place each run.
    QList<QList<QLayoutItem*>> runs;
    QList<QLayoutItem*> run;
    int runWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        const int next = run.isEmpty() ? w : runWidth + m_spacing + w;
        // With 120 available and spacing 8, widths 50 and 60 share a row at 118, and a following
        // 40 would reach 166, so it wraps. An item wider than the area still gets a row, because
        // an empty run accepts anything.
        if (!run.isEmpty() && next > available) {
            runs.append(run);
            run.clear();
            runWidth = w;
        } else {
            runWidth = next;
        }
        run.append(item);
    }
    if (!run.isEmpty())
        runs.append(run);

    int y = area.top();
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<QLayoutItem*>& items = runs.at(r);
        int total = 0;
        int height = 0;
        for (QLayoutItem* item : items) {
            total += item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        const int gaps = int(items.size()) - 1;
        double gap = m_spacing;
        double x = area.left();
        // Items of 50 and 60 in 120 get a gap of 10, so the second ends at the right edge. A lone
        // item has no gaps and stays at the left. Centred with spacing 8, the same two start 1
        // pixel in.
        if (m_alignment == Alignment::spaceBetween && gaps > 0)
            gap = std::max<double>(m_spacing, double(available - total) / gaps);
        else if (m_alignment == Alignment::center)
            x = area.left() + std::max(0, available - total - gaps * m_spacing) / 2.0;
        if (apply) {
            for (QLayoutItem* item : items) {
                const QSize hint = item->sizeHint();
                // The position is cut to whole pixels only here, so fractions of a gap do not add
                // up along the row.
                item->setGeometry(QRect(int(x), y + (height - hint.height()) / 2, hint.width(), hint.height()));
                x += hint.width() + gap;
            }
        }
        // Run spacing goes between rows, not after the last; with no rows the result is just the
        // margins.
        y += height + (r + 1 < runs.size() ? m_runSpacing : 0);
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace orvelle
