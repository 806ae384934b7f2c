#pragma once
// The chart editor form: name, gender, date and time with era, calendar and time rule, place
// and coordinates, house system, tags, comment, and on a second tab the life events. It stores
// nothing: it tells its host after every change whether the values make a complete chart, and
// the host reads them from state() on OK.
#include "ui/editing/edit_horoscope_state.h"
#include "storage/horoscope.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace orvelle {

class ChipInput;
class AutocompleteField;
class LifeEventsPage;
class PlacesAutocomplete;
class TextFormFieldSelectAll;

// A short list of a value and its label.
struct HouseSystemEntry {
    int code;
    const char* label;   // Hungarian
    const char* english;
};
// Every house system of the engine's table, in the order of the dropdown.
const QList<HouseSystemEntry>& houseSystemEntries();

class EditHoroscopePage : public QWidget {
    Q_OBJECT
public:
    // inPieces: only the tabs are made here (see buildNext).
    EditHoroscopePage(RadixHoroscopePtr horoscope, std::function<void()> onSubmit,
                      std::function<void(bool)> onValidChanged, QWidget* parent = nullptr, bool inPieces = false);
    ~EditHoroscopePage() override;

    // Made in pieces, the form takes three turns of the event loop after the one that makes its
    // box, so that no turn of opening the editor holds the window for all of it: this makes the
    // name, date, time and time rules, then the place field and its country, then the
    // coordinates, tags and comment and runs the form's first check. Made whole, the constructor
    // makes the first piece. False when nothing was left to make. complete() makes what is left
    // at once. The name field exists once the first piece is made.
    bool buildNext();
    void complete();
    bool isComplete() const { return m_comment != nullptr; }
    // What Tab reaches after the form's last field (a dialog's buttons), kept in the chain the
    // form makes as it is finished.
    void setTabAfter(QList<QWidget*> widgets);

    const EditHoroscopePageState& state() const { return m_state; }
    // The form's validity as told to the host: the state's check, and no two life events
    // that the chart database would take for one.
    bool isValid() const;
    // The life-event tab's result when it was built, else the chart's own events, else none.
    QList<LifeEventPtr> lifeEvents() const;
    // Why the life events cannot be taken as they stand (the tab's refusal; unopened, an event
    // on a day the form's calendar lacks, named with its date), or empty.
    QString lifeEventsRefusal() const;
    // Builds the life-event tab when an unopened event falls on a day the form's calendar lacks,
    // so that the tab holds it as typed and tells it.
    void openOffCalendarEvents();
    int timezoneOffset() const { return m_state.timezoneOffset(); }
    // Whether the form holds anything other than what it opened with (a loaded chart: once
    // its rules have run).
    bool hasChanges() const;
    // Why the form is not complete, one line a reason (empty while it is).
    QStringList problems() const;
    // A message at the date (the engine refused the moment); cleared by the next edit of the
    // date, the time rules or the place.
    void showDateError(const QString& message);
    QLabel* dateNote() const { return m_dateNote; }
    // The lines under the date and time fields and under the coordinates that name the fields
    // out of range and their ranges (hidden while there are none).
    QLabel* dateRangeNote() const { return m_dateRangeNote; }
    QLabel* placeRangeNote() const { return m_placeRangeNote; }

    // A place chosen in the place field (also what the field's choice calls).
    void choosePlace(const Place& place);
    // The rules, as a state change.
    void dateTimeCheck(bool keepCalendar = false, bool keepZoneName = false, bool keepZoneType = false);

    // Controls, for the host and the tests.
    QTabWidget* tabs() const { return m_tabs; }
    // The running slide between the tabs, or null (always null with animations off).
    QAbstractAnimation* tabAnimation() const { return m_tabAnimation; }
    TextFormFieldSelectAll* nameField() const { return m_name; }
    TextFormFieldSelectAll* field(EditHoroscopePageState::Text text) const;
    QComboBox* genderBox() const { return m_gender; }
    QCheckBox* eraSwitch() const { return m_era; }
    QPushButton* bcLabel() const { return m_bc; }
    QPushButton* adLabel() const { return m_ad; }
    QComboBox* calendarBox() const { return m_calendar; }
    QComboBox* zoneTypeBox() const { return m_zoneType; }
    QComboBox* zoneNameBox() const { return m_zoneName; }
    QComboBox* shiftSignBox() const { return m_shiftSign; }
    QLabel* dstLabel() const { return m_dst; }
    QComboBox* latitudeDirectionBox() const { return m_latDirection; }
    QComboBox* longitudeDirectionBox() const { return m_lonDirection; }
    QComboBox* houseSystemBox() const { return m_houseSystem; }
    PlacesAutocomplete* placeField() const { return m_place; }
    // For OK: true while the place field shows the form's place (the chart's own, one chosen,
    // or a name beside coordinates typed by hand); else the field says why and takes the keys.
    bool refuseTypedPlace();
    AutocompleteField* countryField() const { return m_country; }
    ChipInput* tagInput() const { return m_tags; }
    QPlainTextEdit* commentField() const { return m_comment; }
    QPushButton* toggle(int section) const { return m_toggles[section]; }
    QWidget* timeSettings() const { return m_timeSettings; }
    QWidget* locationSettings() const { return m_locationSettings; }
    // The life-event editor, built when its tab is first shown.
    LifeEventsPage* lifeEventsPage() const;
    void buildLifeEventsPage();
    void slideInTab(int index);

private:
    void setState(const std::function<void()>& change);
    void refresh();
    void report();
    void markProblems();
    // A filled text whose value is past its field's range, and the words that say the range.
    bool outOfRange(EditHoroscopePageState::Text text) const;
    QString rangeMessage(EditHoroscopePageState::Text text) const;
    void buildBasic(QWidget* column);
    void buildPlace(QWidget* column);
    void buildCoordinates(QWidget* column);
    TextFormFieldSelectAll* numberField(EditHoroscopePageState::Text text, std::optional<std::pair<int, int>> range,
                                        QWidget* parent);
    QWidget* toggleButton(int section);
    QWidget* heading(QWidget* column, const QString& text, QWidget* trailing);
    void chainTabOrder();
    void onDateText(EditHoroscopePageState::Text text);
    void onCoordinateText(EditHoroscopePageState::Text text);
    // The form's place as its fields give it.
    Place statePlace() const;
    // The place field shows the chart's place without a name: an empty name keeps it.
    bool namelessPlace() const;
    void placeByHand();
    void setEra(bool bc);
    void toggleSection(int section);
    QString lifeEventsTitle() const;

    RadixHoroscopePtr m_horoscope;
    std::function<void()> m_onSubmit;
    std::function<void(bool)> m_onValidChanged;
    EditHoroscopePageState m_state;
    bool m_refreshing = false;
    // Empty required fields are marked once the user has started.
    bool m_touched = false;
    QString m_dateError;
    // What OK would write apart from the life events, and the life-event editor's working list.
    QByteArray fingerprint() const;
    QByteArray lifeEventsFingerprint() const;
    QByteArray m_baseline;
    QByteArray m_lifeEventsBaseline;
    std::array<QString, EditHoroscopePageState::TextCount> m_fieldNames;

    QTabWidget* m_tabs = nullptr;
    QPointer<QAbstractAnimation> m_tabAnimation;
    int m_lastTab = 0;
    static constexpr std::chrono::milliseconds kTabSlide{300};
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    int m_piecesMade = 0;
    QLabel* m_dateNote = nullptr;
    QLabel* m_dateRangeNote = nullptr;
    QLabel* m_placeRangeNote = nullptr;
    TextFormFieldSelectAll* m_name = nullptr;
    QComboBox* m_gender = nullptr;
    QCheckBox* m_era = nullptr;
    QPushButton* m_bc = nullptr;
    QPushButton* m_ad = nullptr;
    std::array<TextFormFieldSelectAll*, EditHoroscopePageState::TextCount> m_fields{};
    QComboBox* m_calendar = nullptr;
    QComboBox* m_zoneType = nullptr;
    QWidget* m_zoneNameRow = nullptr;
    QComboBox* m_zoneName = nullptr;
    QComboBox* m_shiftSign = nullptr;
    QLabel* m_dst = nullptr;
    QWidget* m_readingRow = nullptr;
    QComboBox* m_reading = nullptr;
    QComboBox* m_latDirection = nullptr;
    QComboBox* m_lonDirection = nullptr;
    QComboBox* m_houseSystem = nullptr;
    PlacesAutocomplete* m_place = nullptr;
    // The place field holds a chosen place or the chart's own, not a name typed since.
    bool m_placeSettled = true;
    AutocompleteField* m_country = nullptr;
    ChipInput* m_tags = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QList<QPointer<QWidget>> m_tabAfter;
    std::array<QPushButton*, 3> m_toggles{};
    QWidget* m_genderBox = nullptr;
    QWidget* m_timeSettings = nullptr;
    QWidget* m_locationSettings = nullptr;
    QPointer<LifeEventsPage> m_lifeEvents;
    QWidget* m_lifeEventsTab = nullptr;
};

} // namespace orvelle
