#pragma once
// The life-event scheme editor: name, priority, houses, determining planets and aspect
// direction of one scheme. It works on copies; the host takes result() on OK and stores it.
#include "storage/life_event_dto.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QRadioButton;

namespace orvelle {

class TextFormFieldSelectAll;

class LifeEventSchemeEditor : public QWidget {
    Q_OBJECT
public:
    explicit LifeEventSchemeEditor(const std::optional<LifeEventDTO>& scheme, QWidget* parent = nullptr);

    // The scheme as edited: the name exactly as typed, the lists in the order of ticking.
    LifeEventDTO result() const;

    TextFormFieldSelectAll* nameField() const { return m_name; }
    QRadioButton* priorityButton(int priority) const { return m_priorities.value(priority - 1); }
    QCheckBox* houseBox(int house) const { return m_houses.value(house - 1); }
    QCheckBox* planetBox(Planet planet) const { return m_planets.value(planet.index()); }
    QRadioButton* directionButton(LifeEventAspectDirection direction) const { return m_directions.value(direction.index()); }
    // Whether the three groups stand one below the other (a window of at most 600 px).
    bool stacked() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    TextFormFieldSelectAll* m_name;
    int m_priority = 1;
    QList<int> m_analogies;
    QList<Planet> m_determines;
    LifeEventAspectDirection m_direction = LifeEventAspectDirection::ANY;
    QList<QRadioButton*> m_priorities;
    QList<QCheckBox*> m_houses;
    QList<QCheckBox*> m_planets;
    QList<QRadioButton*> m_directions; // by the direction's index
    QBoxLayout* m_groups;
};

} // namespace orvelle
