#include "ui/widgets/overlays/guarded.h"

#include "core/log.h"
#include "storage/horoscope_store.h"
#include "ui/widgets/overlays/toast.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace orvelle {

bool guarded(QWidget* context, const std::function<void()>& call)
{
    QPointer<QWidget> guard(context);
    QString message;
    try {
        call();
        return true;
    } catch (const ChartDatabaseKeptAside& e) {
        // Its notice, which stays until read, tells it; a second toast would only repeat it.
        qCWarning(lcUi).noquote() << QStringLiteral("Error: ") + QString::fromUtf8(e.what());
        return false;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    qCWarning(lcUi).noquote() << QStringLiteral("Error: ") + message;
    if (guard) {
        try {
            Toast::error(guard, message);
        } catch (...) {
            // The log line above is all that can be said then.
        }
    }
    return false;
}

} // namespace orvelle
