/*
 * Turns a PageIcon into a QIcon or a QPixmap by putting a colour into an inline SVG drawing and
 * rendering that with QSvgRenderer. Both public calls settle the colour through resolve and end in
 * render: icon goes there by way of an engine that draws when Qt asks, while pixmap draws once
 * into its own buffer. The theme is read at the call, so an icon made earlier keeps its colour
 * when the theme changes.
 */
#include "ui/shell/page_icons.h"

#include "wheel/themes.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace orvelle {

namespace {

// 24 x 24 outlines; "C" is replaced by the colour.
QByteArray svgOf(PageIcon icon)
{
    switch (icon) {
    case PageIcon::people:
        return R"(<svg viewBox="0 0 24 24"><circle cx="9" cy="8" r="3.2" fill="C"/><path d="M2.5 19c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6z" fill="C"/><circle cx="16.5" cy="8.5" r="2.7" fill="C"/><path d="M16.2 13.1c3.1 0.1 5.3 2.3 5.3 5.9h-4.4c0-2.3-0.4-4.2-1.6-5.6z" fill="C"/></svg>)";
    case PageIcon::place:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 21.5s-6.5-6.3-6.5-11.5a6.5 6.5 0 0 1 13 0c0 5.2-6.5 11.5-6.5 11.5z" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/><circle cx="12" cy="10" r="2.4" stroke="C" stroke-width="1.8" fill="none"/></svg>)";
    case PageIcon::clock:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="1.8" fill="none"/><path d="M12 7v5.2l3.4 2.2" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    case PageIcon::closeAll:
        return R"(<svg viewBox="0 0 24 24"><rect x="7" y="3.5" width="13.5" height="13.5" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M3.5 7v11.5a2 2 0 0 0 2 2H17" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round"/><path d="M11 7.5l5.5 5.5M16.5 7.5L11 13" stroke="C" stroke-width="1.8" stroke-linecap="round"/></svg>)";
    case PageIcon::add:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 5v14M5 12h14" stroke="C" stroke-width="2" stroke-linecap="round"/></svg>)";
    case PageIcon::open:
        return R"(<svg viewBox="0 0 24 24"><path d="M3 18V6h6l2 2h8v3" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/><path d="M3 18l3-7h15.5l-3 7z" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/></svg>)";
    case PageIcon::close:
        return R"(<svg viewBox="0 0 24 24"><path d="M6.5 6.5l11 11M17.5 6.5l-11 11" stroke="C" stroke-width="2" stroke-linecap="round"/></svg>)";
    case PageIcon::more:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="5" r="2" fill="C"/><circle cx="12" cy="12" r="2" fill="C"/><circle cx="12" cy="19" r="2" fill="C"/></svg>)";
    }
    return {};
}

// An invalid colour, the default argument of both public calls, becomes the theme's text colour,
// or black when the theme sets none. A valid but fully transparent colour counts as given and
// stays.
QColor resolve(const QColor& color)
{
    if (color.isValid())
        return color;
    return ThemeData::current().textColor.value_or(QColor(Qt::black));
}

void render(QPainter& p, PageIcon icon, const QRectF& rect, const QColor& color)
{
    QByteArray svg = svgOf(icon);
    // The quotes are part of the search, so just the fill and stroke placeholders change and a C
    // inside path data would be left alone.
    svg.replace("\"C\"", ("\"" + color.name(QColor::HexRgb) + "\"").toUtf8());
    // HexRgb leaves the alpha out, so it travels as an opacity on the root element: an opaque
    // colour gives opacity="1".
    svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
    QSvgRenderer renderer(svg);
    renderer.render(&p, rect);
}

class PageIconEngine : public QIconEngine {
public:
    PageIconEngine(PageIcon icon, QColor color) : m_icon(icon), m_color(std::move(color)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        // A disabled icon keeps its hue and has its alpha scaled to 38 percent, so an already
        // translucent colour gets fainter still.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        render(*painter, m_icon, rect, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The buffer starts transparent because a new QPixmap holds undefined pixels. Drawing goes
        // through paint, so the Disabled dimming applies here too.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new PageIconEngine(m_icon, m_color); }

private:
    PageIcon m_icon;
    QColor m_color;
};

} // namespace

QIcon PageIcons::icon(PageIcon icon, const QColor& color)
{
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new PageIconEngine(icon, resolve(color)));
}

QPixmap PageIcons::pixmap(PageIcon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // The buffer is sized in device pixels and the drawing in logical ones: size 24 at ratio 1.5
    // gives 36 x 36 pixels, still painted as a 24 x 24 rectangle.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    render(p, icon, QRectF(0, 0, size, size), resolve(color));
    return pm;
}

} // namespace orvelle
