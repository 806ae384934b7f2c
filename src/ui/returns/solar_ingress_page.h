#pragma once
// The solar-ingress frame: the solar return of the solar year holding a chosen day, cast at the
// place of stay, and the pairs of its planets as many degrees apart as days have passed since the
// return; the wheel draws only the planets of the pairs.
#include "calc/solar_ingress.h"
#include "core/places/geo_location.h"
#include "core/time/chart_date_time.h"
#include "storage/events.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/frames/frame_support.h"

class QLabel;

namespace orvelle {

class DateCarryFields;
class LocationBox;
class WorkerThread;
struct WorkerMessage;
class GlyphGrid;

class SolarIngressPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit SolarIngressPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~SolarIngressPage() override;

    static void registerFrame();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    void calculate();
    // The time of day stays as it was.
    void setDate(const ChartDateTime& date);
    void setCurrentDay();
    void selectLocation();
    void setLocation(const GeoLocation& location);

    ChartDateTime date() const { return m_date; }
    const GeoLocation& location() const { return m_location; }
    const SolarIngressResult& result() const { return m_result; }
    DateCarryFields* dateFields() const { return m_fields; }
    GlyphGrid* table() const { return m_table; }
    LocationBox* locationBox() const { return m_locationBox; }
    // The notice shown in place of the table when the day has no pairs.
    QLabel* noPairsLabel() const { return m_noPairs; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The first result is computed on the worker; a request answered after a newer one, or
    // after a computation here, is dropped.
    void computeFirst();
    void onMessage(const WorkerMessage& message);
    void apply();
    void fillTable();

    InstantClock m_clock;
    ChartDateTime m_date;
    GeoLocation m_location;
    SolarIngressResult m_result;
    ScopedSubscription m_onChange;
    ScopedSubscription m_onEvent;
    DateCarryFields* m_fields;
    LocationBox* m_locationBox;
    GlyphGrid* m_table;
    QLabel* m_noPairs;
    bool m_computed = false;
    WorkerThread* m_worker = nullptr;
    FrameSupport::FirstComputation m_first;
};

} // namespace orvelle
