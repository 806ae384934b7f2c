/*
 * Raising and subscribing both go through one function-local stream, created at first use and
 * shared by the whole program.
 */
#include "storage/events.h"

namespace orvelle {

Stream<Event>& Events::bus()
{
    static Stream<Event> stream;
    return stream;
}

void Events::trigger(const QString& name, std::any data)
{
    bus().add(Event{name, std::move(data)});
}

Subscription Events::on(std::function<void(const Event&)> listener)
{
    return bus().listen(std::move(listener));
}

} // namespace orvelle
