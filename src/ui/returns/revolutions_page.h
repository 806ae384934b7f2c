#pragma once
// The revolutions frame: eleven returns of one planet of the chart around now, at the place of
// stay, each with the house the returning planet stands in; the selected return is drawn in the
// wheel's outer ring.
#include "calc/returns.h"
#include "calc/threads.h"
#include "core/chart/calculation_result.h"
#include "core/places/geo_location.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/returns/return_frame_support.h"

class QComboBox;
class QProgressBar;
class QToolButton;

namespace orvelle {

class RevolutionsPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit RevolutionsPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~RevolutionsPage() override;

    static void registerFrame();
    // The planets offered: Sun to Pluto and the ascending node.
    static QList<Planet> planets();

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    // Starts a new list on the page's worker; its answer comes in a later turn of the event loop.
    void calculate();
    void step(int n);
    void setPlanet(Planet planet);
    void showRevolution(int index);
    RadixHoroscopePtr openAsNewHoroscope(int index);
    void selectLocation();
    void setLocation(const GeoLocation& location);
    void exportToFile();
    QByteArray exportBytes() const;
    QString exportTitle() const;
    bool canOpenSelectedRevolution() const;

    Planet selectedPlanet() const { return m_planet; }
    const QList<RevolutionResult>& results() const { return m_results; }
    int selectedIndex() const { return m_selectedIndex; }
    const std::optional<CalculationResult>& selectedResult() const { return m_selectedResult; }
    const GeoLocation& location() const { return m_location; }
    bool isBusy() const { return m_busy; }
    ReturnFrames::ReturnGrid* table() const { return m_table; }
    QComboBox* planetBox() const { return m_planetBox; }
    QToolButton* stepButton(int n) const;
    QProgressBar* busyBar() const { return m_busyBar; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // A list from the worker, with the chart of the return to be drawn, cast there too.
    struct Answer {
        QList<RevolutionResult> list;
        int index = -1;
        std::optional<CalculationResult> chart;
        ReturnFrames::NatalFrame natal;
        std::optional<GeoLocation> place; // always set; a place has no empty form
        QString title;
    };
    static QList<RevolutionResult> calc(Planet planet, const GeoPosition& position, double natalJulianDay,
                                        double nowJulianDay);
    void onWorkerMessage(const WorkerMessage& message);
    // Draws the return; a chart computed for it elsewhere is taken when cast from what is in force.
    void showRevolution(int index, const Answer* answer);
    void fillTable();
    void fillPlanets();
    QString techniqueText() const;

    InstantClock m_clock;
    Planet m_planet = Planet::SUN;
    QList<RevolutionResult> m_results;
    int m_selectedIndex = 5;
    std::optional<CalculationResult> m_selectedResult;
    GeoLocation m_location;
    bool m_busy = true;
    qint64 m_request = 0;
    WorkerThread* m_worker = nullptr; // made with the first list
    ScopedSubscription m_onChange;
    ScopedSubscription m_onEvent;
    QComboBox* m_planetBox;
    QList<QToolButton*> m_steps;
    QProgressBar* m_busyBar;
    ReturnFrames::ReturnGrid* m_table;
};

} // namespace orvelle
