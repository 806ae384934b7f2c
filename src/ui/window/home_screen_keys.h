#pragma once
// The home screen's ways in that do not pass through the toolbar: the ten keyboard shortcuts
// with their help overlay (F1), the launcher's quick actions, the quick-search overlay
// (Ctrl+K), full screen with its sliding header (F11) and the radix-stepper banner (F12).
// Owned by the home screen, which forwards its full-screen toggle and stepper entries here.
#include "core/time/chart_date_time.h"
#include "ui/widgets/input/keyboard_widget.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QVariantAnimation;
class QGraphicsOpacityEffect;
class QWindow;

namespace orvelle {

class HomeScreen;
class QuickSearchOverlay;
class StepperBanner;

class HomeScreenKeys : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuickActionPauseMs = 5000;
    static constexpr int kFitDelayMs = 300;

    // The clock of the quick-action pause gives milliseconds since the epoch; none: the
    // system clock.
    explicit HomeScreenKeys(HomeScreen* screen, std::function<qint64()> clock = {}, InstantClock now = {});
    ~HomeScreenKeys() override;

    // The ten shortcuts in their order, texts in the language of this moment.
    QList<KeyAction> bindings();
    KeyboardWidget* keyboard() const { return m_keyboard; }

    void toggleQuickSearch();
    bool quickSearchVisible() const { return m_quickSearchVisible; }
    QuickSearchOverlay* quickSearch() const { return m_quickSearch; }

    void toggleFullScreen(std::optional<bool> value = std::nullopt);
    // Where the full-screen header stands: 0 in place .. -1 one header height up.
    double headerOffset() const { return m_headerOffset; }

    // The stepper banner: F12 and the main page's button (only for a radix chart), the drawer's
    // entry (offered only then), and its removal when a pair becomes current or the last chart
    // closes.
    void showRadixStepper();
    void toggleStepper();
    void toggleStepperFromDrawer();
    void closeStepperBanner();
    StepperBanner* stepperBanner() const;

    // A launcher quick action; a second one within five seconds of the last accepted one is
    // ignored.
    void handleQuickAction(const QString& type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRebuilt();
    void applyHeader();
    void placeHeader();
    void hover(int y);
    int headerHeight() const;
    void newHoroscope();
    void watchWindow();

    HomeScreen* m_screen;
    std::function<qint64()> m_clock;
    InstantClock m_now; // the present of the current transit
    KeyboardWidget* m_keyboard = nullptr;
    QuickSearchOverlay* m_quickSearch = nullptr;
    bool m_quickSearchVisible = false;
    QPointer<StepperBanner> m_banner;
    std::optional<qint64> m_lastQuickAction;
    bool m_switching = false;
    bool m_headerDetached = false;
    double m_headerOffset = 0;
    QVariantAnimation* m_headerAnimation = nullptr;
    QPointer<QGraphicsOpacityEffect> m_headerFade;
    QPointer<QWindow> m_watchedWindow;
    QPointer<QWidget> m_watchedTop;
};

} // namespace orvelle
