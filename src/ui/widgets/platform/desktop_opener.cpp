/*
 * Passes a local file path to Qt's desktop services as a file URL; create() gives the caller
 * ownership of the opener.
 */
#include "ui/widgets/platform/desktop_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvelle {

namespace {
class QtDesktopOpener : public DesktopOpener {
public:
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};
} // namespace

std::unique_ptr<DesktopOpener> DesktopOpener::create()
{
    return std::make_unique<QtDesktopOpener>();
}

} // namespace orvelle
