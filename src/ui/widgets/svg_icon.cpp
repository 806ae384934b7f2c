/*
 * Renders a bundled SVG into a square transparent pixmap, tints it on request, and pairs two pixel
 * densities in one icon.
 */
#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QSvgRenderer>

// A resource compiled into a static library is linked only when something names it.
static void initPlaceIcons() { Q_INIT_RESOURCE(place_icons); }

namespace orvelle {

QPixmap svgPixmap(const QString& name, int size, std::optional<QColor> tint, qreal devicePixelRatio)
{
    static const bool loaded = (initPlaceIcons(), true);
    Q_UNUSED(loaded);
    QSvgRenderer renderer(QStringLiteral(":/img/") + name);
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        if (tint) {
            // SourceIn keeps each pixel's opacity and replaces its colour, so soft edges survive
            // the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), *tint);
        }
    }
    // Set after painting, so the painter works in plain pixels: size 24 at 2.0 fills 48 by 48.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon svgIcon(const QString& name, int size, std::optional<QColor> tint)
{
    QIcon icon;
    icon.addPixmap(svgPixmap(name, size, tint, 1.0));
    icon.addPixmap(svgPixmap(name, size, tint, 2.0));
    return icon;
}

} // namespace orvelle
