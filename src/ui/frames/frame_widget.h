#pragma once
// The base of every frame page: an analysis page shown in the right pane beside the wheel.
#include <QIcon>
#include <QList>
#include <QWidget>
#include <any>
#include <functional>

class QMenu;

namespace orvelle {

// One control of a frame page's toolbar. Icon buttons go into the overflow menu as entries, a
// widget with a menu form as that form; every other kind becomes a divider there.
struct FrameToolbarItem {
    enum class Kind { iconButton, spacer, divider, widget };
    Kind kind = Kind::iconButton;
    QIcon icon;
    QString tooltip;
    // None: the button (and its menu entry) is disabled.
    std::function<void()> action;
    // Kind widget: builds the control.
    std::function<QWidget*()> makeWidget;
    // Kind widget: adds the control's entries to the overflow menu; none: a divider.
    std::function<void(QMenu* menu)> addToMenu;

    static FrameToolbarItem button(const QIcon& icon, const QString& tooltip, std::function<void()> action = {})
    {
        return {Kind::iconButton, icon, tooltip, std::move(action), {}};
    }
    static FrameToolbarItem spacer() { return {Kind::spacer, {}, {}, {}, {}}; }
    static FrameToolbarItem divider() { return {Kind::divider, {}, {}, {}, {}}; }
    static FrameToolbarItem widget(std::function<QWidget*()> make) { return {Kind::widget, {}, {}, {}, std::move(make)}; }
};

using FrameMessageCallback = std::function<void(const std::any& message)>;

class FrameWidget : public QWidget {
    Q_OBJECT
public:
    explicit FrameWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // Called by the main page each time the page is shown in the panel (not a visibility
    // change: the panel shows the widget). Pages that change the wheel do it here.
    virtual void show() {}
    using QWidget::setVisible;

    // The page's toolbar controls in order; asked again at every rebuild of the header.
    virtual QList<FrameToolbarItem> buildToolbar() { return {}; }

    // The width below which the page would cut or scroll what it shows; the panel beside the
    // wheel is given at least this much (up to the whole page). 0: the page fits any width.
    virtual int neededWidth() const { return 0; }

    // The page calls this whenever its toolbar should be rebuilt.
    void setMessageCallback(FrameMessageCallback callback) { m_onMessage = std::move(callback); }
    void sendMessage(const std::any& message = {})
    {
        if (m_onMessage)
            m_onMessage(message);
    }

private:
    FrameMessageCallback m_onMessage;
};

} // namespace orvelle
