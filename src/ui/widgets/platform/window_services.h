#pragma once
// Window services the toolkit does not offer on Linux: the window's brightness (the colour of
// the system caption), keeping the window open when its close button is pressed, the
// launcher's quick actions and the taskbar's progress. The real set does what the desktop
// allows (nothing, for most of them); the window owns the set it is given, a test gives fakes
// that record the calls.
#include "wheel/themes.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace orvelle {

struct QuickAction {
    QString type;  // "new_horoscope", "today_transit"
    QString title;
};

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // The caption is our own, so the desktop has no brightness to follow.
    virtual void setBrightness(Brightness brightness) = 0;
    // While set, the window's close asks the close handler instead of closing.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // The desktop's close of the window while a dialog stands over it, which the toolkit drops
    // unseen, goes to the handler instead (later, on the event loop), so that it can ask.
    // Where the desktop's close cannot be seen this does nothing.
    virtual void setBlockedCloseHandler(QWidget* window, std::function<void()> handler)
    {
        (void)window;
        (void)handler;
    }
    // Actions offered by the launcher entry; the handler gets an action's type.
    virtual void setQuickActions(const QList<QuickAction>& actions) = 0;
    virtual void setQuickActionHandler(std::function<void(const QString& type)> handler) = 0;
    // Taskbar progress 0..1; negative hides it.
    virtual void setProgress(double value) = 0;

    // The desktop's set.
    static std::unique_ptr<WindowServices> createDesktop();
};

} // namespace orvelle
