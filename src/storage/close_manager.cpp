#include "storage/close_manager.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvelle {

void CloseManager::tryClose(const RadixHoroscopePtr& chart, std::function<void(bool)> done)
{
    auto event = std::make_shared<BeforeCloseEvent>();
    event->horoscope = chart;
    onBeforeClose().add(event);
    // The listeners run in the event loop during the wait, so their answer is in by then.
    QTimer::singleShot(waitTime, QCoreApplication::instance(), [event, done = std::move(done)]() {
        if (event->cancel)
            qCInfo(lcStorage).noquote() << QStringLiteral("Close cancelled.");
        if (done)
            done(event->cancel);
    });
}

Stream<BeforeCloseEventPtr>& CloseManager::onBeforeClose()
{
    static Stream<BeforeCloseEventPtr> s;
    return s;
}

} // namespace orvelle
