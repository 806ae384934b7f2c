/*
 * Tells the user that closing waits for pending saves and offers a way out of the wait. It watches
 * no save itself, so the close once they are done has to come from outside.
 */
#include "ui/dialogs/waiting_saves_dialog.h"

#include "core/text/texts.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

WaitingSavesDialog::WaitingSavesDialog(QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("waitingSavesDialog"));
    setTitle(Texts::pick(QStringLiteral("Bezárás a szinkronizálás után"), QStringLiteral("Closing after the synchronisation")));
    setContent(questionContent(
        Texts::pick(QStringLiteral("Szinkronizálás tárolja a fiók horoszkópjait, és a közben kért mentések megvárják. "
                                   "Az ablak bezárul, amint a mentések elkészültek."),
                    QStringLiteral("A synchronisation is storing the account's charts, and the saves asked for "
                                   "meanwhile wait for it. The window closes once they are made."))));
    // The one button gives an empty value, which isValid() tells apart from the true that the
    // window closes the dialog with.
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
}

} // namespace orvelle
