#pragma once
// The main menu: a panel sliding in from the left over the blurred window. It repeats the
// toolbar's commands for every width and adds import, closing the chart, the radix stepper,
// synchronisation, the ephemeris table and full screen. Entries whose page is not registered
// are shown disabled.
#include "ui/widgets/overlays/backdrop_overlay.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvelle {

class ChartSync;
class ElidedLabel;

struct AppDrawerCallbacks {
    std::function<void()> onNewHoroscope;
    std::function<void()> onNewTransit;
    std::function<void()> onNewQuartal;
    std::function<void()> onSave;
    std::function<void()> onRadixStepper; // none: no stepper yet, the entry is disabled
    std::function<void()> onToggleFullScreen;
};

class AppDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 304;

    // The sync entry runs the given synchronisation; it is disabled without a runner, and without an
    // account with the reason as its tooltip.
    AppDrawer(AppDrawerCallbacks callbacks, bool isFullScreen, std::shared_ptr<ChartSync> sync,
              QWidget* parent = nullptr);

    // The home screen hands a new full-screen flag on each of its rebuilds.
    void update(AppDrawerCallbacks callbacks, bool isFullScreen);
    // Reads the current chart again: which entries stand, their texts and whether they are on.
    void rebuild();

    // The entries as they stand, top to bottom: "header", "account", "divider", "new",
    // "transit", "quarter", "open", "import", "edit", "save", "close", "print", "notes",
    // "stepper", "sync", "ephemeris", "fullScreen", "settings".
    QStringList entryKeys() const;
    QPushButton* entry(const QString& key) const;
    QPushButton* expandButton() const { return m_expand; }
    bool expanded() const { return m_expanded; }
    bool isFullScreen() const { return m_isFullScreen; }

signals:
    // Asked to close (every action but the full-screen toggle and the arrow closes first).
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Makes every entry once; rebuild shows those the state asks for.
    void build();
    QPushButton* addEntry(const QString& key, int icon, std::function<void()> action, bool closes = true,
                          int indent = 0);
    QWidget* addDivider();
    void runSync();
    // Where the entries' pages open.
    QWidget* context();

    std::shared_ptr<ChartSync> m_sync;
    AppDrawerCallbacks m_callbacks;
    bool m_isFullScreen = false;
    bool m_expanded = false;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_logo = nullptr;
    // The colour and pixel ratio the logo was drawn for.
    QString m_logoKey;
    QToolButton* m_gear = nullptr;
    ElidedLabel* m_accountName = nullptr;
    ElidedLabel* m_accountMail = nullptr;
    QPushButton* m_expand = nullptr;
    QHash<QString, QPushButton*> m_entries;
    // The entries and dividers that stand only while a chart is open.
    QList<QWidget*> m_chartOnly;
};

// The drawer with its blurred, dimmed backdrop over a host widget; a click beside the panel
// closes it.
class DrawerHost : public BackdropOverlay {
    Q_OBJECT
public:
    explicit DrawerHost(QWidget* host);

    AppDrawer* drawer() const { return m_drawer; }
    void setDrawer(AppDrawer* drawer);
    // Shows the drawer as it stands: its owner brings it up to date first.
    void open();
    void close();
    bool isOpen() const { return isVisible(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_host;
    AppDrawer* m_drawer = nullptr;
};

} // namespace orvelle
