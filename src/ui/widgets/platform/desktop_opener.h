#pragma once
// Hands a file to the desktop (its default program for the type), where the desktop offers
// that; a no-op where it does not; a fake in tests.
#include <QString>
#include <memory>

namespace orvelle {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // True when the desktop took the file.
    virtual bool openFile(const QString& path) = 0;

    // QDesktopServices.
    static std::unique_ptr<DesktopOpener> create();
};

} // namespace orvelle
