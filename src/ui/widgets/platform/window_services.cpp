#include "ui/widgets/platform/window_services.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORVELLE_WINDOW_SERVICES_XCB 1
#endif

namespace orvelle {

namespace {

#ifdef ORVELLE_WINDOW_SERVICES_XCB
// The toolkit drops a close request for a window that a modal dialog blocks before any event
// reaches it. On X11 the request is a WM_DELETE_WINDOW message, seen here first.
class BlockedCloseFilter final : public QAbstractNativeEventFilter {
public:
    BlockedCloseFilter(QWidget* window, std::function<void()> handler)
        : m_window(window), m_handler(std::move(handler))
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        static const char name[] = "WM_DELETE_WINDOW";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, sizeof name - 1, name);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            m_deleteAtom = reply->atom;
            std::free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (m_deleteAtom == XCB_ATOM_NONE || !m_window || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const QWindow* handle = m_window->windowHandle();
        if (client->format != 32 || client->data.data32[0] != m_deleteAtom || !handle
            || client->window != xcb_window_t(handle->winId()))
            return false;
        // Unblocked, the toolkit delivers the close itself.
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || modal == handle)
            return false;
        QPointer<QWidget> window(m_window);
        std::function<void()> handler = m_handler;
        QTimer::singleShot(0, window, [window, handler] {
            if (window && handler)
                handler();
        });
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_handler;
    xcb_atom_t m_deleteAtom = XCB_ATOM_NONE;
};
#endif

// On a Linux desktop none of these has a portable service: the caption is drawn by us,
// launchers read static desktop files, and taskbar progress needs a vendor D-Bus API. Only
// the prevent-close flag has meaning, and the root view's close guard reads it.
class DesktopWindowServices final : public WindowServices {
public:
    ~DesktopWindowServices() override
    {
        if (m_filter && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(m_filter.get());
    }
    void setBrightness(Brightness) override {}
    void setPreventClose(bool prevent) override { m_prevent = prevent; }
    bool isPreventClose() const override { return m_prevent; }
    void setBlockedCloseHandler(QWidget* window, std::function<void()> handler) override
    {
        if (m_filter) {
            QCoreApplication::instance()->removeNativeEventFilter(m_filter.get());
            m_filter.reset();
        }
#ifdef ORVELLE_WINDOW_SERVICES_XCB
        if (window && handler && QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_filter = std::make_unique<BlockedCloseFilter>(window, std::move(handler));
            QCoreApplication::instance()->installNativeEventFilter(m_filter.get());
        }
#else
        (void)window;
        (void)handler;
#endif
    }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}

private:
    bool m_prevent = false;
    std::unique_ptr<QAbstractNativeEventFilter> m_filter;
};

} // namespace

std::unique_ptr<WindowServices> WindowServices::createDesktop()
{
    return std::make_unique<DesktopWindowServices>();
}

} // namespace orvelle
