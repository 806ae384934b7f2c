#include "ui/widgets/platform/window_services.h"

namespace orvelle {

namespace {

// On a Linux desktop none of these has a portable service: the caption is drawn by us,
// launchers read static desktop files, and taskbar progress needs a vendor D-Bus API. Only
// the prevent-close flag has meaning, and the root view's close guard reads it.
class DesktopWindowServices final : public WindowServices {
public:
    void setBrightness(Brightness) override {}
    void setPreventClose(bool prevent) override { m_prevent = prevent; }
    bool isPreventClose() const override { return m_prevent; }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}

private:
    bool m_prevent = false;
};

} // namespace

std::unique_ptr<WindowServices> WindowServices::createDesktop()
{
    return std::make_unique<DesktopWindowServices>();
}

} // namespace orvelle
