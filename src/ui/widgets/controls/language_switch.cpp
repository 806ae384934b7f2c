/*
 * Changes the process-wide language state first, then offers an event to windows from the asking
 * widget outwards, so whoever retranslates already reads the new texts.
 */
#include "ui/widgets/controls/language_switch.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/widgets/overlays/app_dialog.h"

#include <QCoreApplication>
#include <QWidget>

namespace orvelle {

QEvent::Type LanguageSwitchEvent::type()
{
    // Registered once, on first use, so senders and receivers compare the same number.
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

void switchLanguage(QWidget* context, const QLocale& locale)
{
    const QString code = QLocale::languageToCode(locale.language());
    App::setCurrentLanguageCode(code);
    QLocale::setDefault(QLocale(code));
    Texts::init();
    App::settings().languageCode = code;
    // The first window on the way out that takes the event is the one that retranslates.
    const QWidget* w = context ? context->window() : nullptr;
    while (w) {
        LanguageSwitchEvent event(locale);
        // Events start out accepted; without this the walk would end at the first window, even one
        // that doesn't handle it.
        event.ignore();
        QCoreApplication::sendEvent(const_cast<QWidget*>(w), &event);
        if (event.isAccepted())
            return;
        auto* dialog = qobject_cast<const AppDialog*>(w);
        w = dialog && dialog->host() ? dialog->host()->window() : nullptr;
    }
}

} // namespace orvelle
