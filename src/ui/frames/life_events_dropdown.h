#pragma once
// The two life-event choosers of the analysis frames.
//
// LifeEventsDropdown: a drop-down of the events a host gives, between a previous and a next
// button that pass over inactive events; each item carries the status mark of the event's
// primary-correction result. LifeEventsDropdownButton: a small menu button for a frame's toolbar
// over the events of the current radix chart; it computes every event's primary correction once,
// when it is made. Neither changes the list it shows.
#include "storage/horoscope.h"
#include "storage/life_event.h"
#include "ui/frames/frame_widget.h"

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QListView;
class QMenu;
class QModelIndex;

namespace orvelle {


class LifeEventsDropdown : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const LifeEventPtr& event, int index)>;

    // Item data of the drop-down's model besides the label (Qt::DisplayRole, italic through
    // Qt::FontRole) and the position (Qt::UserRole).
    enum Role { StatusRole = Qt::UserRole + 1 }; // a CorrectionMarks::EventStatus; absent: no mark

    // The events should carry their primary-correction results: the host computes them first.
    // An index beyond the list shows the last event; an empty list shows nothing.
    LifeEventsDropdown(QList<LifeEventPtr> lifeEvents, int index, OnChanged onChanged, QWidget* parent = nullptr);

    // The host's rebuild. Another index or another list shows min(index, count - 1); the same
    // ones keep the user's choice. The items are drawn afresh either way, so changed names,
    // active flags and results show.
    void rebuild(QList<LifeEventPtr> lifeEvents, int index);

    // The position shown; -1 while the list is empty.
    int lifeEventIndex() const { return m_lifeEventIndex; }
    const QList<LifeEventPtr>& lifeEvents() const { return m_lifeEvents; }

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QComboBox* comboBox() const { return m_combo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(int index);
    // The nearest active event before (-1) or after (+1) the shown one, if any.
    void step(int direction);
    void refresh();
    void retheme();
    void setShown(int index);

    QList<LifeEventPtr> m_lifeEvents;
    int m_index = 0; // as the host gave it
    int m_lifeEventIndex = -1;
    OnChanged m_onChanged;
    QToolButton* m_previous;
    QComboBox* m_combo;
    QToolButton* m_next;
};

class LifeEventsDropdownButton : public QToolButton {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const LifeEventPtr& event)>;

    // Item data of the menu's model besides the title (Qt::DisplayRole, italic through
    // Qt::FontRole) and the position (Qt::UserRole).
    enum Role { SubtitleRole = Qt::UserRole + 1 };

    // Puts the primary correction on every life event of the current radix chart, unless the
    // events already carry it for the chart's present result (LifeEventCorrections).
    explicit LifeEventsDropdownButton(OnSelected onSelected, QWidget* parent = nullptr);

    // The radix chart the button serves: the current chart, or the half of the current pair the
    // wheel leads with; none while nothing is open.
    static RadixHoroscopePtr currentChart();
    // Whether a frame shows the button now: the current radix chart has a life event.
    static bool isOffered();
    // The toolbar entry a frame adds while the button is offered; none otherwise. In a narrow
    // frame's overflow menu it is a submenu of the events.
    static std::optional<FrameToolbarItem> toolbarItem(OnSelected onSelected);
    // The overflow form: a submenu "Életesemények"/"Life events" listing the current radix
    // chart's events when it opens (title and date; only active ones can be chosen).
    static void addMenuForm(QMenu* menu, const OnSelected& onSelected);

    // Opens the menu over the current radix chart's events as they are now; nothing for none.
    void openMenu();
    // The open menu and its list, or null.
    QFrame* menu() const { return m_menu; }
    QListView* menuList() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retheme();
    void choose(const QModelIndex& index);

    OnSelected m_onSelected;
    QPointer<QFrame> m_menu;
    QList<LifeEventPtr> m_menuEvents;
};

} // namespace orvelle
