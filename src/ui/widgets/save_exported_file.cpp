/*
 * Runs an export from the data to the file on disk: save() builds the bytes, asks for a path,
 * completes its suffix and writes. Exceptions from building or writing are logged and shown as a
 * toast, not passed on. The result is true only after the write has returned; a cancelled choice
 * gives false without a message.
 */
#include "ui/widgets/save_exported_file.h"

#include "core/log.h"
#include "core/text/texts.h"
#include "core/whole_file.h"
#include "ui/widgets/toast.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace orvelle {

namespace {

// The dialog adds the suffix to a name typed without it, so it is also the dialog that asks
// before that file is overwritten.
std::optional<QString> platformChooser(QWidget* context, const QString& title, const QString& proposedName,
                                       const ExportFileType& type)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(context, title, folder + QLatin1Char('/') + proposedName, type.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(type.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString ExportFileType::completed(const QString& path) const
{
    // With the suffix "pdf", "chart" becomes "chart.pdf" while "chart.PDF" stays as it is.
    const QString ending = QLatin1Char('.') + suffix;
    return path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending;
}

void SaveExportedFile::write(const QString& path, const QByteArray& bytes)
{
    writeWholeFile(path, [&] { return bytes; });
}

bool SaveExportedFile::save(QWidget* context, const std::function<QByteArray()>& build, const QString& proposedName,
                            const ExportFileType& type, const QString& title, const SavePathChooser& chooser)
{
    // The dialog runs its own event loop, in which the widget may be destroyed. The guard then
    // turns null, and the toasts below are skipped instead of reaching a deleted widget.
    QPointer<QWidget> guard(context);
    QByteArray bytes;
    try {
        // Built before the path is asked for, so a failed export does not bother the user with a
        // dialog or touch a file.
        bytes = build();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Export failed: ") + QString::fromUtf8(e.what());
        if (guard)
            Toast::error(guard, Texts::pick(QStringLiteral("Az exportálás nem sikerült"), QStringLiteral("Export failed")));
        return false;
    }
    const QString asked = !title.isEmpty() ? title
                                           : Texts::pick(QStringLiteral("Kimeneti fájl kiválasztása"),
                                                         QStringLiteral("Choose output file"));
    // A given chooser replaces the dialog and is not told the file type, so the suffix is
    // completed below for both.
    const std::optional<QString> path = chooser ? chooser(context, asked, proposedName)
                                                : platformChooser(context, asked, proposedName, type);
    if (!path)
        return false;
    try {
        write(type.completed(*path), bytes);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Saving the export failed: ") + QString::fromUtf8(e.what());
        if (guard)
            Toast::error(guard, Texts::pick(QStringLiteral("A fájl mentése nem sikerült: "), QStringLiteral("The file could not be saved: ")) +
                                    QString::fromUtf8(e.what()));
        return false;
    }
    // A vanished widget costs only the message: the file is written and the result is still true.
    if (guard)
        toast(guard, Texts::pick(QStringLiteral("Mentve!"), QStringLiteral("Saved!")));
    return true;
}

} // namespace orvelle
