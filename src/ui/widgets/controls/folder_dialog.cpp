#include "ui/widgets/controls/folder_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace orvelle {

namespace {

// A page still this long after the step that wants a folder is taken to be read by a person.
constexpr int kPrepareAfterMs = 250;

} // namespace

void FolderDialog::prepareShared(int piece)
{
    QStyle* style = QApplication::style();
    switch (piece) {
    case 0:
        // The buttons' pictures; the application's style keeps them once read.
        for (const QStyle::StandardPixmap picture :
             {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent,
              QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
              QStyle::SP_DialogOpenButton, QStyle::SP_DialogCancelButton})
            style->standardIcon(picture);
        break;
    case 1:
        // The files' and places' pictures.
        for (const QStyle::StandardPixmap picture :
             {QStyle::SP_ComputerIcon, QStyle::SP_DesktopIcon, QStyle::SP_TrashIcon, QStyle::SP_DriveCDIcon,
              QStyle::SP_DriveFDIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DriveNetIcon, QStyle::SP_DirIcon,
              QStyle::SP_DirOpenIcon, QStyle::SP_DirClosedIcon, QStyle::SP_FileIcon, QStyle::SP_FileLinkIcon,
              QStyle::SP_DirLinkIcon})
            style->standardIcon(picture);
        break;
    default: {
        // The file types, the file model's first folder and the dialog's stored state.
        QMimeDatabase().mimeTypeForFile(QDir::homePath());
        QFileSystemModel model;
        model.setRootPath(QDir::homePath());
        model.index(QDir::homePath());
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value(QStringLiteral("FileDialog/history"));
        break;
    }
    }
}

FolderDialog::FolderDialog(QWidget* page) : QObject(page), m_page(page)
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(kPrepareAfterMs);
    connect(&m_soon, &QTimer::timeout, this, [this] {
        if (m_ready || !m_page || !m_page->isVisible())
            return;
        m_ready = make(m_start);
    });
}

QFileDialog* FolderDialog::make(const QString& start)
{
    // As the toolkit's own folder question makes it.
    auto* dialog = new QFileDialog(m_page, QString(), start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

void FolderDialog::prepareSoon(const QString& start)
{
    if (m_ready && m_start == start)
        return;
    // One made for another folder goes; a choice before it has gone makes its own.
    if (m_ready)
        m_ready->deleteLater();
    m_ready = nullptr;
    m_start = start;
    m_soon.start();
}

std::optional<QString> FolderDialog::choose(const QString& title, const QString& start)
{
    m_soon.stop();
    QPointer<QFileDialog> dialog = m_ready && m_start == start ? m_ready.data() : nullptr;
    if (m_ready && !dialog)
        m_ready->deleteLater();
    m_ready = nullptr;
    if (!dialog)
        dialog = make(start);
    dialog->setWindowTitle(title);
    std::optional<QString> chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    // Let go of on a later turn: the dialog writes its state back as it goes.
    if (dialog)
        dialog->deleteLater();
    if (chosen && chosen->isEmpty())
        chosen.reset();
    return chosen;
}

} // namespace orvelle
