#include "ui/dialogs/drop_notebook_dialog.h"

#include "core/text/texts.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"

namespace orvelle {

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
            .arg(chartName)
            .arg(entryCount)));
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    addButton(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")), true, DialogButtonKind::raised);
}

} // namespace orvelle
