/*
 * Carries an export from building its bytes to a finished file. save() builds first and asks for a
 * path afterwards, so a failed build never opens a dialog. The chosen path gets its suffix, the
 * bytes are written, and only then is the folder remembered in a static that startFolder() reads
 * for the next dialog. Failures of the build and the write arrive as exceptions, which save() logs
 * and turns into a toast.
 */
#include "ui/widgets/controls/save_exported_file.h"

#include "core/file_names.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/whole_file.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/overlays/toast.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace orvelle {

namespace {

// Empty until a save has succeeded. It returns a reference so that save() can assign through it.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

// The dialog adds the suffix to a name typed without it, so it is also the dialog that asks
// before that file is overwritten.
std::optional<QString> platformChooser(QWidget* context, const QString& title, const QString& proposedName,
                                       const ExportFileType& type)
{
    QFileDialog dialog(context, title, safeFilePath(SaveExportedFile::startFolder(), proposedName), type.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(type.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString ExportFileType::completed(const QString& path) const
{
    // Case is ignored: for "pdf", "chart.PDF" stays as it is, while "chart.txt" becomes
    // "chart.txt.pdf".
    const QString ending = QLatin1Char('.') + suffix;
    return path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending;
}

void SaveExportedFile::write(const QString& path, const QByteArray& bytes)
{
    // Nothing is caught here, so a direct caller must handle the exception that save() handles for
    // itself.
    writeWholeFile(path, [&] { return bytes; });
}

QString SaveExportedFile::proposedName(const QString& view, const ExportFileType& type)
{
    const HoroscopePtr chart = HoroscopeManager::current();
    // Without a current chart, or with a blank name, the view stands alone as the file name.
    const QString name = chart ? chart->name().trimmed() : QString();
    return safeFileName(name.isEmpty() ? view : name + QStringLiteral(" - ") + view, type.suffix,
                        QStringLiteral("export"));
}

QString SaveExportedFile::startFolder()
{
    // Checked on each call, as the folder may have been deleted or its drive removed since the
    // last save.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

bool SaveExportedFile::save(QWidget* context, const std::function<QByteArray()>& build, const QString& proposedName,
                            const ExportFileType& type, const QString& title, const SavePathChooser& chooser)
{
    // The dialog runs its own event loop, in which the context may be destroyed; the guard then
    // reads null and the toasts are skipped.
    QPointer<QWidget> guard(context);
    QByteArray bytes;
    try {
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
    const std::optional<QString> path = chooser ? chooser(context, asked, proposedName)
                                                : platformChooser(context, asked, proposedName, type);
    // A cancel shows no toast and logs nothing, and the caller cannot tell it from a failure by
    // the result.
    if (!path)
        return false;
    // A chooser passed in may return a name without a suffix, so the path is completed here
    // whoever supplied it.
    const QString target = type.completed(*path);
    try {
        write(target, bytes);
        // Reached only when the write did not throw, so a failed save leaves the next dialog's
        // folder unchanged.
        lastFolder() = QFileInfo(target).absolutePath();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Saving the export failed: ") + QString::fromUtf8(e.what());
        if (guard)
            Toast::error(guard, Texts::pick(QStringLiteral("A fájl mentése nem sikerült: "), QStringLiteral("The file could not be saved: ")) +
                                    QString::fromUtf8(e.what()));
        return false;
    }
    if (guard)
        toast(guard, Texts::pick(QStringLiteral("Mentve!"), QStringLiteral("Saved!")));
    return true;
}

} // namespace orvelle
