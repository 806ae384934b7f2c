#pragma once
// The analysis tab of the correction frame: one life event's settings and solar return, and a
// grid of its directed planets with the natal aspects that tie them to the event.
#include "storage/life_event.h"

#include <QHash>
#include <QWidget>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace orvelle {

class LifeEventsDropdown;

class Details : public QWidget {
    Q_OBJECT
public:
    Details(QList<LifeEventPtr> lifeEvents, int selectedIndex, QWidget* parent = nullptr);

    // The host's rebuild: another index or list than before shows the host's index (at most
    // the last event); otherwise the user's choice stays.
    void rebuild(QList<LifeEventPtr> lifeEvents, int selectedIndex);

    int lifeEventIndex() const { return m_lifeEventIndex; }
    LifeEventsDropdown* chooser() const { return m_chooser; }
    // The value texts of the settings table by their labels, of the solar table by "Solar " and
    // the label ("Solar analogies": the glyphs, "|" before those reached through a chain).
    QString valueOf(const QString& label) const;
    // The grid's columns (one per direction detail); 0 with the "no directions" text shown.
    int gridColumns() const;
    int gridRows() const;
    // The texts of a grid cell (row 0 the heading row).
    QStringList cellTexts(int row, int column) const;
    QWidget* gridCell(int row, int column) const;
    QLabel* noDirectionsLabel() const { return m_noDirections; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fill();

    QList<LifeEventPtr> m_lifeEvents;
    int m_hostIndex = 0;
    int m_lifeEventIndex = 0;
    LifeEventsDropdown* m_chooser = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_noDirections = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<QString, QString> m_values;
};

} // namespace orvelle
