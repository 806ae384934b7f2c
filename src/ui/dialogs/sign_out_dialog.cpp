#include "ui/dialogs/sign_out_dialog.h"

#include "core/text/texts.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

SignOutDialog::SignOutDialog(QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("signOutDialog"));
    setTitle(Texts::pick(QStringLiteral("Megerősítés"), QStringLiteral("Confirm")));
    QWidget* question = questionContent(
        Texts::pick(QStringLiteral("Biztosan ki szeretne jelentkezni a rendszerből? Kérjük, erősítse meg a műveletet a folytatáshoz."),
                    QStringLiteral("Are you sure you want to log out of the system? Please confirm to proceed.")));
    question->setMaximumWidth(600);
    setContent(question);
    addButton(Texts::pick(QStringLiteral("Nem"), QStringLiteral("No")), false);
    addButton(Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes")), true, DialogButtonKind::raised);
}

AppDialog* SignOutDialog::show(QWidget* context, std::function<void(bool)> onAnswer)
{
    auto* dialog = new SignOutDialog();
    return dialog->AbstractDialog::show(context, [onAnswer = std::move(onAnswer)](const QVariant& v) {
        if (onAnswer)
            onAnswer(v.isValid() && v.toBool());
    });
}

} // namespace orvelle
