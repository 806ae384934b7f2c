#pragma once
// The frame panel: a card with a header (the page's toolbar, the title, maximise or restore,
// close) over the frame page. The toolbar stands inline while each control gets more than
// 32 pixels of the header's left third (or when there is one control); otherwise one menu
// button holds them.
#include "storage/stream.h"
#include "ui/frames/frame_controller.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace orvelle {

class ElidedLabel;

class FrameContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlWidth = 32;
    // Whether n controls stand inline in a left third of the width.
    static bool toolbarFitsInline(int width, int controls) { return controls == 1 || width > kControlWidth * controls; }

    FrameContainer(const std::optional<QString>& frameId, bool isMaximized, std::function<void()> onClose,
                   std::function<void()> onMaximize, std::function<void()> onRestore, FrameController* controller,
                   QWidget* parent = nullptr);
    ~FrameContainer() override;
    // Loads what the first panel would load (its fonts, its buttons' icons) into a panel made and
    // dropped at once. For a turn of its own while idle.
    static void prepare();

    std::optional<QString> frameId() const { return m_frameId; }
    bool isMaximized() const { return m_maximized; }
    // Where the shown page sits.
    QWidget* body() const { return m_body; }
    // The panel's width less its page's: the margins and the card's border.
    int pageInset() const;
    // The main page rebuilding the panel with another state or controller.
    void setMaximized(bool maximized);
    void setController(FrameController* controller);
    // Makes a panel that has been shown before what a new one for the id would be, so that it
    // is reused rather than built again: no page, no controller, no toolbar.
    void reset(const std::optional<QString>& frameId, bool isMaximized);
    FrameController* controller() const { return m_controller; }

    QWidget* toolbarArea() const { return m_left; }
    // The overflow button, when the toolbar did not fit.
    QToolButton* moreButton() const { return m_more; }
    QToolButton* maximizeButton() const { return m_maximize; }
    QToolButton* closeButton() const { return m_close; }
    ElidedLabel* titleLabel() const { return m_title; }
    // How often the header has been rebuilt.
    int headerBuilds() const { return m_headerBuilds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The title's smallest size before it is cut.
    static constexpr int kSmallestTitlePixels = 12;
    // Places the title over the header: whole where there is room for it.
    void fitTitle();
    // The width the toolbar's controls take from its left edge.
    int toolbarExtent() const;
    void rebuild();
    void rebuildHeader();
    void rebuildToolbar();
    void buildToolbar();
    void rebuildBody();
    void updateMaximizeButton();

    std::optional<QString> m_frameId;
    bool m_maximized;
    std::function<void()> m_onClose;
    std::function<void()> m_onMaximize;
    std::function<void()> m_onRestore;
    QPointer<FrameController> m_controller;
    ScopedSubscription m_onMessage;

    QFrame* m_card = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QHBoxLayout* m_toolbar = nullptr;
    ElidedLabel* m_title = nullptr;
    QToolButton* m_more = nullptr;
    QToolButton* m_maximize = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPointer<QWidget> m_shownPage;
    // The decision the toolbar was built for; none: build it again.
    std::optional<bool> m_toolbarInline;
    int m_toolbarCount = 0;
    int m_headerBuilds = 0;
};

} // namespace orvelle
