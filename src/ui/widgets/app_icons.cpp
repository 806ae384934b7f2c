/*
 * Keeps the icons as small SVG texts with a placeholder for the colour, and draws them through an
 * icon engine. A request first settles the colour, then wraps it with the icon's kind in an
 * engine; each paint fills in the colour and renders the text into the rectangle Qt gives. The
 * colour is fixed when the icon is made, so after a theme change an icon that relied on the
 * default must be requested again.
 */
#include "ui/widgets/app_icons.h"

#include "wheel/themes.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace orvelle {

namespace {

// 24-unit outlines; "C" is replaced by the colour.
QByteArray svgOf(AppIcon icon)
{
    // A new outline must keep to what paint replaces: the colour as a quoted capital C, and a root
    // tag followed by a space, where the opacity goes in. Bent strokes need a fill of none,
    // because SVG otherwise fills them with black.
    switch (icon) {
    case AppIcon::close:
        return R"(<svg viewBox="0 0 24 24"><path d="M6 6L18 18M18 6L6 18" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/></svg>)";
    case AppIcon::maximize:
        return R"(<svg viewBox="0 0 24 24"><path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::restore:
        // The elbows of maximize turned inward: their corners lie at 9 and 15 instead of 4 and 20.
        return R"(<svg viewBox="0 0 24 24"><path d="M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::moreActions:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="5" r="2" fill="C"/><circle cx="12" cy="12" r="2" fill="C"/><circle cx="12" cy="19" r="2" fill="C"/></svg>)";
    case AppIcon::install:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 3v12M7 10l5 5 5-5M5 20h14" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::success:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M8 12.5l3 3 5-6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::successFilled: // the check cut out of a full disc
        // The arc ends 0.001 beside its start because SVG leaves out an arc whose two ends
        // coincide; the closing stroke bridges the gap. The even-odd rule then makes the check
        // inside the disc a hole.
        return R"(<svg viewBox="0 0 24 24"><path fill-rule="evenodd" fill="C" d="M12 2a10 10 0 1 0 0.001 0zM6.8 12.6L8.2 11.2L10.9 13.9L15.8 8.6L17.2 10L10.9 16.8z"/></svg>)";
    case AppIcon::error:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 7v6" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="16.5" r="1.2" fill="C"/></svg>)";
    case AppIcon::lifeEvents: // a calendar page with one day cut out
        // Even-odd works by nesting: the page is filled, the window from (5, 9) to (19, 20) is
        // empty, and the 5 x 5 square inside that window is filled again.
        return R"(<svg viewBox="0 0 24 24"><path fill-rule="evenodd" fill="C" d="M6 2h2v2h8V2h2v2h1a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h1zM5 9v11h14V9zM12 12h5v5h-5z"/></svg>)";
    case AppIcon::previous:
        return R"(<svg viewBox="0 0 24 24"><path d="M15 6l-6 6 6 6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::next:
        return R"(<svg viewBox="0 0 24 24"><path d="M9 6l6 6-6 6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case AppIcon::people:
        return R"(<svg viewBox="0 0 24 24"><circle cx="9" cy="8" r="3.2" fill="C"/><path d="M2.5 19c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6z" fill="C"/><circle cx="16.5" cy="8.5" r="2.7" fill="C"/><path d="M16.2 13.1c3.1 0.1 5.3 2.3 5.3 5.9h-4.4c0-2.3-0.4-4.2-1.6-5.6z" fill="C"/></svg>)";
    case AppIcon::place:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 21.5s-6.5-6.3-6.5-11.5a6.5 6.5 0 0 1 13 0c0 5.2-6.5 11.5-6.5 11.5z" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/><circle cx="12" cy="10" r="2.4" stroke="C" stroke-width="1.8" fill="none"/></svg>)";
    case AppIcon::clock:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="1.8" fill="none"/><path d="M12 7v5.2l3.4 2.2" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    case AppIcon::closeAll:
        return R"(<svg viewBox="0 0 24 24"><rect x="7" y="3.5" width="13.5" height="13.5" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M3.5 7v11.5a2 2 0 0 0 2 2H17" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round"/><path d="M11 7.5l5.5 5.5M16.5 7.5L11 13" stroke="C" stroke-width="1.8" stroke-linecap="round"/></svg>)";
    case AppIcon::add:
        // No fill is given because straight strokes enclose no area.
        return R"(<svg viewBox="0 0 24 24"><path d="M12 5v14M5 12h14" stroke="C" stroke-width="2" stroke-linecap="round"/></svg>)";
    case AppIcon::open:
        return R"(<svg viewBox="0 0 24 24"><path d="M3 18V6h6l2 2h8v3" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/><path d="M3 18l3-7h15.5l-3 7z" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/></svg>)";
    case AppIcon::exportFile: // a sheet with an arrow leaving it
        // The sheet's outline stays open between (13, 3) and (20, 13), which leaves its upper
        // right corner free for the arrow.
        return R"(<svg viewBox="0 0 24 24"><path d="M13 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-6" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/><path d="M11 13L21 3M15 3h6v6" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    case AppIcon::dayView: // a day's page with time blocks
        return R"(<svg viewBox="0 0 24 24"><rect x="3.5" y="4.5" width="17" height="16" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M8 2.5v4M16 2.5v4M3.5 9h17" stroke="C" stroke-width="1.8" stroke-linecap="round"/><rect x="7" y="12" width="4" height="5" rx="1" fill="C"/><rect x="13" y="13.5" width="4" height="3.5" rx="1" fill="C"/></svg>)";
    case AppIcon::hourView: // a list of rows
        return R"(<svg viewBox="0 0 24 24"><path d="M8 6h12M8 12h12M8 18h12" stroke="C" stroke-width="1.8" stroke-linecap="round"/><circle cx="4" cy="6" r="1.3" fill="C"/><circle cx="4" cy="12" r="1.3" fill="C"/><circle cx="4" cy="18" r="1.3" fill="C"/></svg>)";
    }
    // A value outside the cases gives an empty text, from which the renderer draws nothing.
    return {};
}

QColor resolve(const QColor& color)
{
    // An invalid colour stands for the default: the current theme's text colour, or black when the
    // theme sets none.
    if (color.isValid())
        return color;
    return ThemeData::current().textColor.value_or(QColor(Qt::black));
}

// Renders the outline at whatever size Qt asks, so icons stay sharp at every scale.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(AppIcon icon, QColor color) : m_icon(icon), m_color(std::move(color)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        // Fades the local copy, so the engine's own colour survives for the other modes; an alpha
        // of 0.5 becomes 0.19.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        QByteArray svg = svgOf(m_icon);
        // The quotes belong to the search, so letters within path data stay untouched. HexRgb
        // drops the alpha, which is why it goes in separately as the root's opacity: a red with
        // alpha 128 becomes #ff0000 at about 0.5.
        svg.replace("\"C\"", ("\"" + c.name(QColor::HexRgb) + "\"").toUtf8());
        svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(c.alphaF()) + "\" ");
        QSvgRenderer renderer(svg);
        // Maps the 24-unit view box onto the whole rectangle, so a rectangle that is not square
        // stretches the icon.
        renderer.render(painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap starts with undefined content, and the outline covers only part of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // QIcon asks for a clone when it needs an engine of its own; the two members are the whole
    // state.
    QIconEngine* clone() const override { return new TintedIconEngine(m_icon, m_color); }

private:
    AppIcon m_icon;
    QColor m_color;
};

} // namespace

QIcon AppIcons::icon(AppIcon icon, const QColor& color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(icon, resolve(color)));
}

QPixmap AppIcons::pixmap(AppIcon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // The size is in logical pixels: 16 at a ratio of 2 asks the engine for 32 x 32 real pixels,
    // drawn afresh from the outline rather than enlarged.
    QPixmap pm = AppIcons::icon(icon, color).pixmap(QSize(size, size), devicePixelRatio);
    return pm;
}

} // namespace orvelle
