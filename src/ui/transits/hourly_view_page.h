#pragma once
// The royal-transit frame's hour view: the royal transits of one instant, set to the second in
// six carry fields, listed with their fixed stars; the transit planets and the stars on them go
// to the wheel's outer ring.
#include "calc/transits.h"
#include "core/time/chart_date_time.h"
#include "storage/horoscope.h"
#include "storage/stream.h"

#include <QWidget>
#include <functional>

namespace orvelle {

class DateCarryFields;
class GlyphGrid;

class HourlyViewPage : public QWidget {
    Q_OBJECT
public:
    HourlyViewPage(const ChartDateTime& date, std::function<void(const ChartDateTime&)> onChanged,
                   QWidget* parent = nullptr);
    ~HourlyViewPage() override;

    // The host's moment: a different one is taken and computed; the same one changes nothing.
    // One the engine cannot compute is refused with a notice, and the moment still shown goes
    // back to the host.
    void setDate(const ChartDateTime& date);
    void calculate();

    ChartDateTime transitDate() const { return m_transitDate; }
    const RoyalTransitResult& result() const { return m_result; }
    DateCarryFields* dateFields() const { return m_fields; }
    GlyphGrid* table() const { return m_table; }

    // The Julian day of a civil reading at the chart's own place, in the Gregorian calendar
    // whatever the chart's calendar.
    static double julianDayOf(const ChartDateTime& civil, const RadixHoroscope& chart);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Computes the moment and shows it; a failure says so and leaves the shown moment in place.
    bool take(const ChartDateTime& date);
    void fillTable();

    ChartDateTime m_hostDate;
    ChartDateTime m_transitDate;
    std::function<void(const ChartDateTime&)> m_onChanged;
    RoyalTransitResult m_result;
    ScopedSubscription m_onChange;
    DateCarryFields* m_fields;
    GlyphGrid* m_table;
};

} // namespace orvelle
