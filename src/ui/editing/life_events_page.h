#pragma once
// The life-event editor: one event at a time in a form, a chooser to move between the events,
// and buttons to add and delete. It works on copies of the given events as maps (the form of
// LifeEvent::toMap) and never changes the given events; the host reads getLifeEvents.
#include "core/json.h"
#include "core/places/geo_location.h"
#include "storage/life_event.h"

#include <QList>
#include <QWidget>
#include <array>
#include <functional>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orvelle {

class AutocompleteField;
class DateTimeEdit;
class LocationSelect;

class LifeEventsPage : public QWidget {
    Q_OBJECT
public:
    LifeEventsPage(const QList<LifeEventPtr>& lifeEvents, const LifeEventPtr& initialLifeEvent,
                   const GeoLocation& location, bool isNew, std::function<void()> onAdded = {},
                   std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    // The working list; never empty. While no event has been given or added, it holds the blank
    // form that stands in for the first one.
    const QList<Json>& lifeEvents() const { return m_lifeEvents; }
    // The events given or added, without that stand-in: what the chooser lists and a host counts.
    int eventCount() const { return int(m_lifeEvents.size()) - (m_placeholder ? 1 : 0); }
    int currentIndex() const { return m_currentIndex; }
    const Json& current() const { return m_lifeEvents[m_currentIndex]; }
    // New events of every working map with a year, a month and a day, in list order, their
    // dates readings in the calendar.
    QList<LifeEventPtr> getLifeEvents() const;
    // The calendar the dates are read in, the chart's own (Gregorian unless set). The typed
    // fields stay: a date the calendar lacks (29 February 1500 in the Gregorian) is one past its
    // ranges, told when OK meets it.
    void setCalendar(CalendarType calendar);
    CalendarType calendar() const { return m_calendar; }
    void open(int index);
    void update();
    Json createEmptyEvent() const;
    void addNew();
    // Asks first; on yes removes the current event.
    void deleteCurrent();

    // Why these events cannot be saved as they stand (a named event without a full date; two
    // with the same analogies and the same second), or empty.
    QString conflictMessage() const;
    // That a named event has no full date, or that an event's date was typed past its ranges
    // (the open one before the others; the fields named), or empty: it would be dropped unseen,
    // as an unnamed undated one is. Said when OK meets it, not while it is typed.
    QString missingDateMessage() const;
    // Why an event's date, typed as these texts, cannot be saved in the calendar (its fields past
    // their ranges, the event and its date named), or empty when it can.
    static QString dateRefusal(const QString& name, int era, const std::array<QString, 6>& texts, CalendarType calendar);
    // That an event to be stored has a place typed but not chosen (the open one before the
    // others), or empty: its place would be the one taken before, unseen.
    QString typedPlaceMessage() const;
    // The missing-date message, else the typed-place message: why OK cannot take the events.
    QString refusalMessage() const;
    // That two events have the same analogies and the same second, which the chart database
    // refuses, or empty; it holds OK.
    QString duplicateMessage() const;
    // For the host's OK: true when no event has a date past its ranges, no named one lacks its
    // date and none to be stored has a place typed but not chosen; otherwise opens that event,
    // says so under the form and hands the keys to its first field past its range, else its
    // first empty date field, else its place field.
    bool checkBeforeSave();

    QPushButton* newButton() const { return m_new; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QComboBox* chooser() const { return m_chooser; }
    QComboBox* priorityBox() const { return m_priority; }
    QCheckBox* activeSwitch() const { return m_active; }
    AutocompleteField* nameField() const { return m_name; }
    DateTimeEdit* dateEdit() const { return m_date; }
    LocationSelect* placeEdit() const { return m_place; }
    QCheckBox* houseBox(int house) const { return m_houses[house - 1]; }
    QCheckBox* planetBox(int index) const { return m_planets[index]; }
    QRadioButton* approachButton(int value) const;
    QLabel* conflictLabel() const { return m_conflict; }

    // At this window width or less the bar takes two lines and the sections stack.
    static constexpr int kNarrowWidth = 600;
    bool isNarrow() const;

signals:
    // The duplicate message changed.
    void conflictChanged(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout(bool narrow);
    void chainTabOrder();
    void refresh();
    void edited();
    void showMessage();
    // The position of an event with a date past its ranges or a named one without a full date,
    // the open one first; -1 for none.
    int namedWithoutDate() const;
    // The position of an event with a date and a place typed but not chosen, the open one
    // first; -1 for none.
    int typedPlaceAt() const;
    Json& cur() { return m_lifeEvents[m_currentIndex]; }

    QList<Json> m_lifeEvents;
    int m_currentIndex = 0;
    GeoLocation m_location;
    CalendarType m_calendar = CalendarType::Gregorian;
    std::function<void()> m_onAdded;
    std::function<void()> m_onChanged;
    QString m_lastConflict;
    // OK found a named event without its date, or a place not chosen: the message stays until
    // that is mended.
    bool m_tellingDates = false;
    bool m_refreshing = false;
    // The working list's one map is the blank form standing in for no events, untouched.
    bool m_placeholder = false;

    QPushButton* m_new;
    QToolButton* m_delete;
    QToolButton* m_previous;
    QToolButton* m_next;
    QComboBox* m_chooser;
    QComboBox* m_priority;
    QCheckBox* m_active;
    AutocompleteField* m_name;
    QToolButton* m_settings;
    DateTimeEdit* m_date;
    LocationSelect* m_place;
    std::array<QCheckBox*, 12> m_houses{};
    std::array<QCheckBox*, 10> m_planets{};
    std::array<QRadioButton*, 3> m_approach{};
    QButtonGroup* m_approachGroup;
    QLabel* m_conflict;
    QWidget* m_form;
    QBoxLayout* m_barRow;
    QBoxLayout* m_chooserRow;
    QBoxLayout* m_sections;
    bool m_narrow = false;
};

} // namespace orvelle
