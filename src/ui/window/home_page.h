#pragma once
// The start page, shown while no chart is current: the logo, the quick search of the stored
// charts, the three ways to begin, the recently opened charts (which can be hidden; the
// choice is a setting), and a footer with the version and the last sync. Pulling the page
// down past its top starts a sync.
#include "core/time/chart_date_time.h"
#include "storage/stream.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvelle {

class ChartSync;

class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecentMaxWidth = 500;
    static constexpr int kPullDisplacement = 40;

    // quickSearch builds the quick search of the stored charts; none: the slot stays empty. now is
    // the present of the current transit; none: the computer's clock.
    explicit HomePage(std::shared_ptr<ChartSync> sync, std::function<QWidget*(QWidget* parent)> quickSearch = {},
                      QWidget* parent = nullptr, InstantClock now = {});
    ~HomePage() override;

    // Reads the recent list, the setting and the sync time again.
    void rebuild();
    // The pull's action: starts a sync and rebuilds when it ends.
    void refresh();

    QLabel* logo() const { return m_logo; }
    int logoWidth() const;
    QPushButton* newButton() const { return m_new; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* transitButton() const { return m_transit; }
    // Null while the recent list is empty.
    QWidget* recentBlock() const { return m_recent; }
    QPushButton* recentToggle() const { return m_toggle; }
    QLabel* hiddenLabel() const { return m_hidden; }
    QList<QWidget*> recentTiles() const;
    QLabel* versionLabel() const { return m_version; }
    QLabel* lastSyncLabel() const { return m_lastSync; }
    QWidget* quickSearchSlot() const { return m_searchSlot; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<ChartSync> m_sync;
    InstantClock m_now;
    void buildRecent();
    void addTiles();
    void addTile(qsizetype i);
    void addTilesInTurns(qsizetype i);
    void updateLogo();
    void retranslate();

    QScrollArea* m_scroll = nullptr;
    QWidget* m_main = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QLabel* m_logo = nullptr;
    QWidget* m_searchSlot = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_transit = nullptr;
    QWidget* m_recentHolder = nullptr;
    QWidget* m_recent = nullptr;
    QPushButton* m_toggle = nullptr;
    QLabel* m_hidden = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_lastSync = nullptr;
    ScopedSubscription m_onRecentListRefreshed;
    ScopedSubscription m_onEvent;
    int m_pull = 0;
    // The recent list changed while a chart covered the page: rebuilt when the page shows again.
    bool m_recentStale = false;
    bool m_framePainted = false;
    bool m_tilesPending = false;
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace orvelle
