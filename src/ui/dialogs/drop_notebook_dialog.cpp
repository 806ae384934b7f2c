/*
 * Words the warnings for notebook entries that would be lost with their chart. notebooksLost()
 * gives lines for a question about several charts, while the dialog asks about a single one;
 * neither closes a chart or touches an entry, so acting on the answer is up to the caller.
 */
#include "ui/dialogs/drop_notebook_dialog.h"

#include "core/text/texts.h"
#include "storage/notebook_entry.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

// Keeps the order of the charts and skips those without entries, so an empty result means no
// notebook would be lost.
QStringList notebooksLost(const QList<HoroscopePtr>& charts, bool quitting)
{
    QStringList lines;
    for (const HoroscopePtr& h : charts) {
        const qsizetype entries = notebookEntries(*h).size();
        if (entries == 0)
            continue;
        // Hungarian counts with the singular noun.
        const QString hungarian = quitting ? QStringLiteral("%1 jegyzetfüzete (%2 bejegyzés, kilépéskor elvész)")
                                           : QStringLiteral("%1 jegyzetfüzete (%2 bejegyzés, bezáráskor elvész)");
        QString english;
        if (quitting)
            english = entries == 1 ? QStringLiteral("%1's notebook (%2 entry, lost on quitting)")
                                   : QStringLiteral("%1's notebook (%2 entries, lost on quitting)");
        else
            english = entries == 1 ? QStringLiteral("%1's notebook (%2 entry, lost on closing)")
                                   : QStringLiteral("%1's notebook (%2 entries, lost on closing)");
        // Both values go in with one arg() call, which fills the places in a single pass: a chart
        // named "%2" keeps its name instead of having the count put into it.
        lines << Texts::pick(hungarian, english).arg(h->name(), QString::number(entries));
    }
    return lines;
}

// The count is shown as given and not checked against a notebook. It also picks the English
// wording, where only 1 takes the singular.
DropNotebookDialog::DropNotebookDialog(const QString& chartName, int entryCount, QWidget* parent)
    : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("dropNotebookDialog"));
    setTitle(Texts::pick(QStringLiteral("Jegyzetfüzet"), QStringLiteral("Notebook")));
    setContent(questionContent(
        Texts::pick(QStringLiteral("A(z) „%1” képlet jegyzetfüzetében %2 bejegyzés van, amely a képlet bezárásával "
                                   "elvész. Mégis bezárja?"),
                    entryCount == 1
                        ? QStringLiteral("The notebook of the chart \"%1\" holds %2 entry, which is lost when the chart "
                                         "closes. Close it anyway?")
                        : QStringLiteral("The notebook of the chart \"%1\" holds %2 entries, which are lost when the "
                                         "chart closes. Close it anyway?"))
            .arg(chartName, QString::number(entryCount))));
    // The empty value marks a cancel, so a caller can tell it from the true that Close gives.
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    addButton(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")), true, DialogButtonKind::raised);
}

} // namespace orvelle
