#pragma once
// The notebook frame: short dated notes of one day, kept in memory with the current chart while
// it is open, beside the transit chart of the selected moment on the wheel's outer ring; and the
// entry form with its dialog.
#include "core/chart/calculation_result.h"
#include "storage/notebook_entry.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvelle {

class TextFormFieldSelectAll;

// The entry form: "Dátum" and "Leírás" ("Date", "Description"). Every edit reports the entry.
class NotebookEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit NotebookEntryPage(const ChartDateTime& date, std::function<void(const NotebookEntry&)> onChanged,
                               QWidget* parent = nullptr);
    // "2024-03-05 14:07:09.000"
    static QString dateText(const ChartDateTime& date);
    // The reading a typed date gives as typed; none, with the reason, when it is not a real
    // date and time (30 February, hour 25).
    static std::optional<ChartDateTime> parseDate(const QString& text, QString* reason = nullptr);
    // Why the date text is not a real moment, or empty.
    QString dateProblem() const;
    // For OK: true when the date text is a real moment; otherwise says why under the field.
    bool checkDate();
    QLabel* dateError() const { return m_dateError; }

    const NotebookEntry& entry() const { return m_entry; }
    TextFormFieldSelectAll* dateField() const { return m_dateField; }
    QPlainTextEdit* detailsField() const { return m_details; }

protected:
    void changeEvent(QEvent* event) override;

private:
    NotebookEntry m_entry;
    std::function<void(const NotebookEntry&)> m_onChanged;
    void showDateProblem();
    void retranslate();

    QLabel* m_dateLabel = nullptr;
    QLabel* m_detailsLabel = nullptr;
    TextFormFieldSelectAll* m_dateField;
    QLabel* m_dateError;
    QPlainTextEdit* m_details;
    // OK met a date that is no real moment: its reason stays in sight until it is mended.
    bool m_tellingDate = false;
};

class NotebookEntryDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit NotebookEntryDialog(const ChartDateTime& date, QWidget* parent = nullptr);
    NotebookEntryPage* form() const { return m_form; }
    // Opens the dialog; the callback gets the entry on OK after an edit, none otherwise.
    static AppDialog* ask(QWidget* context, const ChartDateTime& date,
                          std::function<void(const std::optional<NotebookEntry>&)> onClosed);

protected:
    AppDialogOptions dialogOptions() const override;
    void changeEvent(QEvent* event) override;

private:
    NotebookEntryPage* m_form;
    QPushButton* m_cancel = nullptr;
    std::shared_ptr<std::optional<NotebookEntry>> m_reported;
};

class NotebookPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit NotebookPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~NotebookPage() override;

    static void registerFrame();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    const ChartDateTime& selected() const { return m_selected; }
    // Selects the moment: its day's entries, the transit chart, the view.
    void showDayDetails(const ChartDateTime& moment);
    void calculate();
    // Asks for an entry at the moment; a confirmed one is stored and selected.
    void newEntry(const ChartDateTime& moment);
    // Stores the entry with the current chart and selects it.
    void addEntry(const NotebookEntry& entry);

    const QList<NotebookEntry>& dayEntries() const { return m_dayEntries; }
    const std::optional<CalculationResult>& result() const { return m_result; }
    QLabel* dayLabel() const { return m_day; }
    QWidget* list() const { return m_list; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The present at the chart's place, under its zone rule: the reading calculate takes back.
    ChartDateTime present() const;

    InstantClock m_clock;
    ChartDateTime m_selected;
    QList<NotebookEntry> m_dayEntries;
    std::optional<CalculationResult> m_result;
    QLabel* m_day;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    ScopedSubscription m_onChange;
};

} // namespace orvelle
