/*
 * Fills the space after the last card and shows where a dropped chart would land. The constructor
 * sizes the zone for the strip's axis, and painting draws a thin bar in the theme's primary
 * colour, only while the zone is hovered.
 */
#include "ui/open_charts/strip_trailing_zone.h"

#include "ui/open_charts/open_charts_strip.h"
#include "wheel/themes.h"

#include <QPainter>
#include <cmath>

namespace orvelle::strip_detail {

TrailingZone::TrailingZone(const PreviewStripOptions& options, PreviewStrip* strip, QWidget* parent)
    : DropZone(Kind::trailing, strip, parent), m_axis(options.axis)
{
    setObjectName(QStringLiteral("stripTrailing"));
    // Used only when the strip doesn't scroll: a preview of 120 gives 160, the same sum StripUnit
    // hands its gap.
    const int cross = int(std::lround(options.previewSize + 40));
    if (options.scrollable) {
        if (m_axis == Qt::Vertical) {
            setMinimumHeight(PreviewStrip::kTrailingLength);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            setMinimumWidth(PreviewStrip::kTrailingLength);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
    } else if (m_axis == Qt::Vertical) {
        setFixedSize(cross, PreviewStrip::kTrailingLength);
    } else {
        setFixedSize(PreviewStrip::kTrailingLength, cross);
    }
}

void TrailingZone::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeData::current().primaryColor);
    // In a horizontal strip the bar is centred, so a zone 24 wide draws it from x = 10 to 14.
    const QRectF bar = m_axis == Qt::Vertical ? QRectF(0, 0, width(), 4) : QRectF((width() - 4) / 2.0, 0, 4, height());
    p.drawRoundedRect(bar, 2, 2);
}

} // namespace orvelle::strip_detail
