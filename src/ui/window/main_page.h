#pragma once
// The working page of the main window while a chart is open. From left to right: the column
// of open-charts cards (wide windows with two or more charts), the tabbed area (the wheel, or
// one of the data tables) under a floating tab bar, and, while a frame is open, the frame
// panel beyond the split view's divider. It takes frame requests from the home screen's main
// controller, keeps the wheel in step with the frame shown, and raises "frame.opened" and
// "frame.closed".
#include "storage/stream.h"
#include "ui/frames/frame_container.h"
#include "ui/window/home_screen.h"
#include "ui/views/synastry_switcher.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

class QMenu;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

class QTimer;

namespace orvelle {

class BackdropOverlay;

class AstrogramPage;
class FrameController;
class PreviewStrip;
class TableContainer;
class VerticalSplitView;
class VerticalSplitViewController;

// The bar that floats over the tabbed area: two tabs of two lines each, the chart tab's and
// the table tab's menu buttons, over a blurred picture of what lies beneath it.
class MainTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kMinWidth = 180;
    static constexpr int kMaxWidth = 452;
    static constexpr int kMargin = 8;
    static constexpr int kMaxTabWidth = 225;
    static constexpr int kMenuRoom = 30;
    static constexpr double kBlurSigma = 16;

    explicit MainTabBar(QWidget* parent = nullptr);

    // Where the bar stands in an area of the width, on a window of the given width.
    static QRect geometryFor(int areaWidth, int windowWidth);
    // Each tab: half the window, at least 180, at most 225 on wide windows, and no more than
    // half the bar.
    static int tabWidthFor(int barWidth, int windowWidth);

    int current() const { return m_current; }
    void setCurrent(int index);
    void setTexts(int tab, const QString& label, const QString& title);
    QString label(int tab) const { return m_labels[tab]; }
    QString title(int tab) const { return m_titles[tab]; }
    QRect tabRect(int tab) const;
    bool isWideLayout() const { return m_wide; }
    void setWideLayout(bool wide);

    QToolButton* chartMenuButton() const { return m_chartMenu; }
    QToolButton* tableMenuButton() const { return m_tableMenu; }

    // The widget whose picture the bar blurs behind itself; the picture is taken again after
    // invalidateBackdrop.
    void setBackdropSource(QWidget* source) { m_source = source; }
    // Whether the source shows its final picture (not one scaled while its size steps); the
    // backdrop waits for it.
    void setBackdropReady(std::function<bool()> ready) { m_backdropReady = std::move(ready); }
    void invalidateBackdrop();
    // Whether a change waits to be blurred into the backdrop.
    bool isBackdropPending() const { return !m_backdropValid; }

signals:
    void tabClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeButtons();
    void updateIcons();
    void takeBackdrop();

    int m_current = 0;
    bool m_wide = true;
    QString m_labels[2];
    QString m_titles[2];
    QToolButton* m_chartMenu;
    QToolButton* m_tableMenu;
    QPointer<QWidget> m_source;
    // Takes the blurred picture; never shown, as the bar paints its tint and tabs above it.
    BackdropOverlay* m_blur;
    QImage m_backdrop;
    bool m_backdropValid = false;
    // Restarted by every change, so a zoom or a drag is blurred once, when it has settled.
    QTimer* m_backdropTimer;
    std::function<bool()> m_backdropReady;
};

class MainPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 110;
    static constexpr int kStripWindowWidth = 1000;
    static constexpr int kStripMs = 250;
    static constexpr int kSplitMs = 250;
    // At most this wide a newly opened frame fills the page, and the split does not animate.
    static constexpr int kNarrowFrameWidth = 600;
    static constexpr double kRestoreRatio = 0.5;

    struct TableEntry {
        int value;
        QString hu;
        QString en;
    };
    // The table menu in order; a negative value stands for a divider.
    static const QList<TableEntry>& tableEntries();

    explicit MainPage(const MainPageContext& context, QWidget* parent = nullptr);
    ~MainPage() override;

    // The home screen's main page builder.
    static MainPageSlot build(QWidget* parent, const MainPageContext& context);

    void rebuild();
    // Asks the host for a rebuild: the requests until its posted rebuild runs come to one.
    void requestRebuild();
    // Makes the panel the first frame will take, hidden, when no panel stands yet.
    void prepareSparePanel();
    // Shows the frame of the id, or closes the frame for no id or an id without a page.
    void showFrame(const std::optional<QString>& id = std::nullopt, const std::optional<QString>& title = std::nullopt,
                   const std::any& payload = {});
    void maximizeFrame();
    void restoreFrame();
    void selectTab(int index);
    // The menus' choices.
    void chooseDiagram(int value);
    void chooseTable(int value);

    MainTabBar* tabBar() const { return m_tabBar; }
    QStackedWidget* tabs() const { return m_stack; }
    AstrogramPage* wheelPage() const { return m_wheelPage; }
    TableContainer* tableContainer() const { return m_tableContainer; }
    // The table tab's content: the table container, or the responsive box around it.
    QWidget* tableContent() const { return m_tableContent; }
    QMenu* chartMenu() const { return m_chartMenu; }
    QMenu* tableMenu() const { return m_tableMenu; }

    QWidget* stripColumn() const { return m_stripColumn; }
    QVariantAnimation* stripAnimation() const { return m_stripAnimation; }
    PreviewStrip* strip() const { return m_strip; }
    bool isStripShown() const { return m_showStrip; }
    bool isStripPresent() const { return m_stripPresent; }

    VerticalSplitView* splitView() const { return m_split; }
    VerticalSplitViewController* splitController() const { return m_splitController; }
    FrameController* frameController() const { return m_frameController; }
    FrameContainer* frameContainer() const { return m_container; }
    const std::optional<QString>& currentFrameId() const { return m_currentFrameId; }
    bool isFrameMaximized() const { return m_frameMaximized; }
    double savedRatio() const { return m_savedRatio; }
    int year() const { return m_year; }
    const SynastryToggleButtonsPtr& synastryToggleButtons() const { return m_synastryToggleButtons; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void putFrameUp(const std::optional<QString>& id, bool hadNone);
    // Puts up the frame whose panel waits for the timer, if one does.
    void putWaitingFrameUp();
    // Builds the wheel and the table tab again when something they show may have changed.
    void rebuildContent();
    // The next content build draws the wheel afresh even where nothing it follows moved.
    void forceWheelBuild();
    int windowWidth() const;
    void updateStrip();
    void makeStrip();
    void animateStrip();
    void updateTabBar();
    void rebuildWheel(bool stale);
    void rebuildTable(bool stale);
    void rebuildMenus();
    void rebuildFramePanel();
    FrameContainer* makeFrameContainer(const std::optional<QString>& id, FrameController* controller);
    // Takes the panel off the split and keeps it as the spare.
    void setPanel(FrameContainer* panel);
    QWidget* framePageParent(const std::optional<QString>& id);
    void trackMaximized();
    void fitWheelLater();
    void placeTabArea();
    void onEvent(const Event& e);

    MainPageContext m_context;
    MainController* m_controller;
    FrameController* m_frameController;
    VerticalSplitViewController* m_splitController;
    SynastryToggleButtonsPtr m_synastryToggleButtons;
    std::optional<QString> m_currentFrameId;
    int m_year;
    bool m_showStrip = false;
    bool m_stripPresent = false;
    double m_savedRatio = 0;
    bool m_frameMaximized = false;
    bool m_trackerInstalled = false;
    int m_builtTable = -1;
    QPointer<QWidget> m_watchedWindow;

    VerticalSplitView* m_split = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_stripColumn = nullptr;
    PreviewStrip* m_strip = nullptr;
    QVariantAnimation* m_stripAnimation = nullptr;
    QWidget* m_tabArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    MainTabBar* m_tabBar = nullptr;
    AstrogramPage* m_wheelPage = nullptr;
    QWidget* m_tablePage = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
    QWidget* m_tableContent = nullptr;
    TableContainer* m_tableContainer = nullptr;
    QMenu* m_chartMenu = nullptr;
    QMenu* m_tableMenu = nullptr;
    QPointer<FrameContainer> m_container;
    // A panel made for a frame being opened, before its page: the page is built inside it.
    QPointer<FrameContainer> m_nextContainer;
    // A frame whose page was built in this turn: its panel goes up at the timer's next turn.
    QTimer* m_panelTimer = nullptr;
    std::function<void()> m_panelUp;
    // The last panel taken off the split, hidden, for the next frame to reuse.
    QPointer<FrameContainer> m_sparePanel;
    // While a frame opens, the page is rebuilt from several places (the frame's own change, the
    // home screen): the wheel and the table are built once, when the opening is done.
    int m_wheelHeld = 0;
    bool m_wheelPending = false;
    // Whether the wheel's state (or an event about it) changed since the wheel was last built.
    bool m_wheelStale = true;
    // Whether that change is one the wheel's state does not tell (an event, the language): the
    // wheel is then drawn afresh even where its drawing follows the state.
    bool m_wheelForced = true;
    // A wheel change was announced: the wheel is built afresh unless its painter follows the
    // state by then.
    bool m_wheelBehind = false;
    // Whether the built table missed a refresh while its tab was not shown.
    bool m_tableStale = false;

    ScopedSubscription m_onEvent;
    ScopedSubscription m_onSwitch;
    ScopedSubscription m_onShowFrame;
};

} // namespace orvelle
