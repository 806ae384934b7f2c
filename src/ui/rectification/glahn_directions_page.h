#pragma once
// The Glahn-directions frame: the chart's houses read as a clock of a hundred years, its
// directions in four tabs of 25 years with one card per house. Every computation leaves the
// list in the chart's extras under "glahnDirections", where the wheel's Glahn painter reads it.
#include "calc/glahn_directions.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

#include <QMap>
#include <functional>
#include <memory>
#include <optional>

class QTabBar;

namespace orvelle {

class LazyPages;
class RadixHoroscope;

class GlahnDirectionsTable : public QWidget {
    Q_OBJECT
public:
    using Calculator = std::function<QList<GlahnDirection>(const ChartDateTime&, const QList<HouseCuspInfoPtr>&,
                                                           const QList<PlanetInfoPtr>&)>;

    explicit GlahnDirectionsTable(QWidget* parent = nullptr, Calculator calculator = calcGlahnDirections);
    ~GlahnDirectionsTable() override;

    // Computes from the chart current now and stores the list in its extras; nothing is computed
    // or rebuilt while the chart and what the clock reads of it are those of the last computation.
    void calculate();
    const QList<GlahnDirection>& directions() const { return m_directions; }
    // Quarter (1..4) → house → its directions sorted by date text.
    QMap<int, QMap<int, QList<GlahnDirection>>> grouped() const;
    QTabBar* tabBar() const { return m_tabs; }
    // The quarter's page with all its cards, built now if they have not been yet.
    QWidget* quarterPage(int index);

private:
    // What the clock reads of a chart: equal inputs give equal directions.
    struct Inputs {
        std::weak_ptr<RadixHoroscope> chart;
        int year = 0;
        int month = 0;
        QList<double> values;
        QStringList glyphs;
    };
    static Inputs inputsOf(const std::shared_ptr<RadixHoroscope>& chart);
    bool sameInputs(const Inputs& a, const Inputs& b) const;
    void rebuild();
    // The quarter tabs in the current language.
    void nameTabs();

    Calculator m_calculator;
    std::optional<Inputs> m_inputs;
    QList<GlahnDirection> m_directions;
    QTabBar* m_tabs;
    LazyPages* m_pages;
    ScopedSubscription m_listener;
};

class GlahnDirectionsPage : public FrameWidget {
    Q_OBJECT
public:
    explicit GlahnDirectionsPage(QWidget* parent = nullptr,
                                 GlahnDirectionsTable::Calculator calculator = calcGlahnDirections);
    static void registerFrame();
    void show() override;
    GlahnDirectionsTable* table() const { return m_table; }

private:
    GlahnDirectionsTable* m_table;
};

} // namespace orvelle
