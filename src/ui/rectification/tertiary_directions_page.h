#pragma once
// The tertiary-directions frame: the tertiary directions of a chosen date, in a table under
// three date boxes and as arcs on the tertiary wheel.
#include "calc/directions.h"
#include "core/time/chart_date_time.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

class QGridLayout;
class QSpinBox;

namespace orvelle {

namespace TransitFrames {
class GlyphTable;
}

class TertiaryDirectionsPage : public FrameWidget {
    Q_OBJECT
public:
    explicit TertiaryDirectionsPage(QWidget* parent = nullptr);
    ~TertiaryDirectionsPage() override;

    static void registerFrame();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    const ChartDateTime& transitDate() const { return m_transitDate; }
    // Takes the date (fields carried over their ranges) and recomputes.
    void setTransitDate(const ChartDateTime& date);
    void calculate();

    const QList<TertiaryDirectionResult>& result() const { return m_result; }
    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    QSpinBox* dayBox() const { return m_day; }
    TransitFrames::GlyphTable* table() const { return m_table; }
    // 0: a row, 1: one box under the other.
    int arrangement() const { return m_arrangement; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void boxChanged();
    void showDate();
    void rebuild();
    void arrange(int arrangement);

    QList<TertiaryDirectionResult> m_result;
    ChartDateTime m_transitDate;
    QSpinBox* m_year;
    QSpinBox* m_month;
    QSpinBox* m_day;
    QGridLayout* m_boxes;
    int m_arrangement = -1;
    TransitFrames::GlyphTable* m_table;
    bool m_showing = false;
    ScopedSubscription m_onChange;
};

} // namespace orvelle
