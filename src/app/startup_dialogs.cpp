/*
 * Shows start-up's question and its two closing messages as modal boxes, so the caller goes on
 * only after the user has closed them. They need a running QApplication but not the loaded texts:
 * the wording goes through pick, which can choose a language without them. Each box is set to
 * plain text, because paths and error messages are inserted and must not be read as markup.
 */
#include "app/startup_dialogs.h"

#include "core/app.h"
#include "core/text/texts.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace orvelle {

namespace {

// Start-up may fail before the texts are loaded.
QString pick(const QString& hu, const QString& en)
{
    // Texts is asked for its language only once it is initialised. Before that the system locale
    // decides, and any code other than "hu" gives English.
    const bool hungarian = Texts::isInitialized()
        ? Texts::isHungarian()
        : App::chooseLanguageCode(QString(), QLocale::system().name()) == QLatin1String("hu");
    return hungarian ? hu : en;
}

} // namespace

// Only asks: the file is not touched here, and the caller acts on the answer.
bool MessageBoxDialogs::askKeepAside(const QString& file, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvelle"),
                    pick(QStringLiteral("A horoszkóp-adatbázis nem nyitható meg, vagy sérült:"),
                         QStringLiteral("The chart database cannot be opened or is damaged:"))
                        + QStringLiteral("\n") + file + QStringLiteral("\n\n")
                        + pick(QStringLiteral("Félreteszi a sérült fájlt, és új, üres adatbázissal indul? A fájl "
                                              "nem törlődik: ugyanebben a mappában marad "
                                              "\"horoscopes.db.damaged-ÉÉÉÉHHNN-ÓÓPPMM\" néven."),
                               QStringLiteral("Keep the damaged file aside and start with a new, empty database? "
                                              "Nothing is deleted: the file stays in the same folder as "
                                              "\"horoscopes.db.damaged-YYYYMMDD-HHMMSS\".")));
    box.setTextFormat(Qt::PlainText);
    // The technical reason sits behind the box's details button, which leaves the file name and
    // the question in view.
    box.setDetailedText(reason);
    QPushButton* keep = box.addButton(pick(QStringLiteral("Félretesz és újat kezd"), QStringLiteral("Keep aside and start new")),
                                      QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(pick(QStringLiteral("Kilépés"), QStringLiteral("Quit")), QMessageBox::RejectRole);
    // Keeping aside loses nothing, so it is the default; Escape quits.
    box.setDefaultButton(keep);
    // Closing the box by its title bar counts as this button too, so dismissing the question never
    // agrees to a new database.
    box.setEscapeButton(quit);
    box.exec();
    // The clicked button is compared because exec() returns no standard button code for buttons
    // added with own texts.
    return box.clickedButton() == keep;
}

void MessageBoxDialogs::showFailure(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvelle"),
                    pick(QStringLiteral("Az Orvelle nem tud elindulni."), QStringLiteral("Orvelle cannot start."))
                        + QStringLiteral("\n\n") + message);
    box.setTextFormat(Qt::PlainText);
    // No button was added, so the box supplies its own OK.
    box.exec();
}

// Informs without offering a choice; ending the program and its exit code are left to the caller.
void MessageBoxDialogs::showAlreadyRunning()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Orvelle"),
                    pick(QStringLiteral("Az Orvelle már fut ezzel a profillal."),
                         QStringLiteral("Orvelle is already running with this profile."))
                        + QStringLiteral("\n\n")
                        + pick(QStringLiteral("A futó program nem válaszolt, ezért ez az indítás semmit sem változtatva "
                                              "véget ér. Zárja be a futó programot, vagy várja meg, amíg válaszol, és "
                                              "indítsa újra."),
                               QStringLiteral("The running program did not answer, so this start ends without changing "
                                              "anything. Close the running program, or wait until it answers, and start "
                                              "again.")));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace orvelle
