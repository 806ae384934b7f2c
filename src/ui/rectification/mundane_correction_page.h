#pragma once
// The mundane-correction frame: thirteen tabs (the twelve houses and the axes) comparing the
// analogies of each horizon house with its mundane house, and each axis with its decan.
#include "core/chart/mundane_correction_result.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/widgets/style/app_style.h"

class QTabBar;
class QToolButton;

namespace orvelle {

class LazyPages;

class MundaneCorrectionPage : public FrameWidget {
    Q_OBJECT
public:
    explicit MundaneCorrectionPage(QWidget* parent = nullptr);
    ~MundaneCorrectionPage() override;

    static void registerFrame();

    const MundaneCorrectionResult& result() const { return m_result; }
    QTabBar* tabBar() const { return m_tabs; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    // The content of tab index 0..12, built now if it has not been shown yet.
    QWidget* tabContent(int index);
    void setCurrentTab(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void styleTabs();
    void arrangeColumns();
    void readResult();
    void rebuild();
    // Fill a tab's content, made empty in its scroll area.
    void buildHouseTab(int house, QWidget* w) const;
    void buildAxesTab(QWidget* w) const;

    MundaneCorrectionResult m_result;
    QTabBar* m_tabs;
    QToolButton* m_previous;
    QToolButton* m_next;
    LazyPages* m_pages;
    ScopedSubscription m_onChange;
    ThemeChangeWatch m_theme;
};

} // namespace orvelle
