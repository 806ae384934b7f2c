#pragma once
// Saving bytes an export made: the save dialog ("Kimeneti fájl kiválasztása", proposing a name
// made from the chart and the view, in the folder last saved to or the documents folder), then
// the file written whole through QSaveFile. "Mentve!" is shown
// only once the file is in place; a failure shows an error toast and leaves any earlier file
// untouched.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvelle {

// Asks for the path to save to; none when the user cancels. None at all: the platform's save
// dialog asks.
using SavePathChooser = std::function<std::optional<QString>(QWidget* context, const QString& title,
                                                             const QString& proposedName)>;

// The kind of file a save writes: the save dialog's filter, and the suffix a chosen name that
// does not end in it gets (a typed "chart" lands as "chart.pdf").
struct ExportFileType {
    QString filter;
    QString suffix;

    static ExportFileType xlsx() { return {QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx")}; }
    static ExportFileType pdf() { return {QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")}; }
    // The path with the suffix added when it does not already end in it.
    QString completed(const QString& path) const;
};

class SaveExportedFile {
public:
    // Builds the bytes, asks chooser for the path (the dialog titled title, or "Kimeneti fájl
    // kiválasztása" when empty) and writes them. A failure of the build or the write is shown
    // in an error toast and logged; true only when the file was written.
    static bool save(QWidget* context, const std::function<QByteArray()>& build,
                     const QString& proposedName = QStringLiteral("export.xlsx"),
                     const ExportFileType& type = ExportFileType::xlsx(), const QString& title = {},
                     const SavePathChooser& chooser = {});
    // Writes the bytes atomically; an Error with the reason when that fails.
    static void write(const QString& path, const QByteArray& bytes);

    // The name a save proposes for an export of view ("Transits - 2024. 03. 05. ..."): the current
    // chart's name, " - " and the view, made a safe file name with the type's suffix.
    static QString proposedName(const QString& view, const ExportFileType& type = ExportFileType::xlsx());
    // The folder the save dialog opens in: the one last saved to in this run while it exists,
    // else the user's documents folder, else the home folder; never the working folder.
    static QString startFolder();
};

} // namespace orvelle
