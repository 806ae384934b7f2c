/*
 * Lays out table widgets: one container centres a child within a limited width, the other shows
 * the table belonging to an index. Makers and refreshers sit in two static maps that
 * registerTable() fills. A maker is looked up once, in the constructor, so a table registered
 * later does not appear in an existing container, whereas refresh() looks up its function on each
 * call.
 */
#include "ui/widgets/controls/table_container.h"

#include <QHash>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

ResponsiveContainer::ResponsiveContainer(QWidget* child, int padding, QWidget* parent)
    : QWidget(parent), m_child(child), m_padding(padding)
{
    // The container owns the child from here on. No layout is involved, so the child's geometry
    // comes from place() alone.
    child->setParent(this);
}

int ResponsiveContainer::widthFor(int available)
{
    if (available <= 900)
        return available;
    // 1000 gives 850, and from 1506 on the cap of 1280 holds. Just past the threshold the width
    // drops: 900 gives 900, but 901 gives 765.
    return std::min(int(available * 0.85), 1280);
}

void ResponsiveContainer::resizeEvent(QResizeEvent*)
{
    place();
}

void ResponsiveContainer::place()
{
    // With width 1000 and padding 10, the box is 850 and left is 75, so the child starts at 85 and
    // is 830 wide. The max() calls below prevent negative sizes in a tiny container.
    const int box = widthFor(width());
    const int left = (width() - box) / 2;
    m_child->setGeometry(left + m_padding, 0, std::max(0, box - 2 * m_padding),
                         std::max(0, height() - m_padding));
}

namespace {

QHash<int, std::function<QWidget*()>>& tables()
{
    static QHash<int, std::function<QWidget*()>> registry;
    return registry;
}

QHash<int, std::function<void(QWidget*)>>& refreshers()
{
    static QHash<int, std::function<void(QWidget*)>> registry;
    return registry;
}

} // namespace

void TableContainer::registerTable(int index, std::function<QWidget*()> make, std::function<void(QWidget*)> refresh)
{
    // Both maps are overwritten together, so registering an index again without a refresher also
    // drops its former one.
    tables().insert(index, std::move(make));
    refreshers().insert(index, std::move(refresh));
}

void TableContainer::unregisterTable(int index)
{
    tables().remove(index);
    refreshers().remove(index);
}

bool TableContainer::isRegistered(int index)
{
    return placementFor(index) != Placement::empty && tables().contains(index);
}

void TableContainer::refresh()
{
    if (!m_table)
        return;
    // An unknown index yields an empty function, just like a table registered without a refresher;
    // both do nothing.
    if (const auto refresh = refreshers().value(m_index))
        refresh(m_table);
}

TableContainer::Placement TableContainer::placementFor(int index)
{
    switch (index) {
    case 0:
        return Placement::unwrapped;
    case 1:
    case 2:
    case 3:
    case 6:
    case 9:
        return Placement::scrolled;
    case 4:
    case 5:
    case 7:
        return Placement::padded;
    default:
        return Placement::empty;
    }
}

TableContainer::TableContainer(int index, QWidget* parent) : QWidget(parent), m_index(index)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const Placement placement = placementFor(index);
    const auto make = tables().value(index);
    if (placement == Placement::empty || !make)
        return;
    m_table = make();
    switch (placement) {
    case Placement::unwrapped:
        layout->addWidget(m_table);
        break;
    case Placement::scrolled: {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        // This 66 belongs to the scrolled content and moves away with it; in the padded case it is
        // a fixed margin.
        innerLayout->setContentsMargins(0, 66, 0, 0);
        innerLayout->addWidget(m_table);
        // Takes up spare height, so a short table stays at the top.
        innerLayout->addStretch();
        scroll->setWidget(inner);
        layout->addWidget(scroll);
        break;
    }
    case Placement::padded:
        layout->setContentsMargins(0, 66, 0, 0);
        layout->addWidget(m_table);
        break;
    case Placement::empty:
        break;
    }
}

} // namespace orvelle
