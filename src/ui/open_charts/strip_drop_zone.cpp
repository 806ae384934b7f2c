/*
 * Gives drop zones their defaults: any non-null chart is accepted, and a hover change repaints.
 */
#include "ui/open_charts/strip_drop_zone.h"

namespace orvelle::strip_detail {

DropZone::DropZone(Kind kind, PreviewStrip* strip, QWidget* parent) : QWidget(parent), m_kind(kind), m_strip(strip) {}

bool DropZone::accepts(const HoroscopePtr& dragged) const
{
    return bool(dragged);
}

void DropZone::setHovered(bool hovered)
{
    // Repeated values stop here, so hoverChanged() runs only on a real change.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    hoverChanged();
}

void DropZone::hoverChanged()
{
    update();
}

} // namespace orvelle::strip_detail
