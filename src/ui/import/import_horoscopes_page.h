#pragma once
// The import wizard of route "/import": a format of the registry, a folder, the charts read
// from it, and the chosen ones saved into the chart store. The folder is read by the page's
// worker, and so is the save: each chart computed for the rows the detailed search reads, then all
// stored in one transaction.
#include "io/import/legacy_horoscope_importer.h"
#include "storage/events.h"
#include "ui/widgets/overlays/app_dialog.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvelle {

class FolderDialog;
class ImportChartListModel;
struct ImportSaveOutcome;
class ImportStepIndicator;
class WorkerThread;
struct WorkerMessage;

class ImportHoroscopesPage : public QWidget, public MadeInPieces {
    Q_OBJECT
public:
    // The folder picker: title and starting folder in, the chosen folder out (none when
    // cancelled); it may throw.
    using FolderPicker = std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                                              const QString& start)>;

    // picker: none, the platform's folder dialog; zones, the zone lookup of the scans: none, the
    // offline boundary lookup. inPieces: the steps' pages are made later, a piece a turn by the
    // dialog that holds the page (see makeNextPiece), else all at once as the page shows.
    explicit ImportHoroscopesPage(QWidget* parent = nullptr, FolderPicker picker = {}, ZoneLookup zones = {},
                                  bool inPieces = false);
    ~ImportHoroscopesPage() override;

    // Registers the page for "/import", which turns on the drawer's entry.
    static void registerPage();

    // In a dialog's box: makes the next step's page, then styles each, while the dialog waits to
    // show the wizard.
    bool makeNextPiece() override;

    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    const HoroscopeFormatImporter* importer() const { return m_importer; }
    const std::optional<QString>& folder() const { return m_folder; }
    const std::optional<LegacyImportResult>& result() const { return m_result; }
    // Indexes into the result's charts, in the order they were ticked.
    const QList<int>& selection() const { return m_selection; }
    const std::optional<QString>& errorText() const { return m_error; }
    int importedCount() const { return m_imported; }

    // The step actions, as the buttons run them.
    void back();
    void chooseFormat(const HoroscopeFormatImporter* importer);
    void chooseDirectory();
    void readFiles();
    void importSelected();
    void selectAll();
    void clearSelection();
    // Ticks or unticks a chart; an unimportable chart or a busy page changes nothing.
    void setSelected(int index, bool selected);

    // Widgets the tests drive.
    QToolButton* leadingButton() const { return m_leading; }
    QList<QPushButton*> formatButtons() const { return m_formatButtons; }
    QPushButton* chooseFolderButton() const { return m_chooseFolder; }
    QPushButton* readButton() const { return m_read; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* clearSelectionButton() const { return m_clearSelection; }
    QPushButton* importButton() const { return m_import; }
    QProgressBar* saveProgress() const { return m_saveProgress; }
    QPushButton* closeButton() const { return m_close; }
    QListView* chartList() const { return m_list; }
    QLabel* selectionLabel() const { return m_selectionLabel; }
    QLabel* stepOneError() const { return m_folderError; }
    QLabel* stepTwoError() const { return m_chartsError; }
    QLabel* problemCard() const { return m_problemCard; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* successLabel() const { return m_successLabel; }
    QList<QLabel*> fileStatusLabels() const { return m_statusLabels; }
    ImportStepIndicator* stepIndicator() const { return m_indicator; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the next step's page; false when all four stand.
    bool buildNextStep();
    void complete();
    bool isComplete() const;
    QWidget* buildFormatStep();
    QWidget* buildFolderStep();
    QWidget* buildChartsStep();
    QWidget* buildSuccessStep();
    void openStep(int step);
    // Has the folder dialog made while the folder step stands idle.
    void prepareFolderDialog();
    // The folder the folder dialog opens in.
    QString folderStart() const;
    void refresh();
    void refreshFolderStep();
    void refreshChartsStep();
    void refreshSaveProgress();
    void retranslate();
    void setBusy(bool busy);
    void startWorker();
    void onWorkerMessage(const WorkerMessage& message);
    // The worker's save committed: the page's charts take the ids of their saved copies, a
    // slice a turn, then the success step shows, then the charts are announced.
    void tookSaved(ImportSaveOutcome saved);
    void takeSavedIds();
    // Gives the charts saved their ids up to the given count.
    void giveSavedIds(qsizetype upTo);
    // Announces the charts saved, a turn after the page's own update.
    void announceSaved();
    // Ticks every importable chart of the result, in the result's order.
    void selectImportable();
    void closePage();
    int countExtension(const QString& extension) const;

    const HoroscopeFormatImporter* m_importer = nullptr;
    std::optional<QString> m_folder;
    QStringList m_folderFiles; // listed once per chosen folder
    std::optional<LegacyImportResult> m_result;
    QList<int> m_selection;
    int m_step = 0;
    // Steps' pages styled ahead of the showing (see makeNextPiece).
    int m_styledSteps = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    int m_imported = 0;
    qint64 m_request = 0;
    // Charts of the save under way computed so far, of all.
    int m_saveDone = 0;
    int m_saveTotal = 0;
    // The save's ids not yet given to the page's charts, and the charts to announce.
    QList<qint64> m_savedIds;
    qsizetype m_idsGiven = 0;
    std::optional<SavedCharts> m_toAnnounce;

    WorkerThread* m_worker = nullptr;
    QPointer<QWidget> m_dialog; // the dialog whose dismissals the page turns into Back

    QToolButton* m_leading = nullptr;
    QLabel* m_title = nullptr;
    ImportStepIndicator* m_indicator = nullptr;
    QStackedWidget* m_steps = nullptr;

    QLabel* m_formatIntro = nullptr;
    QVBoxLayout* m_formatList = nullptr;
    QList<QPushButton*> m_formatButtons;

    QLabel* m_folderIntro = nullptr;
    QLabel* m_folderSubfolders = nullptr;
    QLabel* m_formatName = nullptr;
    QLabel* m_formatDescription = nullptr;
    QLabel* m_folderIcon = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_folderPath = nullptr;
    QVBoxLayout* m_statusRows = nullptr;
    QList<QLabel*> m_statusLabels;
    QLabel* m_folderError = nullptr;
    QPushButton* m_read = nullptr;

    QLabel* m_selectionLabel = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clearSelection = nullptr;
    QLabel* m_readCount = nullptr;
    QLabel* m_problemCard = nullptr;
    QListView* m_list = nullptr;
    ImportChartListModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_chartsError = nullptr;
    QProgressBar* m_saveProgress = nullptr;
    QPushButton* m_import = nullptr;

    QLabel* m_successIcon = nullptr;
    QLabel* m_successLabel = nullptr;
    QPushButton* m_close = nullptr;

    FolderPicker m_folderPicker;
    // The toolkit's folder dialog, made ahead, where no picker was given.
    FolderDialog* m_folderDialog = nullptr;
    ZoneLookup m_zones;
};

} // namespace orvelle
