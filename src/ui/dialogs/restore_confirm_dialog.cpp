/*
 * Asks a yes-or-no question and hands the answer on as a plain bool: the buttons carry the values,
 * and the static show turns the dialog's QVariant result into the callback's argument.
 */
#include "ui/dialogs/restore_confirm_dialog.h"

#include "core/text/texts.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

RestoreConfirmDialog::RestoreConfirmDialog(QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("restoreConfirmDialog"));
    setTitle(Texts::pick(QStringLiteral("Megerősítés"), QStringLiteral("Confirm")));
    setContent(questionContent(Texts::pick(QStringLiteral("Valóban az eredeti alapállapotba kívánja visszaállítani az értékeket?"),
                                           QStringLiteral("Are you sure you want to restore the default values?"))));
    addButton(Texts::pick(QStringLiteral("Nem"), QStringLiteral("No")), false);
    addButton(Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes")), true);
}

AppDialog* RestoreConfirmDialog::show(QWidget* context, std::function<void(bool)> onAnswer)
{
    auto* dialog = new RestoreConfirmDialog();
    // The base's name must be spelled out: the static show hides it, and as a bool converts to
    // QVariant this lambda would fit the static one too, which would then call itself without end.
    return dialog->AbstractDialog::show(context, [onAnswer = std::move(onAnswer)](const QVariant& v) {
        if (onAnswer)
            onAnswer(v.isValid() && v.toBool());
    });
}

} // namespace orvelle
