/*
 * Builds a button whose look depends on the width of its top-level window, and a framed box that
 * joins such a button to a drop-down menu. The text button listens to the window, not to itself:
 * when shown or reparented it moves its event filter to the current window, and each later resize
 * there picks between text and icon alone. The split button uses one for its main action and turns
 * its menu items into actions that emit selected with the item's value.
 */
#include "ui/widgets/controls/responsive_buttons.h"
#include "ui/widgets/controls/menu_in_window.h"

#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace orvelle {

namespace {

// A downward chevron, 16 points.
QIcon chevron(const QColor& color)
{
    QIcon icon;
    // One pixmap of 16 and one of 32 device pixels keep the icon sharp on high-density screens.
    // With the ratio set before painting, the same 16-point coordinates serve both.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(8, 10), QPointF(12, 6)}));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ResponsiveTextButton::ResponsiveTextButton(const QIcon& icon, const QString& label,
                                           std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_label(label)
{
    m_button = new QToolButton(this);
    m_button->setIcon(icon);
    m_button->setText(label);
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QToolButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // Width 0 counts as narrow, so the button starts as an icon with a tooltip until follow()
    // reads the real window.
    applyWidth(0);
}

bool ResponsiveTextButton::showsText() const
{
    return m_button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
}

bool ResponsiveTextButton::event(QEvent* event)
{
    // The top-level window can differ after either event. Show also covers an ancestor that was
    // moved, since ParentChange goes only to the widget reparented.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        follow();
    return QWidget::event(event);
}

void ResponsiveTextButton::follow()
{
    QWidget* top = window();
    if (top != m_window) {
        // The QPointer reads null once the old window is destroyed, so the filter is removed only
        // from a living one.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = top;
        m_window->installEventFilter(this);
    }
    // Applied at once, because no resize need follow the show.
    applyWidth(top->width());
}

bool ResponsiveTextButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        applyWidth(m_window->width());
    return QWidget::eventFilter(watched, event);
}

void ResponsiveTextButton::applyWidth(int windowWidth)
{
    // At 650 the label is still hidden and moves to the tooltip; at 651 it is shown and the
    // tooltip is cleared.
    if (isWide(windowWidth)) {
        m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_button->setToolTip(QString());
    } else {
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_button->setToolTip(m_label);
    }
}

SplitButton::SplitButton(const QIcon& icon, const QString& label, std::function<void()> onPressed,
                         const QString& menuTooltip, const QList<Item>& items, QColor border,
                         QWidget* parent)
    : QFrame(parent), m_border(border)
{
    m_main = new ResponsiveTextButton(icon, label, std::move(onPressed), this);
    m_main->button()->setMinimumHeight(40);
    m_main->button()->setMinimumWidth(40);
    m_main->button()->setStyleSheet(QStringLiteral("QToolButton { padding: 0 10px; border: none;"
                                                   " border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"));

    m_menu = new QToolButton(this);
    m_menu->setFixedSize(36, 40);
    m_menu->setAutoRaise(true);
    m_menu->setToolTip(menuTooltip);
    m_menu->setIcon(chevron(palette().color(QPalette::ButtonText)));
    m_menu->setIconSize(QSize(16, 16));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_menu);
    for (const Item& item : items) {
        QAction* action = menu->addAction(item.label);
        // Copied into the lambda, which runs long after the loop's item reference has gone.
        const QVariant value = item.value;
        connect(action, &QAction::triggered, this, [this, value] { emit selected(value); });
    }
    keepMenuInWindow(menu);
    m_menu->setMenu(menu);

    auto* layout = new QHBoxLayout(this);
    // One pixel on each side stays free for the border that paintEvent() draws; the children would
    // cover it otherwise.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_main);
    auto* separator = new QFrame(this);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, border);
    separator->setPalette(palette);
    layout->addWidget(separator);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SplitButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(ThemeData::current().colorScheme.surface);
    // Moving the edges in by half a pixel centres the one-pixel pen on whole pixels, so the
    // antialiased border stays crisp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace orvelle
