#pragma once
// The events tab of the correction frame: one row per life event with its priority, name and
// analogies, date and age, the house of its solar return and its status mark. A tap opens the
// event for editing; a long press (or a right click) starts marking events active or inactive.
#include "storage/life_event.h"

#include <QTableWidget>
#include <functional>

class QCheckBox;
class QTimer;

namespace orvelle {

class LifeEventList : public QTableWidget {
    Q_OBJECT
public:
    struct Notices {
        std::function<void()> markingStarted;
        std::function<void()> activeChanged;
    };
    // The table's columns; the check-box column shows in selection mode only.
    enum Column { checkColumn, priorityColumn, eventColumn, dateColumn, solarColumn, statusColumn, columnCount };

    LifeEventList(bool selectionMode, QList<LifeEventPtr> lifeEvents, Notices notices, QWidget* parent = nullptr);

    // The host's rebuild.
    void rebuild(bool selectionMode, QList<LifeEventPtr> lifeEvents);

    bool checkBoxesShown() const { return m_checkBoxes; }
    QCheckBox* headingCheckBox() const { return m_heading; }
    // The row of an event, or -1.
    int rowOf(int index) const { return index >= 0 && index < m_lifeEvents.size() ? index : -1; }
    // The texts of a cell (its labels in order), for reading what a row shows.
    QStringList cellTexts(int row, Column column) const;
    // What a long press on a row does.
    void longPress(int row);
    // Sets every event through the per-row change: all active unless all are.
    void toggleAll();
    // The width that shows every column whole without scrolling sideways.
    int neededWidth() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fill();
    void layoutColumns();
    void tapped(int row);
    void setActive(int row, bool active);
    void placeHeadingCheckBox();

    bool m_selectionMode = false;
    bool m_checkBoxes = false;
    QList<LifeEventPtr> m_lifeEvents;
    Notices m_notices;
    QCheckBox* m_heading = nullptr;
    QTimer* m_hold = nullptr;
    int m_pressedRow = -1;
    int m_dateWidth = 0; // what the widest date cell needs, its age line whole
    bool m_holdFired = false;
};

} // namespace orvelle
