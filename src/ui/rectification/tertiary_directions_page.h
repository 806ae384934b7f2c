#pragma once
// The tertiary-directions frame: the tertiary directions of a chosen date, in a table under
// three date boxes and as arcs on the tertiary wheel.
#include "calc/directions.h"
#include "core/time/chart_date_time.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

class QSpinBox;

namespace orvelle {

class DateCarryFields;
class GlyphGrid;

class TertiaryDirectionsPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit TertiaryDirectionsPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~TertiaryDirectionsPage() override;

    static void registerFrame();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    const ChartDateTime& transitDate() const { return m_transitDate; }
    // Takes the date (fields carried over their ranges) and recomputes.
    void setTransitDate(const ChartDateTime& date);
    void calculate();

    const QList<TertiaryDirectionResult>& result() const { return m_result; }
    DateCarryFields* dateFields() const { return m_fields; }
    QSpinBox* yearBox() const;
    QSpinBox* monthBox() const;
    QSpinBox* dayBox() const;
    GlyphGrid* table() const { return m_table; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QList<TertiaryDirectionResult> m_result;
    InstantClock m_clock;
    ChartDateTime m_transitDate;
    DateCarryFields* m_fields;
    GlyphGrid* m_table;
    ScopedSubscription m_onChange;
};

} // namespace orvelle
