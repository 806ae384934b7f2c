#pragma once
// The primary-directions frame: the direction spans of one calendar year with the solar
// houses at their ends; the shown year goes out on the bus as "year.changed".
#include "calc/directions.h"
#include "core/places/geo_location.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/frames/frame_support.h"

class QLabel;
class QVBoxLayout;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

class PrimaryDirectionsGrid;

class PrimaryDirectionsPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit PrimaryDirectionsPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~PrimaryDirectionsPage() override;

    static void registerFrame();
    // Loads the year's font ahead of the page's first opening, while the window is idle.
    static void prepare();
    // The ephemeris letter the directions use for a chart's house-system code: Porphyry for
    // the Sun-based systems and any code without a letter.
    static char houseSystemLetter(int code);

    QList<FrameToolbarItem> buildToolbar() override;

    int year() const { return m_year; }
    // Shows the year (recomputing) and raises "year.changed".
    void setYear(int year);
    void setCurrentYear();
    void calculate();
    void selectLocation();
    // The solar place taken from the place dialog: it becomes the chart's place of stay.
    void setSolarLocation(const GeoLocation& place);

    const PrimaryYearMap& result() const { return m_result; }
    const GeoLocation& location() const { return m_location; }
    PrimaryDirectionsGrid* table() const { return m_table; }
    QLabel* yearLabel() const { return m_yearLabel; }
    QLabel* placeLabel() const { return m_placeLabel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void styleSolarPlace();
    void onEvent(const struct Event& event);
    void rebuild();
    void computeFirstYear();
    void onMessage(const WorkerMessage& message);

    PrimaryYearMap m_result;
    // The year first shown is computed on the worker.
    WorkerThread* m_worker = nullptr;
    FrameSupport::FirstComputation m_first;
    InstantClock m_clock;
    GeoLocation m_location;
    int m_year;
    QLabel* m_yearLabel;
    QLabel* m_placeLabel;
    QLabel* m_positionLabel;
    QLabel* m_solarTitle = nullptr;
    PrimaryDirectionsGrid* m_table;
    ScopedSubscription m_onChange;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
