#pragma once
// Once per profile, at a start: the stored charts that have no rows for the detailed search
// (charts imported before an import computed them, and charts stored before saves wrote their
// house lords) get them, on a worker that asks its cancel flag between charts, so that closing
// the window does not wait for it. When there are more charts than a moment's work, a bar at the
// foot of the window shows how far it has come.
#include <QFrame>
#include <QObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QWidget;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

class DerivedRowsFill : public QObject {
    Q_OBJECT
public:
    // The preferences store's key that says the fill has been made. A new key where the fill
    // came to write more rows: the profiles filled before get the fill once again.
    static constexpr const char* doneKey = "search.derivedRowsWithHouseLordsFilled";

    // shownFrom: from this many charts on, the progress shows.
    explicit DerivedRowsFill(QWidget* window, int shownFrom = 200);
    ~DerivedRowsFill() override;

    // Starts the fill unless it was made at an earlier start.
    void start();
    bool isRunning() const { return m_running; }
    // The progress at the window's foot; null until a fill of many charts starts.
    QFrame* progress() const { return m_frame.data(); }

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onMessage(const WorkerMessage& message);
    void showProgress();
    void place();
    void retranslate();
    void end();

    QPointer<QWidget> m_window;
    int m_shownFrom;
    WorkerThread* m_worker = nullptr;
    bool m_running = false;
    int m_total = 0;
    int m_done = 0;
    QPointer<QFrame> m_frame; // the window's child, gone with it
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace orvelle
