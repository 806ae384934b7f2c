/*
 * Builds the title bar of a frameless window: the caller's title view in a stretching area, then
 * three window buttons. Buttons and double-clicks act on whatever window() is at that moment.
 * showEvent puts an event filter on that window, so its state changes come back through
 * eventFilter to refresh, which sets glyphs, colours and tooltips again. The same filter turns a
 * left press and a long enough move on the title area into a system window move.
 */
#include "ui/window/app_window_caption.h"

#include "core/text/texts.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/widgets/style/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

namespace orvelle {

namespace {

// NoFocus keeps a click on a caption button from taking the keyboard focus away from the field in
// use.
QToolButton* captionButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(46, 32);
    b->setIconSize(QSize(24, 24));
    return b;
}

} // namespace

// title may be null, which leaves an empty area that still drags the window; otherwise the area
// becomes its parent and owns it. refresh comes last because it needs all three buttons.
AppWindowCaption::AppWindowCaption(QWidget* title, Brightness brightness, QWidget* parent)
    : QWidget(parent), m_area(new QWidget(this)), m_brightness(brightness)
{
    setObjectName(QStringLiteral("appWindowCaption"));
    setAttribute(Qt::WA_StyledBackground);
    ToastHost::keepToastsBelow(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    m_area->setObjectName(QStringLiteral("captionTitleArea"));
    auto* areaLayout = new QHBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    if (title) {
        title->setParent(m_area);
        areaLayout->addWidget(title);
    }
    // Presses that no control of the title takes reach the area and drag the window.
    m_area->installEventFilter(this);
    row->addWidget(m_area, 1);

    m_minimize = captionButton(this, QStringLiteral("captionMinimize"));
    m_maximize = captionButton(this, QStringLiteral("captionMaximize"));
    m_close = captionButton(this, QStringLiteral("captionClose"));
    row->addWidget(m_minimize, 0, Qt::AlignVCenter);
    row->addWidget(m_maximize, 0, Qt::AlignVCenter);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_minimize, &QToolButton::clicked, this, [this] {
        QWidget* w = window();
        if (w->isMinimized())
            w->showNormal();
        else
            w->showMinimized();
    });
    connect(m_maximize, &QToolButton::clicked, this, [this] {
        QWidget* w = window();
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
    });
    // The window's close path: the home screen may keep it open and ask first.
    connect(m_close, &QToolButton::clicked, this, [this] { window()->close(); });
    refresh();
}

void AppWindowCaption::setBrightness(Brightness brightness)
{
    m_brightness = brightness;
    refresh();
}

void AppWindowCaption::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window may change its state without our buttons (double-click, keys, snapping).
    if (m_watched != window()) {
        // When the caption has moved to another window, the old one is let go first, so its state
        // changes no longer redraw these buttons.
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = window();
        m_watched->installEventFilter(this);
    }
    refresh();
}

bool AppWindowCaption::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::WindowStateChange)
        refresh();
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_pressed = true;
                m_pressAt = e->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // With a drag distance of 10, a move of 6 across and 4 down starts the drag; 5 and 4
            // does not, so a slightly shaky click stays a click.
            if (m_pressed && (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the move starts: the window system takes over the pointer, and
                // the release may not arrive here.
                m_pressed = false;
                if (QWindow* handle = window()->windowHandle())
                    handle->startSystemMove();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_pressed = false;
            break;
        case QEvent::MouseButtonDblClick: {
            QWidget* w = window();
            if (w->isMaximized())
                w->showNormal();
            else
                w->showMaximized();
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppWindowCaption::refresh()
{
    // 255 * 0.8956 is 228.378, cut to an alpha of 228.
    const QColor color = m_brightness == Brightness::light ? QColor(0, 0, 0, int(255 * 0.8956)) : QColor(Qt::white);
    // Palette and font go on the area, not on the title: child widgets inherit what they don't set
    // themselves.
    QPalette p = m_area->palette();
    p.setColor(QPalette::WindowText, color);
    m_area->setPalette(p);
    QFont f = m_area->font();
    f.setPixelSize(14);
    m_area->setFont(f);
    // A caption without a parent is its own window; its own state must not count as that of a
    // window it serves.
    m_showsRestore = window() != this && window()->isMaximized();
    Icons::setIcon(m_minimize, Icon::minimize, color, 24);
    Icons::setIcon(m_maximize, m_showsRestore ? Icon::restore : Icon::maximize, color, 24);
    Icons::setIcon(m_close, Icon::close, color, 24);
    m_minimize->setToolTip(Texts::pick(QStringLiteral("Kis méret"), QStringLiteral("Minimize")));
    m_maximize->setToolTip(m_showsRestore ? Texts::pick(QStringLiteral("Előző méret"), QStringLiteral("Restore"))
                                          : Texts::pick(QStringLiteral("Teljes méret"), QStringLiteral("Maximize")));
    m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
}

} // namespace orvelle
