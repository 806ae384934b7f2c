/*
 * Asks listeners whether a chart may close and passes their answer to the caller. One shared event
 * carries the cancel flag from the listeners to the deferred callback, which keeps it alive until
 * then.
 */
#include "storage/close_manager.h"

#include "core/log.h"

namespace orvelle {

void CloseManager::tryClose(const RadixHoroscopePtr& chart, std::function<void(bool)> done)
{
    auto event = std::make_shared<BeforeCloseEvent>();
    event->horoscope = chart;
    onBeforeClose().add(event);
    // The listeners answer while the notice is delivered, before this runs.
    afterDeliveries([event, done = std::move(done)]() {
        if (event->cancel)
            qCInfo(lcStorage).noquote() << QStringLiteral("Close cancelled by a listener.");
        if (done)
            done(event->cancel);
    });
}

Stream<BeforeCloseEventPtr>& CloseManager::onBeforeClose()
{
    // Created on first call; publisher and listeners share it.
    static Stream<BeforeCloseEventPtr> s;
    return s;
}

} // namespace orvelle
