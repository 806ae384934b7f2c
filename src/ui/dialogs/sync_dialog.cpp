/*
 * Lays out a one-line message over a busy bar, with a Cancel button below. It neither runs nor
 * follows the synchronisation: nothing here reports progress or closes the dialog when the work
 * ends.
 */
#include "ui/dialogs/sync_dialog.h"

#include "core/text/texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvelle {

SyncDialog::SyncDialog(QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("syncDialog"));
    auto* box = new QWidget();
    box->setMaximumSize(600, 80);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    auto* label = new QLabel(Texts::pick(QStringLiteral("Képletek letöltése..."), QStringLiteral("Syncing horoscopes...")), box);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    auto* progress = new QProgressBar(box);
    // With minimum and maximum both 0, QProgressBar shows a moving busy bar, so there is no
    // percentage to print either.
    progress->setRange(0, 0); // no known end
    progress->setTextVisible(false);
    column->addWidget(progress);
    setContent(box);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
}

} // namespace orvelle
