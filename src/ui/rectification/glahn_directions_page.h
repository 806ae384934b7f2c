#pragma once
// The Glahn-directions frame: the chart's houses read as a clock of a hundred years, its
// directions in four tabs of 25 years with one card per house. Every computation leaves the
// list in the chart's extras under "glahnDirections", where the wheel's Glahn painter reads it.
#include "calc/glahn_directions.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

#include <QMap>

class QStackedWidget;
class QTabBar;

namespace orvelle {

class GlahnDirectionsTable : public QWidget {
    Q_OBJECT
public:
    explicit GlahnDirectionsTable(QWidget* parent = nullptr);
    ~GlahnDirectionsTable() override;

    // Computes from the chart current now and stores the list in its extras.
    void calculate();
    const QList<GlahnDirection>& directions() const { return m_directions; }
    // Quarter (1..4) → house → its directions sorted by date text.
    QMap<int, QMap<int, QList<GlahnDirection>>> grouped() const;
    QTabBar* tabBar() const { return m_tabs; }
    QWidget* quarterPage(int index) const;

private:
    void rebuild();

    QList<GlahnDirection> m_directions;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    ScopedSubscription m_listener;
};

class GlahnDirectionsPage : public FrameWidget {
    Q_OBJECT
public:
    explicit GlahnDirectionsPage(QWidget* parent = nullptr);
    static void registerFrame();
    void show() override;
    GlahnDirectionsTable* table() const { return m_table; }

private:
    GlahnDirectionsTable* m_table;
};

} // namespace orvelle
