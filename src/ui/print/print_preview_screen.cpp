/*
 * Builds the PDF page of the current chart and offers it for preview, printing, saving and
 * sharing. The constructor lays out the bar and a spinner, then queues buildPage, which fills
 * m_document and swaps the preview in. Until m_document is set, the print, save and share actions
 * return at once. All three, like the preview, draw on that one document, so a chart changed later
 * doesn't alter them. A second path follows the window's width and decides which of the two Print
 * buttons shows.
 */
#include "ui/print/print_preview_screen.h"

#include "core/file_names.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "io/printing/pdf_pages.h"
#include "online/user.h"
#include "storage/horoscope.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_back_button.h"
#include "ui/widgets/style/font_size.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/platform/desktop_opener.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/fonts.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef ORVELLE_VERSION
// Stands in when the build defines no version. It must be a string literal, because buildPage
// wraps it in QStringLiteral for the PDF's info.
#define ORVELLE_VERSION "0.0.0"
#endif

namespace orvelle {

namespace {

// Shared files live in a folder of the run that only the user can read, removed at exit.
QTemporaryDir& shareFolder()
{
    // Made at the first share and kept until exit, not tied to a screen: the program that opened
    // the file may still read it after the preview has closed.
    static QTemporaryDir dir;
    return dir;
}

QColor windowTextColor(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

} // namespace

void PrintPreviewScreen::registerPage()
{
    AppRouter::registerPage(QStringLiteral("PrintPreviewScreen"),
                            [](const RouteSettings&) -> QWidget* { return new PrintPreviewScreen(); });
}

PrintPreviewScreen::PrintPreviewScreen(QWidget* parent, AstrogramController* controller, PrintPreviewServices services)
    : QWidget(parent), m_controller(controller ? controller : &AstrogramController::instance()),
      m_services(std::move(services))
{
    // The controller is borrowed, never deleted here; a null one means the shared instance.
    setObjectName(QStringLiteral("printPreviewScreen"));
    // The route's box is transparent; the screen is the surface.
    setAutoFillBackground(true);
    if (const HoroscopePtr current = m_controller->currentChart())
        m_chartName = current->name();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("printPreviewAppBar"));
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(new RouteBackButton(this, bar));
    auto* title = new QLabel(Texts::pick("Nyomtatási kép", "Print preview"), bar);
    title->setFont(scaledFont(title->font(), 1.4));
    barLayout->addWidget(title);
    barLayout->addStretch(1);

    // Read once, so the icons keep the text colour the screen had when it was made.
    const QColor iconColor = windowTextColor(this);
    m_share = new QToolButton(bar);
    m_share->setObjectName(QStringLiteral("printShare"));
    m_share->setAutoRaise(true);
    m_share->setIcon(Icons::icon(Icon::openExternal, iconColor));
    m_share->setToolTip(Texts::pick("Megosztás", "Share"));
    barLayout->addWidget(m_share);
    m_save = new QToolButton(bar);
    m_save->setObjectName(QStringLiteral("printSave"));
    m_save->setAutoRaise(true);
    m_save->setIcon(Icons::icon(Icon::save, iconColor));
    m_save->setToolTip(Texts::pick("Mentés", "Save"));
    barLayout->addWidget(m_save);
    // A widget, not layout spacing, so that updateNarrow can hide it together with the Print
    // button.
    m_printGap = new QWidget(bar);
    m_printGap->setFixedWidth(16);
    barLayout->addWidget(m_printGap);
    m_print = new QPushButton(Icons::icon(Icon::print, iconColor), Texts::pick("Nyomtatás", "Print"), bar);
    m_print->setObjectName(QStringLiteral("printPrint"));
    barLayout->addWidget(m_print);
    root->addWidget(bar);

    m_body = new QStackedWidget(this);
    auto* waiting = new QWidget(m_body);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addStretch(1);
    waitingLayout->addWidget(new BusySpinner(40, waiting), 0, Qt::AlignCenter);
    waitingLayout->addStretch(1);
    m_body->addWidget(waiting);
    root->addWidget(m_body, 1);

    // Kept out of the layouts so it can lie over the page; placeFloatingButton sets its position
    // by hand.
    m_floatingPrint = new QPushButton(Icons::icon(Icon::print, iconColor), Texts::pick("Nyomtatás", "Print"), this);
    m_floatingPrint->setObjectName(QStringLiteral("printFloating"));
    m_floatingPrint->setProperty("role", QStringLiteral("fab"));
    m_floatingPrint->setAttribute(Qt::WA_StyledBackground);
    m_floatingPrint->setMinimumHeight(48);
    m_floatingPrint->hide();

    connect(m_share, &QToolButton::clicked, this, [this] { guarded(this, [this] { sharePdf(); }); });
    connect(m_save, &QToolButton::clicked, this, [this] { guarded(this, [this] { savePdf(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { guarded(this, [this] { printPdf(); }); });
    connect(m_floatingPrint, &QPushButton::clicked, this, [this] { guarded(this, [this] { printPdf(); }); });

    // Started once the screen is up, so the spinner shows while the page is built; a screen
    // closed before then never builds.
    QTimer::singleShot(0, this, [this] { guarded(this, [this] { buildPage(); }); });
}

PrintPreviewScreen::~PrintPreviewScreen() = default;

QString PrintPreviewScreen::filename() const
{
    return pdfFileName(m_chartName);
}

bool PrintPreviewScreen::isNarrow() const
{
    // The limit itself counts as narrow: a window 650 wide floats the button, one of 651 doesn't.
    return window()->width() <= kNarrowWidth;
}

// Chooses the page by what is on the wheel: a stored pair gives its own two charts, a synastry
// wheel without a pair has its outer chart put together here, and all else prints as a single
// chart.
void PrintPreviewScreen::buildPage()
{
    QPointer<PrintPreviewScreen> alive(this);
    Fonts::load();
    // The fonts must be loaded before the glyph family is asked for, as the page is built with
    // that name.
    const QString glyphs = Fonts::glyphFamily();
    const QString author = m_services.author ? m_services.author() : User::name;
    PdfInfo info = pdfChartInfo(m_chartName, author, QStringLiteral(ORVELLE_VERSION));

    AstrogramController& controller = *m_controller;
    const HoroscopePtr current = m_controller->currentChart();
    std::optional<PdfPage> page;
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current)) {
        page = buildPdfSynastryPage(controller, *pair->inner, *pair->outer, glyphs);
    } else if (controller.type() == AstrogramType::synastry) {
        // The current chart isn't a pair here, so the outer side exists only as the wheel's
        // calculated result.
        const RadixHoroscopePtr inner = RadixHoroscope::inUse(current, controller.synastryPaintMode());
        const std::optional<CalculationResult>& outerResult = controller.outerResult();
        if (!inner || !outerResult)
            throw std::runtime_error("The wheel has no outer chart");
        // The outer chart is a copy of the inner one with its name, time, place and result
        // replaced; whatever isn't set here carries over from the inner chart.
        RadixHoroscope::CopyOptions o;
        o.name = controller.title();
        o.dateTime = outerResult->dateTime;
        o.location = outerResult->location;
        o.result = *outerResult;
        const RadixHoroscope outer = inner->copyWith(o);
        page = buildPdfSynastryPage(controller, *inner, outer, glyphs);
    } else {
        page = buildPdfRadixPage(controller, glyphs);
    }
    if (!alive)
        return;
    // Set only after the page is complete. If building throws, m_document stays null, the spinner
    // stays up and the actions keep returning early.
    m_document = std::make_unique<PdfDocument>(std::move(info), std::move(*page));

    // Recorded at the printer's fine resolution, as Print paints: at the screen's the page's
    // clip is held to whole screen pixels and shaves the last mark off a line that ends at the
    // content's right edge, which the PDF shows whole.
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The layout is set before the preview widget takes the printer, so its pages are laid out
    // with the PDF's page setup from the start.
    setPdfPageLayout(*m_previewPrinter);
    m_preview = new QPrintPreviewWidget(m_previewPrinter.get(), m_body);
    m_preview->setObjectName(QStringLiteral("printPreview"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    // Connected before updatePreview, which asks for the painting through this signal. The same
    // print call serves the paper, so both come from one drawing routine.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        guarded(this, [&] { m_document->print(*printer); });
    });
    m_body->addWidget(m_preview);
    m_body->setCurrentWidget(m_preview);
    m_preview->updatePreview();
    emit documentReady();
}

void PrintPreviewScreen::printPdf()
{
    if (!m_document)
        return;
    QPointer<PrintPreviewScreen> alive(this);
    // A fresh printer for each job, so choices made in the dialog don't leak into the preview's
    // printer or the next print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(filename());
    setPdfPageLayout(printer);
    // A copy: the screen may be gone when the dialog returns.
    const auto printDialog = m_services.printDialog;
    // The dialog runs its own event loop, in which the screen can be closed; m_document may be
    // touched only after the check of alive below.
    const bool chosen = printDialog ? printDialog(printer, this) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!chosen || !alive)
        return;
    // Caught here rather than left to the guard around the click, so the user gets a message about
    // printing; the return keeps "Printed!" from following it.
    try {
        m_document->print(printer);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Printing failed: ") + QString::fromUtf8(e.what());
        Toast::error(this, Texts::pick("A nyomtatás nem sikerült", "Printing failed"));
        return;
    }
    toast(this, Texts::pick("Kinyomtatva!", "Printed!"));
}

void PrintPreviewScreen::savePdf()
{
    if (!m_document)
        return;
    // The chart's file name is only the suggestion; the chooser from the services, when set,
    // decides the path in place of the save dialog.
    SaveExportedFile::save(this, [this] { return m_document->save(); }, filename(), ExportFileType::pdf(),
                           Texts::pick("Válassza ki a kimeneteli fájlt:", "Please select an output file:"), m_services.chooser);
}

void PrintPreviewScreen::sharePdf()
{
    if (!m_document)
        return;
    // Linux has no share sheet: the file goes to the desktop's program for PDFs.
    QTemporaryDir& folder = shareFolder();
    if (!folder.isValid())
        throw std::runtime_error("No private temporary folder");
    // The name comes from the chart (an imported file, the sync service): it stays in the folder.
    const QString path = safeFilePath(folder.path(), m_chartName, QStringLiteral("pdf"));
    // Written in full before the opener is called, since the other program reads it from disk.
    SaveExportedFile::write(path, m_document->save());
    // A service set by the caller replaces the platform's opener. A null opener and a refused file
    // end in the same message.
    const std::unique_ptr<DesktopOpener> opener = m_services.opener ? m_services.opener() : DesktopOpener::create();
    if (!opener || !opener->openFile(path)) {
        qCWarning(lcUi).noquote() << QStringLiteral("Sharing the PDF failed: no program took ") + QDir::toNativeSeparators(path);
        Toast::error(this, Texts::pick("A fájl megnyitása nem sikerült", "The file could not be opened"));
    }
}

// Exactly one of the two Print buttons is shown at a time. The floating one is sized, placed and
// raised again on each call, since the screen may have changed size under it.
void PrintPreviewScreen::updateNarrow()
{
    const bool narrow = isNarrow();
    m_print->setVisible(!narrow);
    m_printGap->setVisible(!narrow);
    m_floatingPrint->setVisible(narrow);
    if (narrow) {
        m_floatingPrint->adjustSize();
        placeFloatingButton();
        m_floatingPrint->raise();
    }
}

void PrintPreviewScreen::placeFloatingButton()
{
    // At least 48 high, 16 in from the right and bottom edges: in a screen of 640 by 700, a hint
    // of 110 by 40 becomes 110 by 48 at (514, 636).
    const QSize s = m_floatingPrint->sizeHint().expandedTo(QSize(0, 48));
    m_floatingPrint->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
}

void PrintPreviewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateNarrow();
}

void PrintPreviewScreen::showEvent(QShowEvent* event)
{
    // The window is known for certain only once the screen is shown, so the filter is installed
    // here and not in the constructor. A screen that is its own window needs none: its resizeEvent
    // covers it.
    QWidget::showEvent(event);
    // The narrow rule reads the window, which may resize while the route's box does not.
    if (window() != this && m_watchedWindow != window()) {
        // After a move to another window the old one must stop reporting, and the filter follows
        // to the new one.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    updateNarrow();
}

bool PrintPreviewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks on: the event goes to the base class, so the window still handles its own resize.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateNarrow();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
