/*
 * Builds a fresh preview of the chart on a tinted, shadowed box, sized once in the constructor and
 * ignored by the mouse.
 */
#include "ui/open_charts/strip_drag_copy.h"

#include "ui/open_charts/horoscope_preview.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/open_charts/strip_card.h"
#include "wheel/themes.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace orvelle::strip_detail {

DragCopy::DragCopy(const HoroscopePtr& chart, const PreviewStripOptions& options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stripDragCopy"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    // Room for the shadow around the box.
    HoroscopePreview::Options o;
    o.size = options.previewSize;
    o.showDetails = options.showDetails;
    o.titleReach = options.showDetails ? 0 : StripCard::kTitleReach; // as on the card
    // Each side is shadow plus padding less the reach: 12 + 10 - 6 = 16 without details, 22 with
    // them.
    layout->setContentsMargins(kShadow + 10 - o.titleReach, kShadow + 10, kShadow + 10 - o.titleReach, kShadow + 10);
    o.color = QColor(Qt::white);
    layout->addWidget(new HoroscopePreview(chart, o, this));
    const int width = int(std::lround(options.previewSize + 20));
    // For a preview of 80 the box is 100 and the widget 124; side margins of 16 leave 92, the
    // preview plus 6 of reach each side.
    setFixedWidth(width + 2 * kShadow);
    adjustSize();
}

void DragCopy::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft black shadow under the box, darkest (about 38 %) beneath it.
    p.setPen(Qt::NoPen);
    // Stacked translucent rounds darken inwards. The widest grows by 6 and sits 3 lower, reaching
    // 9 below the box, within the 12 kept free.
    for (int i = kShadow / 2; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 16));
        p.drawRoundedRect(box.adjusted(-i, -i + 3, i, i + 3), 10 + i, 10 + i);
    }
    QColor fill = ThemeData::current().primaryColor;
    fill.setAlpha(220);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
}

} // namespace orvelle::strip_detail
