/*
 * Asks whether to sign out and reports one of three answers; the signing out itself is left to the
 * callback. The constructor puts the question together from the count of charts held only here and
 * the notebook names, and picks the buttons by the same count. Each button carries its answer as
 * an int, which the static show turns back into the enum before it calls back.
 */
#include "ui/dialogs/sign_out_dialog.h"

#include "core/text/texts.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

SignOutDialog::SignOutDialog(int unheld, const QStringList& notebooks, QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("signOutDialog"));
    setTitle(Texts::pick(QStringLiteral("Megerősítés"), QStringLiteral("Confirm")));
    QString text = Texts::pick(
        QStringLiteral("Biztosan ki szeretne jelentkezni a rendszerből? Kérjük, erősítse meg a műveletet a folytatáshoz."),
        QStringLiteral("Are you sure you want to log out of the system? Please confirm to proceed."));
    // This replaces the plain question rather than adding to it. With 3 charts the text gives the
    // count, then a blank line, then the offer to keep them; the English singular is a sentence of
    // its own, with no %1 to fill.
    if (unheld > 0) {
        text = Texts::pick(QStringLiteral("%1 horoszkóp csak ezen a gépen van meg: a fiókja nem tárolja őket (a "
                                          "szinkronizálás nem sikerült, vagy nincs kapcsolat).")
                               .arg(unheld),
                           unheld == 1 ? QStringLiteral("1 chart exists only on this computer: your account does not "
                                                        "hold it (the synchronisation did not succeed, or there is no "
                                                        "connection).")
                                       : QStringLiteral("%1 charts exist only on this computer: your account does not "
                                                        "hold them (the synchronisation did not succeed, or there is "
                                                        "no connection).")
                                             .arg(unheld))
               + QStringLiteral("\n\n")
               + Texts::pick(QStringLiteral("A horoszkóp-adatbázis mindenképp megmarad a program mappájában. Megtartja "
                                            "ezeket a horoszkópokat, hogy fiók nélkül is dolgozhasson velük?"),
                             QStringLiteral("The chart database is kept in the program's folder either way. Keep these "
                                            "charts here to go on working with them without an account?"));
    }
    // Added to either form of the question. The count has been filled in by now, so a notebook
    // name that happens to contain %1 is shown as it is.
    if (!notebooks.isEmpty())
        text += QStringLiteral("\n\n")
                + Texts::pick(QStringLiteral("A kijelentkezés bezárja a nyitott képleteket, és ezek a jegyzetfüzet-"
                                             "bejegyzések elvesznek:"),
                              QStringLiteral("Signing out closes the open horoscopes, and these notebook entries are "
                                             "lost:"))
                + QLatin1Char('\n') + notebooks.join(QLatin1Char('\n'));
    setContent(questionContent(text));
    // The condition must match the one that chose the text above: the offer to keep the charts
    // needs its third button, and the plain question is worded for No and Yes.
    if (unheld > 0) {
        // The enum travels through the QVariant as an int: stay is 0, signOut 1, keepAndSignOut 2.
        addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), int(Answer::stay));
        addButton(Texts::pick(QStringLiteral("Kijelentkezés"), QStringLiteral("Sign Out")), int(Answer::signOut));
        addButton(Texts::pick(QStringLiteral("Megtartás és kijelentkezés"), QStringLiteral("Keep Them and Sign Out")),
                  int(Answer::keepAndSignOut), DialogButtonKind::raised);
    } else {
        addButton(Texts::pick(QStringLiteral("Nem"), QStringLiteral("No")), int(Answer::stay));
        addButton(Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes")), int(Answer::signOut),
                  DialogButtonKind::raised);
    }
}

AppDialog* SignOutDialog::show(QWidget* context, int unheld, const QStringList& notebooks,
                               std::function<void(Answer)> onAnswer)
{
    auto* dialog = new SignOutDialog(unheld, notebooks);
    return dialog->AbstractDialog::show(context, [onAnswer = std::move(onAnswer)](const QVariant& v) {
        // A dialog closed without a button gives an invalid QVariant, which is mapped to stay by
        // name, so that dismissing the question never signs out, whatever the order of the enum's
        // values.
        if (onAnswer)
            onAnswer(v.isValid() ? Answer(v.toInt()) : Answer::stay);
    });
}

} // namespace orvelle
