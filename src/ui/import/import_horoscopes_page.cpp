#include "ui/import/import_horoscopes_page.h"

#include "calc/threads.h"
#include "core/heap.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_charts_save.h"
#include "storage/events.h"
#include "ui/browser/browser_support.h"
#include "ui/import/import_chart_list.h"
#include "ui/import/import_step_indicator.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/controls/folder_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {
// What the save sends back: the rows' ids and the charts announced as saved, in the order ticked.
struct ImportSaveOutcome {
    QList<qint64> ids;
    SavedCharts charts;
};
} // namespace orvelle

Q_DECLARE_METATYPE(std::shared_ptr<orvelle::LegacyImportResult>)
Q_DECLARE_METATYPE(orvelle::ImportSaveOutcome)

namespace orvelle {

namespace {

QLabel* wrappedLabel(const QString& objectName, QWidget* parent = nullptr)
{
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString colourCss(const QColor& c)
{
    return QStringLiteral("color: %1;").arg(c.name());
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// The file kinds of a format: ".HOR, .ETD (opcionális)".
QString requirementsText(const HoroscopeFormatImporter& importer)
{
    QStringList parts;
    for (const ImportFormatFile& f : importer.fileRequirements()) {
        QString part = QLatin1Char('.') + f.extension.toUpper();
        if (!f.required)
            part += QStringLiteral(" (") + Texts::pick("opcionális", "optional") + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

void ImportHoroscopesPage::registerPage()
{
    AppRouter::registerPage(QStringLiteral("ImportHoroscopesPage"),
                            [](const RouteSettings&) -> QWidget* { return new ImportHoroscopesPage(nullptr, {}, {}, true); });
}

ImportHoroscopesPage::ImportHoroscopesPage(QWidget* parent, FolderPicker picker, ZoneLookup zones, bool inPieces)
    : QWidget(parent), m_folderPicker(std::move(picker)), m_zones(std::move(zones))
{
    if (!m_folderPicker)
        m_folderDialog = new FolderDialog(this);
    setObjectName(QStringLiteral("importHoroscopesPage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("importAppBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    m_leading = new QToolButton(bar);
    m_leading->setObjectName(QStringLiteral("importLeading"));
    m_leading->setIconSize(QSize(24, 24));
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("importTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    barRow->addWidget(m_leading);
    barRow->addWidget(m_title, 1);
    column->addWidget(bar);

    m_indicator = new ImportStepIndicator(this);
    column->addWidget(m_indicator);

    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(QStringLiteral("importSteps"));
    column->addWidget(m_steps, 1);

    connect(m_leading, &QToolButton::clicked, this, [this] { guarded(this, [this] { back(); }); });
    if (!inPieces)
        complete();
}

bool ImportHoroscopesPage::buildNextStep()
{
    // Made in the page's final place: pages made before it moves into a dialog would be styled
    // again, all of them, as it moves.
    switch (m_steps->count()) {
    case 0:
        m_steps->addWidget(buildFormatStep());
        return true;
    case 1:
        m_steps->addWidget(buildFolderStep());
        return true;
    case 2:
        m_steps->addWidget(buildChartsStep());
        return true;
    case 3:
        m_steps->addWidget(buildSuccessStep());
        retranslate();
        refresh();
        return true;
    default:
        return false;
    }
}

void ImportHoroscopesPage::complete()
{
    while (buildNextStep()) {
    }
}

bool ImportHoroscopesPage::isComplete() const
{
    return m_steps->count() >= 4;
}

bool ImportHoroscopesPage::makeNextPiece()
{
    // Made and styled whole, the four steps' pages took the turn that opens the wizard beyond a
    // frame.
    if (buildNextStep())
        return true;
    if (m_styledSteps >= m_steps->count())
        return false;
    m_steps->widget(m_styledSteps++)->ensurePolished();
    return true;
}

ImportHoroscopesPage::~ImportHoroscopesPage()
{
    // A scan still running is cancelled and its answer dropped.
    if (m_worker)
        m_worker->stop();
    // A save that committed is announced whole, even when the page goes before its end.
    if (m_toAnnounce) {
        giveSavedIds(m_savedIds.size());
        announceSaved();
    }
    // Tens of thousands of charts read took the turn that closed the wizard beyond a frame to
    // free; the memory they took goes back to the system then, as after the import itself.
    if (m_result) {
        auto* read = new LegacyImportResult(*std::exchange(m_result, std::nullopt));
        browser::releasePool().start([read] {
            const qsizetype charts = read->charts.size();
            delete read;
            Heap::giveBackAfter(charts);
        });
    }
}

QWidget* ImportHoroscopesPage::buildFormatStep()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 8, 24, 24);
    m_formatIntro = wrappedLabel(QStringLiteral("importFormatIntro"));
    column->addWidget(m_formatIntro);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    auto* list = new QWidget;
    m_formatList = new QVBoxLayout(list);
    m_formatList->setContentsMargins(0, 8, 8, 0);
    m_formatList->setSpacing(8);
    for (const HoroscopeFormatImporter* importer : LegacyHoroscopeImporter::formats()) {
        // A card-like button: the name over the file kinds, both plain labels the clicks pass.
        auto* button = new QPushButton(list);
        button->setObjectName(QStringLiteral("importFormatButton"));
        button->setProperty("variant", QStringLiteral("text"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(64);
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(16, 8, 16, 8);
        inner->setSpacing(2);
        auto* name = new QLabel(importer->displayName(), button);
        name->setObjectName(QStringLiteral("importFormatButtonName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* kinds = new QLabel(button);
        kinds->setObjectName(QStringLiteral("importFormatButtonFiles"));
        kinds->setProperty("role", QStringLiteral("hint"));
        for (QLabel* l : {name, kinds}) {
            l->setTextFormat(Qt::PlainText);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(l);
        }
        connect(button, &QPushButton::clicked, this,
                [this, importer] { guarded(this, [this, importer] { chooseFormat(importer); }); });
        m_formatButtons << button;
        m_formatList->addWidget(button);
    }
    m_formatList->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return page;
}

QWidget* ImportHoroscopesPage::buildFolderStep()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    m_folderIntro = wrappedLabel(QStringLiteral("importFolderIntro"));
    m_folderSubfolders = wrappedLabel(QStringLiteral("importFolderSubfolders"));
    m_folderSubfolders->setProperty("role", QStringLiteral("hint"));
    column->addWidget(m_folderIntro);
    column->addWidget(m_folderSubfolders);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("importFormatCard"));
    card->setProperty("role", QStringLiteral("card"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    m_folderIcon = new QLabel(card);
    auto* cardText = new QVBoxLayout;
    m_formatName = wrappedLabel(QStringLiteral("importFormatName"), card);
    QFont bold = m_formatName->font();
    bold.setBold(true);
    m_formatName->setFont(bold);
    m_formatDescription = wrappedLabel(QStringLiteral("importFormatDescription"), card);
    cardText->addWidget(m_formatName);
    cardText->addWidget(m_formatDescription);
    cardRow->addWidget(m_folderIcon, 0, Qt::AlignTop);
    cardRow->addLayout(cardText, 1);
    column->addWidget(card);

    m_chooseFolder = new QPushButton(page);
    m_chooseFolder->setObjectName(QStringLiteral("importChooseFolder"));
    connect(m_chooseFolder, &QPushButton::clicked, this, [this] { guarded(this, [this] { chooseDirectory(); }); });
    column->addWidget(m_chooseFolder, 0, Qt::AlignLeft);

    m_folderPath = wrappedLabel(QStringLiteral("importFolderPath"), page);
    m_folderPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_folderPath);
    m_statusRows = new QVBoxLayout;
    m_statusRows->setSpacing(4);
    column->addLayout(m_statusRows);
    m_folderError = wrappedLabel(QStringLiteral("importFolderError"), page);
    column->addWidget(m_folderError);
    column->addStretch(1);

    m_read = new QPushButton(page);
    m_read->setObjectName(QStringLiteral("importRead"));
    connect(m_read, &QPushButton::clicked, this, [this] { guarded(this, [this] { readFiles(); }); });
    column->addWidget(m_read, 0, Qt::AlignRight);
    return page;
}

QWidget* ImportHoroscopesPage::buildChartsStep()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    m_selectionLabel = wrappedLabel(QStringLiteral("importSelectionLabel"));
    column->addWidget(m_selectionLabel);

    auto* row = new QHBoxLayout;
    m_selectAll = new QPushButton(page);
    m_selectAll->setObjectName(QStringLiteral("importSelectAll"));
    m_selectAll->setProperty("variant", QStringLiteral("text"));
    m_clearSelection = new QPushButton(page);
    m_clearSelection->setObjectName(QStringLiteral("importClearSelection"));
    m_clearSelection->setProperty("variant", QStringLiteral("text"));
    m_readCount = new QLabel(page);
    m_readCount->setObjectName(QStringLiteral("importReadCount"));
    m_readCount->setProperty("role", QStringLiteral("hint"));
    row->addWidget(m_selectAll);
    row->addWidget(m_clearSelection);
    row->addStretch(1);
    row->addWidget(m_readCount);
    column->addLayout(row);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { guarded(this, [this] { selectAll(); }); });
    connect(m_clearSelection, &QPushButton::clicked, this, [this] { guarded(this, [this] { clearSelection(); }); });

    m_problemCard = wrappedLabel(QStringLiteral("importProblemCard"), page);
    column->addWidget(m_problemCard);

    m_model = new ImportChartListModel(this);
    m_list = new QListView(page);
    m_list->setObjectName(QStringLiteral("importChartList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ImportChartDelegate(m_list, [this](int row, bool selected) {
        guarded(this, [&] { setSelected(row, selected); });
    }));
    m_list->setMouseTracking(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(50);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; } QListView::item:hover { background: transparent; }"));
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);

    m_empty = wrappedLabel(QStringLiteral("importEmpty"), page);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    m_chartsError = wrappedLabel(QStringLiteral("importChartsError"), page);
    m_chartsError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_chartsError);

    m_saveProgress = new QProgressBar(page);
    m_saveProgress->setObjectName(QStringLiteral("importSaveProgress"));
    m_saveProgress->setTextVisible(false);
    m_saveProgress->setVisible(false);
    column->addWidget(m_saveProgress);

    m_import = new QPushButton(page);
    m_import->setObjectName(QStringLiteral("importSave"));
    connect(m_import, &QPushButton::clicked, this, [this] { guarded(this, [this] { importSelected(); }); });
    column->addWidget(m_import, 0, Qt::AlignRight);
    return page;
}

QWidget* ImportHoroscopesPage::buildSuccessStep()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    m_successIcon = new QLabel(page);
    m_successIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_successIcon);
    m_successLabel = wrappedLabel(QStringLiteral("importSuccess"), page);
    m_successLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_successLabel);
    column->addStretch(1);
    m_close = new QPushButton(page);
    m_close->setObjectName(QStringLiteral("importClose"));
    connect(m_close, &QPushButton::clicked, this, [this] { guarded(this, [this] { closePage(); }); });
    column->addWidget(m_close, 0, Qt::AlignRight);
    return page;
}

void ImportHoroscopesPage::retranslate()
{
    m_title->setText(Texts::pick("Horoszkópok importálása", "Import horoscopes"));
    m_formatIntro->setText(Texts::pick("Válaszd ki a forrás fájlformátumát.", "Choose the source file format."));
    const QList<const HoroscopeFormatImporter*>& formats = LegacyHoroscopeImporter::formats();
    for (int i = 0; i < m_formatButtons.size(); ++i) {
        const QString kinds = requirementsText(*formats[i]);
        m_formatButtons[i]->findChild<QLabel*>(QStringLiteral("importFormatButtonFiles"))->setText(kinds);
        m_formatButtons[i]->setAccessibleName(formats[i]->displayName() + QLatin1Char('\n') + kinds);
    }
    m_folderIntro->setText(Texts::pick("Válaszd ki a formátum fájljait tartalmazó mappát.",
                               "Choose the folder containing files in this format."));
    m_folderSubfolders->setText(Texts::pick("A kiválasztott mappa almappáit is átnézi.",
                                    "Subfolders of the selected folder are included."));
    m_chooseFolder->setText(Texts::pick("Mappa kiválasztása", "Choose folder"));
    m_selectAll->setText(Texts::pick("Mind kijelölése", "Select all"));
    m_clearSelection->setText(Texts::pick("Kijelölés törlése", "Clear selection"));
    m_empty->setText(Texts::pick("Nem található importálható horoszkóp.", "No horoscopes were found."));
    m_close->setText(Texts::pick("Bezárás", "Close"));
}

void ImportHoroscopesPage::refresh()
{
    const ThemeData& theme = ThemeData::current();
    const QColor text = theme.textColor.value_or(palette().windowText().color());
    const bool backArrow = m_step == 1 || m_step == 2;
    m_leading->setIcon(Icons::icon(backArrow ? Icon::back : Icon::close, text));
    m_leading->setToolTip(backArrow ? Texts::pick("Vissza", "Back") : Texts::pick("Bezárás", "Close"));
    m_leading->setEnabled(!m_busy);
    m_indicator->setStep(m_step);
    // Without a result the charts step shows the success content, as the route would.
    m_steps->setCurrentIndex(m_step == 2 && !m_result ? 3 : m_step);
    const QColor line = theme.dividerColor;
    const QString formatSheet =
        QStringLiteral("QPushButton#importFormatButton { border: 1px solid rgba(%1, %2, %3, %4); "
                       "border-radius: 8px; padding: 0px; min-height: 60px; }")
            .arg(line.red())
            .arg(line.green())
            .arg(line.blue())
            .arg(line.alpha());
    for (QPushButton* b : m_formatButtons)
        b->setEnabled(!m_busy);
    // One sheet over the buttons' list rather than one a button, each of which was a style of
    // its own to make. A sheet set again polishes again, even when it is the same.
    if (QWidget* list = m_formatButtons.isEmpty() ? nullptr : m_formatButtons.first()->parentWidget();
        list && list->styleSheet() != formatSheet)
        list->setStyleSheet(formatSheet);
    refreshFolderStep();
    refreshChartsStep();
    m_successIcon->setPixmap(Icons::pixmap(Icon::successFilled, 96, theme.primaryColor, devicePixelRatioF()));
    m_successLabel->setText(Texts::pick("Sikeresen importált képletek száma: ", "Successfully imported charts: ")
                            + QString::number(m_imported));
    prepareFolderDialog();
}

void ImportHoroscopesPage::refreshFolderStep()
{
    const ThemeData& theme = ThemeData::current();
    m_folderIcon->setPixmap(Icons::pixmap(Icon::open, 32, theme.primaryColor, devicePixelRatioF()));
    m_formatName->setText(m_importer ? m_importer->displayName() : QString());
    m_formatDescription->setText(m_importer ? (Texts::isHungarian() ? m_importer->descriptionHu()
                                                                    : m_importer->descriptionEn())
                                            : QString());
    m_chooseFolder->setEnabled(!m_busy);

    clearLayout(m_statusRows);
    m_statusLabels.clear();
    m_folderPath->setVisible(m_folder.has_value());
    m_folderPath->setText(m_folder.value_or(QString()));
    if (m_folder && m_importer) {
        for (const ImportFormatFile& kind : m_importer->fileRequirements()) {
            const int count = countExtension(kind.extension);
            const QString ext = QLatin1Char('.') + kind.extension.toUpper();
            QString line;
            QColor colour;
            Icon icon = Icon::success;
            if (count > 0) {
                line = Texts::counted(count, QString::number(count), QStringLiteral("db ") + ext + QStringLiteral(" fájl"),
                                      ext + QStringLiteral(" file"), ext + QStringLiteral(" files"));
                colour = theme.primaryColor;
            } else if (kind.required) {
                line = Texts::pick("Hiányzó ", "Missing ") + ext + Texts::pick(" fájl", " file");
                colour = theme.colorScheme.error;
                icon = Icon::error;
            } else {
                line = Texts::pick("Nincs ", "No ") + ext + Texts::pick(" fájl (opcionális)", " file (optional)");
                colour = theme.hintColor;
                icon = Icon::error;
            }
            auto* row = new QWidget;
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* iconLabel = new QLabel(row);
            iconLabel->setPixmap(Icons::pixmap(icon, 18, colour, devicePixelRatioF()));
            auto* label = new QLabel(line, row);
            label->setObjectName(QStringLiteral("importFileStatus"));
            label->setTextFormat(Qt::PlainText);
            rowLayout->addWidget(iconLabel);
            rowLayout->addWidget(label, 1);
            m_statusRows->addWidget(row);
            m_statusLabels << label;
        }
    }
    m_folderError->setVisible(m_error.has_value() && m_step == 1);
    m_folderError->setText(m_error.value_or(QString()));
    m_folderError->setStyleSheet(colourCss(theme.colorScheme.error));

    m_read->setEnabled(m_folder.has_value() && !m_busy);
    m_read->setText(m_busy && m_step == 1 ? Texts::pick("Beolvasás…", "Reading…") : Texts::pick("Horoszkópok beolvasása", "Read horoscopes"));
    m_read->setIcon(m_busy ? QIcon() : Icons::icon(Icon::import, QColor(Qt::white)));
}

void ImportHoroscopesPage::refreshChartsStep()
{
    const ThemeData& theme = ThemeData::current();
    const int importable = m_result ? m_result->importableCount() : 0;
    const QString counts = QString::number(m_selection.size()) + QStringLiteral(" / ") + QString::number(importable);
    m_selectionLabel->setText(Texts::pick("Jelöld ki az importálni kívánt képleteket (", "Select the charts to import (")
                              + counts + QStringLiteral(")."));
    m_selectAll->setEnabled(!m_busy);
    m_clearSelection->setEnabled(!m_busy);
    const int read = m_result ? int(m_result->charts.size()) : 0;
    m_readCount->setText(Texts::counted(read, "képlet", "chart", "charts"));

    const int problems = m_result ? m_result->problemCount : 0;
    m_problemCard->setVisible(m_result && !m_result->problems.isEmpty());
    m_problemCard->setText(Texts::counted(problems, "fájlt vagy rekordot", "file or record", "files or records")
                           + Texts::pick(" nem sikerült beolvasni. A részletek a lista végén láthatók.",
                                 " could not be read. Details appear after the chart list."));
    m_problemCard->setStyleSheet(QStringLiteral("QLabel { %1 border: 1px solid %2; border-radius: 8px; padding: 10px; }")
                                     .arg(colourCss(theme.colorScheme.error), theme.colorScheme.error.name()));
    const bool hasCharts = read > 0;
    m_list->setVisible(hasCharts);
    m_empty->setVisible(m_result && !hasCharts);
    // Every row is repainted on a change: not for each step of the save's progress.
    if (m_model->isBusy() != m_busy)
        m_model->setBusy(m_busy);

    m_chartsError->setVisible(m_error.has_value() && m_step == 2);
    m_chartsError->setText(m_error.value_or(QString()));
    m_chartsError->setStyleSheet(colourCss(theme.colorScheme.error));

    m_import->setEnabled(!m_selection.isEmpty() && !m_busy);
    m_import->setText(m_busy && m_step == 2 ? Texts::pick("Mentés…", "Saving…")
                                            : Texts::pick(QString(), QStringLiteral("Import "))
                          + Texts::counted(m_selection.size(), "képlet", "chart", "charts")
                          + Texts::pick(QStringLiteral(" importálása"), QString()));
    m_import->setIcon(m_busy ? QIcon() : Icons::icon(Icon::save, QColor(Qt::white)));
    refreshSaveProgress();
}

void ImportHoroscopesPage::refreshSaveProgress()
{
    const bool saving = m_busy && m_step == 2;
    m_saveProgress->setVisible(saving);
    if (!saving)
        return;
    // Once every chart is computed, the one write that follows has no steps to show.
    if (m_saveDone >= m_saveTotal) {
        m_saveProgress->setRange(0, 0);
    } else {
        m_saveProgress->setRange(0, std::max(1, m_saveTotal));
        m_saveProgress->setValue(m_saveDone);
    }
}

int ImportHoroscopesPage::countExtension(const QString& extension) const
{
    if (!m_folder)
        return 0;
    return int(ImportFileUtils::filesWithExtension(m_folderFiles, extension).size());
}

void ImportHoroscopesPage::openStep(int step)
{
    m_step = step;
    refresh();
}

void ImportHoroscopesPage::prepareFolderDialog()
{
    // The folder dialog is made ahead, for the folder it would open in, while the formats stand
    // too: made after the format's click it was a turn of its own just after it. A format chosen
    // starts from no folder.
    if (!m_folderDialog)
        return;
    if (m_step == 0)
        m_folderDialog->prepareSoon(QDir::homePath());
    else if (m_step == 1)
        m_folderDialog->prepareSoon(folderStart());
}

QString ImportHoroscopesPage::folderStart() const
{
    // Without a folder of its own the dialog would open in the program's working folder.
    return m_folder.value_or(QDir::homePath());
}

void ImportHoroscopesPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ImportHoroscopesPage::back()
{
    if (m_busy)
        return;
    if (m_step == 1 || m_step == 2) {
        m_step -= 1;
        m_error.reset();
        refresh();
        return;
    }
    closePage();
}

void ImportHoroscopesPage::closePage()
{
    if (AppDialog* dialog = AppDialog::of(this)) {
        m_dialog = nullptr; // a close of our own is not refused
        dialog->closeWith();
    } else if (Navigator* nav = Navigator::of(this); nav && nav->canPop()) {
        nav->pop();
    } else {
        close();
    }
}

void ImportHoroscopesPage::chooseFormat(const HoroscopeFormatImporter* importer)
{
    if (m_busy || !importer)
        return;
    m_importer = importer;
    m_folder.reset();
    m_folderFiles.clear();
    m_result.reset();
    m_error.reset();
    m_selection.clear();
    m_model->setSource(nullptr, nullptr);
    openStep(1);
}

void ImportHoroscopesPage::chooseDirectory()
{
    if (m_busy)
        return;
    const QString title = Texts::pick("Válaszd ki az importálandó mappát", "Choose the folder to import");
    const QString start = folderStart();
    QPointer<ImportHoroscopesPage> self(this);
    std::optional<QString> chosen;
    try {
        chosen = m_folderPicker ? m_folderPicker(this, title, start) : m_folderDialog->choose(title, start);
    } catch (const std::exception& e) {
        if (!self)
            return;
        m_error = importErrorText(e);
        refresh();
        return;
    }
    if (!self)
        return;
    if (!chosen) {
        prepareFolderDialog();
        return;
    }
    m_folder = *chosen;
    // Listed once per choice; the counts of the status rows come from this listing.
    try {
        m_folderFiles = ImportFileUtils::listFiles(*chosen);
    } catch (const std::exception&) {
        m_folderFiles.clear();
    }
    m_result.reset();
    m_error.reset();
    m_selection.clear();
    m_model->setSource(nullptr, nullptr);
    refresh();
}

void ImportHoroscopesPage::readFiles()
{
    if (m_busy || !m_importer || !m_folder)
        return;
    m_error.reset();
    setBusy(true);
    startWorker();
    const qint64 request = ++m_request;
    const QString folder = *m_folder;
    const HoroscopeFormatImporter* importer = m_importer;
    ZoneLookup lookup = m_zones ? m_zones : ImportContext::standard().zoneLookup;
    m_worker->post([request, folder, importer, lookup](const WorkerThread::Job& job) {
        ImportContext context{lookup, [&job] { return job.cancelled(); }};
        try {
            auto result = std::make_shared<LegacyImportResult>(
                LegacyHoroscopeImporter::scanDirectory(folder, *importer, context));
            job.send({QStringLiteral("ready"), QVariant::fromValue(result), request});
        } catch (const std::exception& e) {
            job.send({QStringLiteral("error"), shortImportError(e), request});
        }
    });
}

void ImportHoroscopesPage::startWorker()
{
    if (m_worker)
        return;
    m_worker = new WorkerThread(this);
    connect(m_worker, &WorkerThread::message, this,
            [this](const WorkerMessage& m) { guarded(this, [&] { onWorkerMessage(m); }); });
}

void ImportHoroscopesPage::onWorkerMessage(const WorkerMessage& message)
{
    // The worker's own catch answers without a request id; while a read runs it can only be
    // that read's.
    const bool current = message.requestId == m_request
        || (message.requestId == 0 && message.id == QLatin1String("error"));
    if (!current || !m_busy)
        return;
    if (message.id == QLatin1String("ready")) {
        const auto result = message.value.value<std::shared_ptr<LegacyImportResult>>();
        // Taken over, not copied: the first change of a copy of tens of thousands of charts
        // copies them all.
        m_result = result ? std::move(*result) : LegacyImportResult{};
        selectImportable();
        m_model->setSource(&*m_result, &m_selection);
        m_busy = false;
        openStep(2);
        return;
    }
    if (message.id == QLatin1String("saving")) {
        m_saveDone = message.value.toInt();
        refreshSaveProgress();
        return;
    }
    if (message.id == QLatin1String("saved")) {
        tookSaved(message.value.value<ImportSaveOutcome>());
        return;
    }
    if (message.id == QLatin1String("saveError")) {
        m_error = message.value.toString();
        setBusy(false);
        return;
    }
    // The worker's own catch gives the bare text of any other failure.
    m_error = shortImportError(message.value.toString());
    setBusy(false);
}

void ImportHoroscopesPage::selectImportable()
{
    m_selection.clear();
    const QList<ImportedChart>& charts = std::as_const(*m_result).charts;
    for (int i = 0; i < charts.size(); ++i)
        if (charts[i].importable)
            m_selection << i;
}

void ImportHoroscopesPage::selectAll()
{
    if (m_busy || !m_result)
        return;
    selectImportable();
    m_model->selectionChanged();
    refresh();
}

void ImportHoroscopesPage::clearSelection()
{
    if (m_busy)
        return;
    m_selection.clear();
    m_model->selectionChanged();
    refresh();
}

void ImportHoroscopesPage::setSelected(int index, bool selected)
{
    if (m_busy || !m_result || index < 0 || index >= m_result->charts.size()
        || !std::as_const(*m_result).charts[index].importable)
        return;
    m_selection.removeAll(index);
    if (selected)
        m_selection << index;
    m_model->selectionChanged();
    refresh();
}

void ImportHoroscopesPage::importSelected()
{
    if (m_busy || !m_result || m_selection.isEmpty())
        return;
    m_error.reset();
    m_saveDone = 0;
    m_saveTotal = int(m_selection.size());
    setBusy(true);
    // The worker copies, computes and saves, a batch at a time; the page's charts take their ids
    // when it is done. Ten thousand copies are a frame's time and more: they are made there too,
    // from charts that nothing changes while the page is busy, and so is the list of the charts
    // ticked: a handle taken of each of tens of thousands of charts is a frame's time too. The
    // page's list is shared with the job, never copied: the page reads it only while shared.
    const QList<ImportedChart> charts = m_result->charts;
    const QList<int> selection = m_selection;
    startWorker();
    const qint64 request = ++m_request;
    m_worker->post([request, charts, selection](const WorkerThread::Job& job) {
        QList<RadixHoroscopePtr> picked;
        picked.reserve(selection.size());
        for (int i : selection)
            picked << charts[i].horoscope;
        int shown = -1;
        WorkerMessage outcome;
        try {
            const QList<qint64> ids =
                ImportedChartsSave::save(picked, [&job] { return job.cancelled(); }, [&](int done, int total) {
                    // A step of the bar at most each hundredth, not a message per chart.
                    const int hundredths = done * 100 / total;
                    if (hundredths != shown) {
                        shown = hundredths;
                        job.send({QStringLiteral("saving"), done, request});
                    }
                });
            // The announcement's list is made here too, for the same reason.
            outcome = {QStringLiteral("saved"),
                       QVariant::fromValue(ImportSaveOutcome{ids, SavedCharts(picked.cbegin(), picked.cend())}), request};
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Import save failed: ") + QString::fromUtf8(e.what());
            outcome = {QStringLiteral("saveError"), importErrorText(e), request};
        }
        // What the import's batches took is free by now, saved or not. Given back before the
        // page hears of it, so that closing the page never waits for this.
        Heap::giveBackAfter(picked.size());
        job.send(outcome);
    });
}

void ImportHoroscopesPage::tookSaved(ImportSaveOutcome saved)
{
    // The end of a save of tens of thousands of charts held the window beyond a frame: the ids
    // are given a slice a turn, the success step shows in a turn of its own, and the start page
    // builds itself again for the announcement in a later one still.
    m_savedIds = std::move(saved.ids);
    m_idsGiven = 0;
    m_toAnnounce = std::move(saved.charts);
    takeSavedIds();
}

void ImportHoroscopesPage::takeSavedIds()
{
    constexpr qsizetype kIdsPerTurn = 5000;
    if (!m_toAnnounce)
        return;
    if (m_idsGiven < m_savedIds.size()) {
        giveSavedIds(m_idsGiven + kIdsPerTurn);
        QTimer::singleShot(0, this, [this] { guarded(this, [this] { takeSavedIds(); }); });
        return;
    }
    m_imported = int(m_toAnnounce->size());
    m_busy = false;
    openStep(3);
    announceSaved();
}

void ImportHoroscopesPage::giveSavedIds(qsizetype upTo)
{
    // Read through the list the job may still share: a change would copy it whole.
    const QList<ImportedChart>& charts = std::as_const(*m_result).charts;
    const qsizetype end = std::min({upTo, m_savedIds.size(), m_selection.size()});
    for (; m_idsGiven < end; ++m_idsGiven) {
        RadixHoroscope& chart = *charts[m_selection[m_idsGiven]].horoscope;
        chart.id = m_savedIds[m_idsGiven];
        chart.isModified = false;
        chart.originalDateTime = chart.dateTime;
    }
    if (m_idsGiven >= std::min(m_savedIds.size(), m_selection.size()))
        m_idsGiven = m_savedIds.size();
}

void ImportHoroscopesPage::announceSaved()
{
    // One announcement for the whole import: one per chart had the recent list read and the
    // start page built again for each of them. Raised from the application, not the page, so
    // that a wizard closed at once still announces; the bus delivers it a turn later again.
    QTimer::singleShot(0, QCoreApplication::instance(), [charts = *std::exchange(m_toAnnounce, std::nullopt)]() mutable {
        Events::trigger(QStringLiteral("horoscope.saved"), charts);
        // Once the wizard has closed, the last handles of the charts may be these: they go on
        // the release thread once the bus has let go of its own.
        afterDeliveries([charts = std::move(charts)]() mutable { browser::freeOffThread(std::move(charts)); });
    });
    m_savedIds = {};
}

void ImportHoroscopesPage::showEvent(QShowEvent* event)
{
    // Shown anywhere but in a dialog that made it in pieces first (a page in a narrow window),
    // it is made whole as it shows.
    complete();
    QWidget::showEvent(event);
    // Escape and a click beside the dialog are a pop from outside: the page goes back instead.
    if (AppDialog* dialog = AppDialog::of(this); dialog && dialog != m_dialog) {
        m_dialog = dialog;
        dialog->installEventFilter(this);
    }
}

void ImportHoroscopesPage::keyPressEvent(QKeyEvent* event)
{
    // Shown as a page in a narrow window there is no dialog to take Escape: the page goes back
    // itself, step by step and out, as the dialog form does.
    if (event->key() == Qt::Key_Escape && !AppDialog::of(this)) {
        guarded(this, [this] { back(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ImportHoroscopesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && current.row() < m_model->chartCount()) {
            if (key->key() == Qt::Key_Space) {
                guarded(this, [&] { setSelected(current.row(), !m_selection.contains(current.row())); });
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_model->toggleExpanded(current.row());
                return true;
            }
        }
    }
    if (m_dialog && watched == m_dialog) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            guarded(this, [this] { back(); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* dialog = static_cast<AppDialog*>(m_dialog.data());
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (!dialog->box()->geometry().contains(at)) {
                guarded(this, [this] { back(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ImportHoroscopesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        if (isComplete()) {
            retranslate();
            refresh();
        }
    }
}

} // namespace orvelle
