/*
 * Puts tasks on the application's event loop and keeps a listener's exception from leaving its
 * call. A dropped task and a failed listener both end as warnings in the storage log.
 */
#include "storage/stream.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

namespace orvelle::stream_detail {

void post(std::function<void()> task)
{
    // Null before the application object is made and after it is gone; the task is then destroyed
    // without running.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Event dropped: no application event loop");
        return;
    }
    // Queued onto the application object, which lives on the UI thread.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void guarded(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Unhandled error in a listener: ") + QString::fromUtf8(e.what());
    } catch (...) {
        // Something thrown that is no std::exception, an int for one, carries no text to log.
        qCWarning(lcStorage).noquote() << QStringLiteral("Unhandled error in a listener");
    }
}

} // namespace orvelle::stream_detail
