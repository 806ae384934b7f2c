/*
 * Reserves one event number from Qt on the first call; later calls return the same.
 */
#include "ui/widgets/style/root_rebuild.h"

namespace orvelle {

QEvent::Type RootRebuildEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

} // namespace orvelle
