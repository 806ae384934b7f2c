#pragma once
// Drop-downs and spin fields take the mouse wheel only while they have the keyboard focus;
// otherwise the wheel passes to what holds them, so scrolling a form over a closed drop-down
// moves the page instead of silently changing the value. One filter for the whole program.
#include <QObject>

namespace orvelle {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace orvelle
