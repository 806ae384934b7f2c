#pragma once
// The royal-transit frame: the royal transits of the current chart in an hour view (one
// instant) or a day view (a calendar of one day), the moment both share, the toolbar and the
// export of what the shown view lists.
#include "core/time/chart_date_time.h"
#include "ui/frames/frame_widget.h"
#include "ui/transits/daily_view_page.h"
#include "ui/transits/hourly_view_page.h"

#include <QPointer>
#include <any>

class QVBoxLayout;

namespace orvelle {

class RoyalTransitPage : public FrameWidget {
    Q_OBJECT
public:
    enum class ViewMode { daily, hourly };

    // clock gives the present (none: the computer's clock).
    explicit RoyalTransitPage(const std::any& payload = {}, QWidget* parent = nullptr, InstantClock clock = {});
    ~RoyalTransitPage() override;

    static void registerFrame();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    ChartDateTime transitDate() const { return m_transitDate; }
    // Takes the moment and hands it to the shown view.
    void setTransitDate(const ChartDateTime& date);
    ViewMode viewMode() const { return m_viewMode; }
    void toggleViewMode();
    void setCurrentTime();
    void chooseLifeEvent(const ChartDateTime& date);

    QByteArray exportBytes() const;
    QString exportTitle() const;
    void exportToFile();

    HourlyViewPage* hourlyView() const { return m_hourly; }
    DailyViewPage* dailyView() const { return m_daily; }

private:
    void buildView();

    InstantClock m_clock;
    ChartDateTime m_transitDate;
    ViewMode m_viewMode = ViewMode::hourly;
    QVBoxLayout* m_layout;
    QPointer<HourlyViewPage> m_hourly;
    QPointer<DailyViewPage> m_daily;
};

} // namespace orvelle
