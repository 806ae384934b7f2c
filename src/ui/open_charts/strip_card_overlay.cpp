/*
 * Paints a translucent field with a people icon over the whole card, and stays hidden until the
 * card shows it.
 */
#include "ui/open_charts/strip_card_overlay.h"

#include "ui/widgets/style/icons.h"
#include "wheel/themes.h"

#include <QPainter>

namespace orvelle::strip_detail {

CardOverlay::CardOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stripCardOverlay"));
    // Mouse events pass through to the card beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void CardOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ThemeData::current().primaryColor;
    fill.setAlpha(60);
    // A 3 px line centred at 6.5 covers 5 to 8, so its outer edge meets the card's own field.
    const QRectF box = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
    p.setPen(QPen(ThemeData::current().primaryColor, 3));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    const QPixmap icon = Icons::pixmap(Icon::people, 32, Qt::white, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 32) / 2.0, (height() - 32) / 2.0), icon);
}

} // namespace orvelle::strip_detail
