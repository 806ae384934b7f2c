#pragma once
// The synodic-lunations frame: the returns of the natal Moon-Sun angle within one year, each with
// the lights' signs and houses; a tapped row draws its chart in the wheel's outer ring.
#include "calc/synodic_lunations.h"
#include "core/chart/calculation_result.h"
#include "core/places/geo_location.h"
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/style/app_style.h"

class QLabel;
class QToolButton;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

namespace ReturnFrames {
class ReturnGrid;
}

class SynodicLunationsPage : public FrameWidget {
    Q_OBJECT
public:
    // clock gives the present (none: the computer's clock).
    explicit SynodicLunationsPage(QWidget* parent = nullptr, InstantClock clock = {});
    ~SynodicLunationsPage() override;

    static void registerFrame();

    QList<FrameToolbarItem> buildToolbar() override;

    // False when the year's lunations cannot be computed (an error toast; the list stays).
    bool calculate();
    void setYear(int year);
    // -1 clears the selection and brings the radix wheel back.
    void showSynodicLunation(int index);
    RadixHoroscopePtr openAsNewHoroscope(int index);

    int year() const { return m_year; }
    const QList<SynodicLunationsResult>& results() const { return m_results; }
    int selectedIndex() const { return m_selectedIndex; }
    const std::optional<CalculationResult>& selectedResult() const { return m_selectedResult; }
    ReturnFrames::ReturnGrid* table() const { return m_table; }
    QToolButton* stepButton(int n) const;
    QLabel* yearLabel() const { return m_yearLabel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillTable();
    // A kept selection beyond a shorter list is cleared, the radix wheel restored.
    void reselect();
    static QString techniqueText();
    void computeFirstYear();
    void onMessage(const WorkerMessage& message);

    QList<SynodicLunationsResult> m_results;
    // The year first shown is computed on the worker.
    WorkerThread* m_worker = nullptr;
    FrameSupport::FirstComputation m_first;
    InstantClock m_clock;
    GeoLocation m_location;
    int m_year;
    ScopedSubscription m_onChange;
    std::optional<CalculationResult> m_selectedResult;
    int m_selectedIndex = -1;
    QList<QToolButton*> m_steps;
    QLabel* m_yearLabel;
    ReturnFrames::ReturnGrid* m_table = nullptr;
    ThemeChangeWatch m_theme;
};

} // namespace orvelle
