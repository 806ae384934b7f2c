#pragma once
// The page of "/ephemeris": one month of the ephemeris at 00:00 UT, computed on the page's worker,
// with the month saved as a PDF or printed. Only the newest load reaches the screen.
#include "calc/monthly_ephemeris.h"
#include "core/time/chart_date_time.h"
#include "ui/widgets/controls/save_exported_file.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPrinter;
class QProgressBar;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace orvelle {

class TextFormFieldSelectAll;
class WorkerThread;
struct WorkerMessage;

class EphemerisPage : public QWidget {
    Q_OBJECT
public:
    // Asks whether and where to print; true when printed.
    using PrintRunner = std::function<bool(QWidget* context, const QString& jobName,
                                           const std::function<bool(QPrinter&)>& paint)>;

    // chooser asks where the PDF goes (none: the save dialog); printRunner whether and where to
    // print (none: the print dialog).
    // clock gives the present, whose month at the default place is shown first (none: the
    // computer's clock).
    explicit EphemerisPage(QWidget* parent = nullptr, SavePathChooser chooser = {}, PrintRunner printRunner = {},
                           InstantClock clock = {});
    ~EphemerisPage() override;

    static void registerPage();

    void loadMonth(int year, int month);
    void changeYear(int delta);
    void submitYear();
    void changeMonth(int month);
    void savePdf();
    void printMonth();

    int year() const { return m_year; }
    int month() const { return m_month; }
    const QList<EphemerisDay>& days() const { return m_days; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    int progressDone() const { return m_done; }
    int progressTotal() const { return m_total; }
    const std::optional<QString>& error() const { return m_error; }
    qint64 requestNumber() const { return m_request; }
    QString progressText() const;
    QSize sizeHint() const override;

    QTableWidget* table() const { return m_table; }
    TextFormFieldSelectAll* yearField() const { return m_yearField; }
    QComboBox* monthBox() const { return m_monthBox; }
    QToolButton* previousYearButton() const { return m_previous; }
    QToolButton* nextYearButton() const { return m_next; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* printButton() const { return m_print; }

    // The cell text of a longitude: the sign glyph, a blank, "05°03'" and in the Sun's column the
    // seconds.
    static QString positionText(double longitude, bool withSeconds);

signals:
    // Each progress the page shows: at the start of a load and at each report of its worker.
    void progressShown(int done, int total);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onMessage(const WorkerMessage& message);
    void refresh();
    void fillTable();
    void retranslate();
    void colourIcons();
    void setBusy(bool busy);

    int m_year;
    int m_month;
    QList<EphemerisDay> m_days;
    int m_done = 0;
    int m_total = 365;
    qint64 m_request = 0;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    SavePathChooser m_pathChooser;
    PrintRunner m_printRunner;

    WorkerThread* m_worker;
    QLabel* m_title;
    QToolButton* m_save = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_previous;
    QToolButton* m_next;
    TextFormFieldSelectAll* m_yearField;
    QComboBox* m_monthBox;
    QLabel* m_ut;
    QProgressBar* m_busyIndicator;
    QProgressBar* m_loadBar;
    QStackedWidget* m_body;
    QLabel* m_errorLabel;
    QLabel* m_progressLabel;
    QTableWidget* m_table;
};

} // namespace orvelle
