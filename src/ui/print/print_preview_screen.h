#pragma once
// The print preview ("/print"): the current chart's page built once when the screen opens,
// shown in a preview, and printed, saved or handed to the desktop from there.
#include "io/printing/pdf_document.h"
#include "ui/widgets/controls/save_exported_file.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvelle {

class AstrogramController;
class DesktopOpener;

// What the print preview is handed; each left empty is the platform's own.
struct PrintPreviewServices {
    // Where Save puts the PDF (none: the save dialog).
    SavePathChooser chooser;
    // Shows the print dialog for the printer; true when the user chose to print (none: QPrintDialog).
    std::function<bool(QPrinter& printer, QWidget* context)> printDialog;
    // The desktop opener that Share hands the file to (none: the platform's).
    std::function<std::unique_ptr<DesktopOpener>()> opener;
    // The author field (none: the signed-in user's name, empty while nobody is signed in).
    std::function<QString()> author;
};

class PrintPreviewScreen : public QWidget {
    Q_OBJECT
public:
    // The window width at and below which the Print button floats over the page.
    static constexpr int kNarrowWidth = 650;

    explicit PrintPreviewScreen(QWidget* parent = nullptr, AstrogramController* controller = nullptr,
                                PrintPreviewServices services = {});
    ~PrintPreviewScreen() override;

    // Registers the screen for the "/print" route.
    static void registerPage();

    // The chart name as a safe file name (pdfFileName), then ".pdf".
    QString filename() const;
    // None until the page is built.
    const PdfDocument* document() const { return m_document.get(); }
    bool isNarrow() const;
    // As large as the route's box allows: the page wants the height.
    QSize sizeHint() const override { return QSize(1024, 900); }

    QToolButton* shareButton() const { return m_share; }
    QToolButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* floatingPrintButton() const { return m_floatingPrint; }
    QPrintPreviewWidget* preview() const { return m_preview; }

signals:
    // The page is built and shown.
    void documentReady();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void printPdf();
    void savePdf();
    void sharePdf();
    void updateNarrow();
    void placeFloatingButton();

    AstrogramController* m_controller;
    PrintPreviewServices m_services;
    QString m_chartName;
    std::unique_ptr<PdfDocument> m_document;
    QToolButton* m_share = nullptr;
    QToolButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_floatingPrint = nullptr;
    QWidget* m_printGap = nullptr;
    QStackedWidget* m_body = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    std::unique_ptr<QPrinter> m_previewPrinter;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace orvelle
