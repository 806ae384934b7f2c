#pragma once
// The quick search of the stored charts: a round field that, 300 ms after the last keystroke,
// lists the charts of a typed date or name and opens the chosen one. QuickSearch is the start
// page's fixed configuration of it.
#include "storage/horoscope.h"
#include "ui/widgets/controls/autocomplete_field.h"

#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

struct QuickSearchOptions {
    bool enabled = true;
    int limit = 25;
    int maxOptions = 5;
    std::chrono::milliseconds debounce{300};
    // Told of the chart before it is opened.
    std::function<void(const RadixHoroscopePtr&)> onSelected;
    std::optional<QColor> optionsColor; // none: the theme's card colour
    int elevation = 4;
    QMargins optionsInset;
};

class QuickSearchTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    // A suggestion row's item holds the name as its text and the date and place under this role.
    static constexpr int kDetailRole = Qt::UserRole + 1;

    explicit QuickSearchTextField(QuickSearchOptions options = {}, QWidget* parent = nullptr);
    ~QuickSearchTextField() override;

    // As wide as it may be; a host that centres it gets it that wide, or as wide as it has.
    QSize sizeHint() const override;

    AutocompleteField* field() const { return m_field; }
    QLineEdit* lineEdit() const;
    const QuickSearchOptions& options() const { return m_options; }
    void setMaxOptions(int maxOptions);

    // Answers a typed text once no further keystroke came within the debounce time; a text
    // typed on before that is never asked for. The query runs on the field's worker: a scan of
    // every stored name takes longer than a frame, and a keystroke meanwhile makes its answer
    // stale.
    void debouncedFetch(const QString& text, OptionsReply reply);
    // Loads the suggestion's chart in full and opens it: one open already at once, else on the
    // field's opening worker (its row read, the chart computed, its opened stamp written), the
    // chart opening and onSelected told when it arrives.
    void openSuggestion(const Json& suggestion);
    // The failure of the last query, told under the field until the next answer or keystroke;
    // empty when there is none.
    QString failure() const;

signals:
    // A query was started for the text (after its pause).
    void queried(const QString& text);
    // The options panel under the field appeared, changed height or went away.
    void optionsGeometryChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QString detailOf(const Json& suggestion);
    void query();
    void onAnswer(const WorkerMessage& message);
    void onOpened(const WorkerMessage& message);
    void tellFailure(const QString& text);
    void applyLook();
    void watchPanel();

    QuickSearchOptions m_options;
    AutocompleteField* m_field;
    // Named, so that a test can run out the pause at once.
    QTimer* m_debounce;
    QString m_pendingText;
    OptionsReply m_pendingReply;
    // Made at the first query; its jobs read copies only, so it is released, not joined.
    WorkerThread* m_worker = nullptr;
    // Made at the first opening, apart from the queries' worker, which a keystroke cancels.
    WorkerThread* m_opener = nullptr;
    // The chart the opener reads: one opening at a time.
    std::optional<qint64> m_opening;
    // The latest keystroke's request: an answer for an older one is dropped.
    qint64 m_request = 0;
    OptionsReply m_answerReply;
    QPointer<QFrame> m_watchedPanel;
    bool m_applying = false;
    QAction* m_searchAction = nullptr;
    QLabel* m_failure = nullptr;
};

// The start page's quick search: limit 25, five rows, 300 ms, elevation 4.
class QuickSearch : public QuickSearchTextField {
    Q_OBJECT
public:
    explicit QuickSearch(bool enabled = true, QWidget* parent = nullptr);
};

} // namespace orvelle
