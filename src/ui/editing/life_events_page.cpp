/*
 * Edits a list of life events as JSON maps, one of them open in the form at a time. A change in a
 * field writes into the open map and calls edited, which refreshes the simple controls, shows a
 * message if there is one and signals a changed duplicate. open fills the date and place editors,
 * which refresh leaves alone, and m_refreshing keeps values set there from being written back as
 * edits. The list is kept non-empty, with m_placeholder marking a blank form that is no event yet.
 * For saving, checkBeforeSave comes first and getLifeEvents then turns the dated maps into events.
 */
#include "ui/editing/life_events_page.h"

#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_store.h"
#include "storage/life_event_dto.h"
#include "storage/suggestions.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/controls/flow_layout.h"
#include "wheel/fonts.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <utility>

namespace orvelle {

namespace {

// The current event when it fits, else the first that does; -1 when none.
template <class Fits>
int currentOrFirst(const QList<Json>& events, int current, Fits fits)
{
    // Reads events[current] at once, so the index must be valid and the list non-empty. Trying the
    // open event first keeps the user where they are when several fit.
    if (fits(events[current]))
        return current;
    for (int i = 0; i < events.size(); ++i)
        if (fits(events[i]))
            return i;
    return -1;
}

const char* const kPlanetLetters[10] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
// The working map's own key for a date typed past its ranges: the era, then the six texts.
const char* const kTypedDate = "_typedDate";
// The working map's own key for a place text typed over the place taken, not chosen.
const char* const kTypedPlace = "_typedPlace";

std::optional<std::pair<int, DateTimeEdit::PartTexts>> typedDate(const Json& m)
{
    // A value of another shape counts as no typed date. [-1, "44", "2", "30", "12", "0", "0"]
    // gives era -1 and the six texts from year to second; the index shift by one skips the era.
    if (!m.contains(kTypedDate) || !m.at(kTypedDate).is_array() || m.at(kTypedDate).size() != 7)
        return std::nullopt;
    const Json& a = m.at(kTypedDate);
    DateTimeEdit::PartTexts texts;
    for (int i = 0; i < 6; ++i)
        texts[i] = a[i + 1].is_string() ? QString::fromStdString(a[i + 1].get<std::string>()) : QString();
    return std::pair(a[0].is_number_integer() ? a[0].get<int>() : 1, texts);
}

Json eventMap(const LifeEvent& e)
{
    return e.toMap(); // new lists: the form never touches the given event
}

bool hasDate(const Json& m)
{
    // The time is not asked for: an event counts as dated by its day alone.
    return json::has(m, "year") && json::has(m, "month") && json::has(m, "day");
}

QWidget* headedSection(const QString& title, QLayout* content)
{
    auto* box = new QWidget();
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Headline::h3(title.toUpper(), std::nullopt, std::nullopt, QMargins(0, 8, 0, 0)));
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    l->addWidget(line);
    l->addLayout(content);
    // Sections beside each other share one height; the stretch takes the spare room below the
    // boxes.
    l->addStretch(1);
    return box;
}

} // namespace

LifeEventsPage::LifeEventsPage(const QList<LifeEventPtr>& lifeEvents, const LifeEventPtr& initialLifeEvent,
                               const GeoLocation& location, bool isNew, std::function<void()> onAdded,
                               std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_location(location)
    , m_onAdded(std::move(onAdded))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("lifeEventsPage"));
    // The form needs a map to show, so an empty list gets a blank one. The flag keeps it from
    // passing as an event in the chooser.
    if (lifeEvents.isEmpty()) {
        m_lifeEvents.append(createEmptyEvent());
        m_placeholder = true;
    } else
        for (const LifeEventPtr& e : lifeEvents)
            m_lifeEvents.append(eventMap(*e));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Header bar
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("lifeEventsBar"));
    auto* b = new QVBoxLayout(bar);
    b->setContentsMargins(12, 8, 12, 8);
    // Both rows stay empty here; applyLayout puts the buttons and the chooser into them.
    m_barRow = new QHBoxLayout();
    m_chooserRow = new QHBoxLayout();
    b->addLayout(m_barRow);
    b->addLayout(m_chooserRow);
    m_new = new QPushButton(Texts::pick("Új esemény", "New event"));
    connect(m_new, &QPushButton::clicked, this, [this] { guarded(this, [this] { addNew(); }); });
    m_previous = new QToolButton();
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { open(std::max(m_currentIndex - 1, 0)); }); });
    m_chooser = new QComboBox();
    m_chooser->setObjectName(QStringLiteral("lifeEventChooser"));
    m_chooser->setMinimumWidth(300);
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires for a user's choice alone, so setCurrentIndex in refresh does not open an
    // event again.
    connect(m_chooser, &QComboBox::activated, this, [this](int i) { guarded(this, [&] { open(i); }); });
    m_next = new QToolButton();
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAutoRaise(true);
    connect(m_next, &QToolButton::clicked, this, [this] {
        guarded(this, [this] { open(std::min(m_currentIndex + 1, int(m_lifeEvents.size()) - 1)); });
    });
    m_delete = new QToolButton();
    m_delete->setObjectName(QStringLiteral("deleteLifeEvent"));
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(Texts::pick("Esemény törlése", "Delete event"));
    connect(m_delete, &QToolButton::clicked, this, [this] { guarded(this, [this] { deleteCurrent(); }); });
    layout->addWidget(bar);
    auto* barLine = new QFrame();
    barLine->setFrameShape(QFrame::HLine);
    barLine->setObjectName(QStringLiteral("divider"));
    layout->addWidget(barLine);

    // The form
    auto* scroll = new QScrollArea();
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new QWidget();
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(12, 4, 12, 12);
    f->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->addWidget(new Headline(Texts::pick("Esemény", "Life event"), HeadlineLevel::h1, std::nullopt, QMargins(0, 4, 0, 0)), 1);
    m_priority = new QComboBox();
    m_priority->addItem(Texts::pick("1. körös", "1. priority"), 1);
    m_priority->addItem(Texts::pick("2. körös", "2. priority"), 2);
    m_priority->addItem(Texts::pick("3. körös", "3. priority"), 3);
    connect(m_priority, &QComboBox::activated, this, [this](int i) {
        cur()["priority"] = m_priority->itemData(i).toInt();
        edited();
    });
    top->addWidget(m_priority);
    top->addWidget(new QLabel(Texts::pick("Aktív", "Active")));
    m_active = new QCheckBox();
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    // toggled fires for setChecked as well, which is why refresh blocks the signals of this box
    // and of the house and planet boxes.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) {
        cur()["isActive"] = on;
        edited();
    });
    top->addWidget(m_active);
    f->addLayout(top);

    m_name = new AutocompleteField([](const QString& text, OptionsReply reply) {
        reply(fetchLifeEventSuggestions(text));
    });
    m_name->setObjectName(QStringLiteral("lifeEventName"));
    m_settings = new QToolButton();
    m_settings->setAutoRaise(true);
    m_settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_settings->setToolTip(Texts::pick("Életesemények beállításai", "Life event settings"));
    m_settings->setObjectName(QStringLiteral("lifeEventSchemes"));
    // The scheme list on the typed name; what is edited there reaches this editor through
    // its suggestions, so nothing here is read again.
    connect(m_settings, &QToolButton::clicked, this, [this] {
        guarded(this, [this] { showLifeEventsSettingsDialog(this, m_name->text()); });
    });
    m_name->setDecoration(Texts::pick("Esemény", "Life event"), m_settings);
    m_name->setMaxOptions(5);
    // edited does not write the name back into the field, so the cursor stays where the user
    // types.
    connect(m_name, &AutocompleteField::changed, this, [this](const QString& text) {
        cur()["name"] = text.toStdString();
        edited();
    });
    connect(m_name, &AutocompleteField::selected, this, [this](const Json& scheme) {
        guarded(this, [&] {
            Json& m = cur();
            // A key the scheme lacks is set to null, so nothing of the former choice stays. Date,
            // time and place are not touched.
            for (const char* key : {"name", "analogies", "determines", "aspectDirection", "priority"})
                m[key] = scheme.contains(key) ? scheme.at(key) : Json();
            // The keys stay in the name, as with any completer: Tab goes on to the year.
            edited();
        });
    });
    f->addWidget(m_name);

    m_date = new DateTimeEdit();
    connect(m_date, &DateTimeEdit::changed, this, [this](const std::optional<ChartDateTime>& v) {
        // Values that open puts into the editor must not come back as edits of the event.
        if (m_refreshing)
            return;
        Json& m = cur();
        if (v) {
            m["year"] = v->year();
            m["month"] = v->month();
            m["day"] = v->day();
            m["hour"] = v->hour();
            m["minute"] = v->minute();
            m["second"] = v->second();
        } else {
            // When the editor gives no date, the six parts are cleared together, so no half date
            // stays in the map.
            for (const char* key : {"year", "month", "day", "hour", "minute", "second"})
                m[key] = Json();
        }
        // A date past its ranges is kept as typed beside the map, so that it is shown again
        // when its event is opened and OK can name its fields; nothing of it is a date.
        if (m_date->problems().isEmpty()) {
            m.erase(kTypedDate);
        } else {
            // The era and the six texts make the seven entries typedDate asks for; entry 1 is the
            // year.
            Json typed = Json::array({m_date->era()});
            for (const QString& text : m_date->texts())
                typed.push_back(text.toStdString());
            m[kTypedDate] = typed;
        }
        edited();
    });
    f->addWidget(m_date);

    m_place = new LocationSelect(m_location, false, true, Texts::pick("Solar évforduló helye", "Place of solar revolution"));
    connect(m_place, &LocationSelect::changed, this, [this](const GeoLocation& where) {
        if (m_refreshing)
            return;
        cur()["location"] = where.toMap();
        edited();
    });
    connect(m_place, &LocationSelect::typedTextChanged, this, [this] {
        if (m_refreshing)
            return;
        // A null text means there is no typed place and removes the key; an empty one is still
        // stored, and typedPlaceMessage words that case differently.
        const QString typed = m_place->typedText();
        Json& m = cur();
        // Nothing stored and nothing typed: there is no edit to announce.
        if (typed.isNull() && !m.contains(kTypedPlace))
            return;
        if (typed.isNull())
            m.erase(kTypedPlace);
        else
            m[kTypedPlace] = typed.toStdString();
        edited();
    });
    f->addWidget(m_place);

    auto* sections = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sections = sections;
    sections->setSpacing(45);
    // The boxes wrap, so the three sections share a narrow dialog too.
    auto* houseBoxes = new QWidget();
    auto* houseFlow = new FlowLayout(houseBoxes, 4);
    auto* houses = new QVBoxLayout();
    houses->addWidget(houseBoxes);
    for (int h = 1; h <= 12; ++h) {
        auto* box = new QCheckBox(NumExtension::toHouseString(h));
        box->setMinimumWidth(75);
        m_houses[h - 1] = box;
        connect(box, &QCheckBox::toggled, this, [this, h](bool on) {
            Json& list = cur()["analogies"];
            // operator[] makes a null entry when the key is missing; that and a value of another
            // type start over as an empty array.
            if (!list.is_array())
                list = Json::array();
            // The list is rebuilt without this house, and the house is then added at the end if
            // ticked, so it stands there once at most. From [2, 7], ticking 5 gives [2, 7, 5], and
            // clearing 7 then gives [2, 5].
            Json next = Json::array();
            for (const Json& v : list)
                if (!(v.is_number_integer() && v.get<int>() == h))
                    next.push_back(v);
            if (on)
                next.push_back(h);
            list = next;
            edited();
        });
        houseFlow->addWidget(box);
    }
    sections->addWidget(headedSection(Texts::pick("Analógiák", "Analogies"), houses), 1);
    // Loaded before the loop below asks for the glyph family.
    Fonts::load();
    auto* planetBoxes = new QWidget();
    auto* planetFlow = new FlowLayout(planetBoxes, 4);
    auto* planets = new QVBoxLayout();
    planets->addWidget(planetBoxes);
    for (int p = 0; p < 10; ++p) {
        auto* box = new QCheckBox(QString::fromLatin1(kPlanetLetters[p]));
        box->setMinimumWidth(75);
        QFont glyphs(Fonts::glyphFamily());
        // A font is sized in points or in pixels, and the unit not in use reads as -1; adding to
        // that would give a wrong size.
        if (font().pointSizeF() > 0)
            glyphs.setPointSizeF(font().pointSizeF() + 2);
        else if (font().pixelSize() > 0)
            glyphs.setPixelSize(font().pixelSize() + 3);
        box->setFont(glyphs);
        m_planets[p] = box;
        connect(box, &QCheckBox::toggled, this, [this, p](bool on) {
            Json& list = cur()["determines"];
            if (!list.is_array())
                list = Json::array();
            // Same scheme as for the houses, with letters: entries other than this letter are kept
            // in their order.
            Json next = Json::array();
            for (const Json& v : list)
                if (!(v.is_string() && v.get<std::string>() == kPlanetLetters[p]))
                    next.push_back(v);
            if (on)
                next.push_back(kPlanetLetters[p]);
            list = next;
            edited();
        });
        planetFlow->addWidget(box);
    }
    sections->addWidget(headedSection(Texts::pick("Determináló bolygók", "Determining planets"), planets), 1);
    auto* approach = new QVBoxLayout();
    m_approachGroup = new QButtonGroup(this);
    m_approachGroup->setExclusive(true);
    const std::pair<int, QString> approaches[] = {
        {1, Texts::pick("Távolodó", "Receding")}, {-1, Texts::pick("Közeledő", "Approaching")}, {0, Texts::pick("Bármilyen", "Any")}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(approaches[i].second);
        m_approach[i] = radio;
        // Ids are the value plus one: a group takes -1 for "assign one".
        m_approachGroup->addButton(radio, approaches[i].first + 1);
        approach->addWidget(radio);
    }
    // idClicked comes from a click and not from setChecked, so refresh can set the radios without
    // writing to the map. Id 0 stands for -1, 1 for 0 and 2 for 1.
    connect(m_approachGroup, &QButtonGroup::idClicked, this, [this](int id) {
        cur()["aspectDirection"] = id - 1;
        edited();
    });
    sections->addWidget(headedSection(Texts::pick("Fényszög-közeledés", "Aspect approach"), approach), 1);
    f->addLayout(sections);
    f->addStretch(1);
    scroll->setWidget(m_form);
    layout->addWidget(scroll, 1);

    // Under the form, so that a message coming or going never moves a field under the pointer.
    m_conflict = new QLabel();
    m_conflict->setObjectName(QStringLiteral("lifeEventsConflict"));
    m_conflict->setTextFormat(Qt::PlainText);
    m_conflict->setWordWrap(true);
    m_conflict->setContentsMargins(12, 4, 12, 4);
    // Its line is kept while it is hidden too, so that a dialog sized to the page neither grows
    // nor moves when the message comes.
    QSizePolicy keep = m_conflict->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_conflict->setSizePolicy(keep);
    m_conflict->hide();
    layout->addWidget(m_conflict);
    // The bar rows are still empty, so this call fills them even if the wide layout is already
    // noted.
    applyLayout(false);
    // setTabOrder needs widgets of one window, so this waits until the form is inside the page.
    chainTabOrder();

    if (isNew) {
        // A blank form made for an empty list is taken as the new event, and exchange clears its
        // flag in the same step. Otherwise there would be two blanks.
        if (!std::exchange(m_placeholder, false))
            m_lifeEvents.append(createEmptyEvent());
        open(int(m_lifeEvents.size()) - 1);
        // Focus waits for the event loop, as the page is not shown during construction; with the
        // page as context, the call is dropped if the page goes first.
        QTimer::singleShot(0, this, [this] { m_name->lineEdit()->setFocus(); });
        if (m_onAdded)
            m_onAdded();
    } else {
        // The pointers are compared, not the contents: an event that is not in the list, as a copy
        // of one would be, gives -1 and opens the first.
        const int at = initialLifeEvent ? int(lifeEvents.indexOf(initialLifeEvent)) : 0;
        open(std::max(at, 0));
    }
}

QRadioButton* LifeEventsPage::approachButton(int value) const
{
    // Null for a value without a button; refresh checks for that.
    return qobject_cast<QRadioButton*>(m_approachGroup->button(value + 1));
}

Json LifeEventsPage::createEmptyEvent() const
{
    Json m = Json::object();
    m["isActive"] = true;
    m["name"] = "";
    m["priority"] = 1;
    // Without a day the event is left out by getLifeEvents, while the time starts at noon.
    m["year"] = Json();
    m["month"] = Json();
    m["day"] = Json();
    m["hour"] = 12;
    m["minute"] = 0;
    m["second"] = 0;
    m["analogies"] = Json::array();
    m["determines"] = Json::array();
    // The last event's place, else the page's (which the chart editor falls back to the
    // record's default place for, so there is always one).
    m["location"] = m_lifeEvents.isEmpty() ? m_location.toMap() : m_lifeEvents.last().value("location", m_location.toMap());
    m["aspectDirection"] = 0;
    return m;
}

QList<LifeEventPtr> LifeEventsPage::getLifeEvents() const
{
    QList<LifeEventPtr> out;
    for (const Json& m : m_lifeEvents) {
        // Undated events are left out without a word here; checkBeforeSave is what points out the
        // named ones.
        if (!hasDate(m))
            continue;
        try {
            out.append(std::make_shared<LifeEvent>(LifeEvent::fromMap(m, m_calendar)));
        } catch (const std::exception& e) {
            // A map that cannot be read costs that event alone; the others are still returned.
            qCInfo(lcUi).noquote() << QStringLiteral("Life event left out: ") + QString::fromUtf8(e.what());
        }
    }
    return out;
}

// A date can exist in one calendar and not in the other: 29 February 1900 is Julian but not
// Gregorian. A change of calendar therefore moves dates between the six date keys and the typed
// texts, in either direction.
void LifeEventsPage::setCalendar(CalendarType calendar)
{
    if (calendar == m_calendar)
        return;
    m_calendar = calendar;
    m_date->setCalendar(calendar);
    const char* const keys[] = {"year", "month", "day", "hour", "minute", "second"};
    for (Json& m : m_lifeEvents) {
        if (const auto typed = typedDate(m)) {
            if (!DateTimeEdit::problemsOf(typed->first, typed->second, calendar).isEmpty())
                continue;
            // Within its ranges now: a date once every field is filled, as typing it would give.
            m.erase(kTypedDate);
            qint64 parts[6];
            bool whole = true;
            for (int i = 0; i < 6 && whole; ++i)
                parts[i] = typed->second[i].trimmed().toLongLong(&whole);
            if (!whole)
                continue;
            // The year text has no sign, so era -1 with "44" becomes -44.
            parts[0] *= typed->first;
            for (int i = 0; i < 6; ++i)
                m[keys[i]] = parts[i];
        } else if (hasDate(m)) {
            const auto part = [&](int i, qint64 fallback) {
                return json::has(m, keys[i]) ? json::integer(m, keys[i]) : fallback;
            };
            const qint64 year = part(0, 0);
            DateTimeEdit::PartTexts texts;
            // The era takes the year's sign, so the text gets the bare number; a missing hour
            // reads as 12, a missing minute or second as 0.
            for (int i = 0; i < 6; ++i)
                texts[i] = QString::number(i == 0 ? std::abs(year) : part(i, i == 3 ? 12 : 0));
            const int era = year < 0 ? -1 : 1;
            if (DateTimeEdit::problemsOf(era, texts, calendar).isEmpty())
                continue;
            // Kept as typed beside the map, as a date typed past its ranges is.
            Json kept = Json::array({era});
            for (const QString& text : texts)
                kept.push_back(text.toStdString());
            m[kTypedDate] = kept;
            // With the keys null, hasDate is false and the event is not saved until its date fits
            // again.
            for (const char* key : keys)
                m[key] = Json();
        }
    }
    // The open event may be among those changed, so its date is put into the form again.
    open(m_currentIndex);
    edited();
}

void LifeEventsPage::chainTabOrder()
{
    // Tab goes the way the form is read: the name, the date and time, their era (which stands
    // before the year but comes after the time, so digits typed after a Tab land in a number
    // field), then the place. The scheme list's button inside the name field comes last.
    QList<QWidget*> chain{m_priority, m_active, m_name->lineEdit()};
    for (int part = DateTimeEdit::Year; part <= DateTimeEdit::Second; ++part)
        chain << m_date->field(DateTimeEdit::Part(part));
    chain << m_date->eraBox() << m_place->placesField()->field()->lineEdit();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    QWidget::setTabOrder(m_approach.back(), m_settings);
}

int LifeEventsPage::namedWithoutDate() const
{
    auto fits = [](const Json& m) {
        // A date past its ranges counts even without a name; an event with neither a name nor a
        // date is passed over.
        if (typedDate(m))
            return true;
        return !hasDate(m) && json::has(m, "name") && !json::string(m, "name").trimmed().isEmpty();
    };
    return currentOrFirst(m_lifeEvents, m_currentIndex, fits);
}

QString LifeEventsPage::missingDateMessage() const
{
    const int at = namedWithoutDate();
    if (at < 0)
        return {};
    const Json& m = m_lifeEvents[at];
    QString name = json::has(m, "name") ? json::string(m, "name").trimmed() : QString();
    if (const auto typed = typedDate(m)) {
        // Empty when the texts hold no problem in this calendar; the general sentence below then
        // serves.
        const QString refusal = dateRefusal(name, typed->first, typed->second, m_date->calendar());
        if (!refusal.isEmpty())
            return refusal;
        // Only the typed-date case can get here unnamed; the other needs a name to be found at
        // all.
        if (name.isEmpty())
            name = Texts::pick("Névtelen esemény", "Unnamed life event");
    }
    return Texts::pick("A(z) „%1” életeseménynek nincs teljes dátuma; így nem menthető.",
                       "The life event \"%1\" has no full date; it cannot be saved so.")
        .arg(name);
}

QString LifeEventsPage::dateRefusal(const QString& name, int era, const DateTimeEdit::PartTexts& texts,
                                    CalendarType calendar)
{
    QStringList said;
    for (const DateTimeEdit::Problem& p : DateTimeEdit::problemsOf(era, texts, calendar))
        said << p.message;
    if (said.isEmpty())
        return {};
    const QString shown = name.trimmed().isEmpty() ? Texts::pick("Névtelen esemény", "Unnamed life event") : name.trimmed();
    // The day as typed, where the three parts are there to name it.
    QString day;
    if (!texts[DateTimeEdit::Year].trimmed().isEmpty() && !texts[DateTimeEdit::Month].trimmed().isEmpty()
        && !texts[DateTimeEdit::Day].trimmed().isEmpty()) {
        // Pads to two digits and cuts nothing: 2023, 2 and 30 read "2023. 02. 30.", and a typed
        // 123 stays 123.
        const auto two = [](const QString& text) { return text.trimmed().rightJustified(2, QLatin1Char('0')); };
        day = (era < 0 ? Texts::pick("i.e. ", "B.C. ") : QString()) + texts[DateTimeEdit::Year].trimmed()
              + QStringLiteral(". ") + two(texts[DateTimeEdit::Month]) + QStringLiteral(". ")
              + two(texts[DateTimeEdit::Day]) + QLatin1Char('.');
    }
    // The values go in through one arg call, so a "%2" in a typed name is not taken for a marker.
    if (day.isEmpty())
        return Texts::pick("A(z) „%1” életesemény dátuma így nem menthető: %2",
                           "The date of the life event \"%1\" cannot be saved so: %2")
            .arg(shown, said.join(QStringLiteral("; ")));
    return Texts::pick("A(z) „%1” életesemény dátuma (%2) így nem menthető: %3",
                       "The date of the life event \"%1\" (%2) cannot be saved so: %3")
        .arg(shown, day, said.join(QStringLiteral("; ")));
}

int LifeEventsPage::typedPlaceAt() const
{
    // An event without its date is not stored, or is told for its date first.
    auto fits = [](const Json& m) { return m.contains(kTypedPlace) && hasDate(m) && !typedDate(m); };
    return currentOrFirst(m_lifeEvents, m_currentIndex, fits);
}

QString LifeEventsPage::typedPlaceMessage() const
{
    const int at = typedPlaceAt();
    if (at < 0)
        return {};
    const Json& m = m_lifeEvents[at];
    QString name = json::has(m, "name") ? json::string(m, "name").trimmed() : QString();
    if (name.isEmpty())
        name = Texts::pick("Névtelen esemény", "Unnamed life event");
    const QString typed = m.at(kTypedPlace).is_string() ? QString::fromStdString(m.at(kTypedPlace).get<std::string>()).trimmed()
                                                        : QString();
    // With nothing but blanks there is no place to quote, so the sentence just asks for a choice.
    if (typed.isEmpty())
        return Texts::pick("A(z) „%1” életeseménynek nincs kiválasztott helye; mentéshez válasszon egyet a javaslatok "
                           "közül.",
                           "The life event \"%1\" has no place chosen; choose one from the suggestions to save it.")
            .arg(name);
    return Texts::pick("A(z) „%1” életesemény helye („%2”) beírva, de nincs kiválasztva; mentéshez válassza ki a "
                       "javaslatok közül.",
                       "The place \"%2\" of the life event \"%1\" is typed, not chosen; choose it from the "
                       "suggestions to save it.")
        .arg(name, typed);
}

QString LifeEventsPage::refusalMessage() const
{
    // Dates before places, the order in which checkBeforeSave sends the user to the fields.
    const QString date = missingDateMessage();
    return date.isEmpty() ? typedPlaceMessage() : date;
}

// Finds the first obstacle, opens its event, shows the message and puts the focus on the field to
// mend. Duplicates do not make it return false; a caller has to ask duplicateMessage for those.
bool LifeEventsPage::checkBeforeSave()
{
    const int at = namedWithoutDate();
    if (at < 0) {
        const int typedAt = typedPlaceAt();
        if (typedAt < 0)
            return true;
        // Opening the event that is already open would just load its fields again.
        if (typedAt != m_currentIndex)
            open(typedAt);
        // Has to be set before showMessage, which otherwise keeps quiet about dates and places.
        m_tellingDates = true;
        showMessage();
        m_place->placesField()->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (at != m_currentIndex)
        open(at);
    m_tellingDates = true;
    showMessage();
    // The first field past its range, else the first empty one of the date.
    const QList<DateTimeEdit::Problem> problems = m_date->problems();
    if (!problems.isEmpty()) {
        m_date->field(problems.first().part)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // No field is past its range here, so an empty one is looked for; hour, minute and second are
    // not part of what hasDate needs.
    for (int part = DateTimeEdit::Year; part <= DateTimeEdit::Day; ++part) {
        if (m_date->field(DateTimeEdit::Part(part))->text().isEmpty()) {
            m_date->field(DateTimeEdit::Part(part))->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return false;
}

QString LifeEventsPage::conflictMessage() const
{
    // Unlike showMessage, this tells of missing dates whether or not OK has met them.
    const QString refusal = refusalMessage();
    return refusal.isEmpty() ? duplicateMessage() : refusal;
}

QString LifeEventsPage::duplicateMessage() const
{
    QSet<QString> seen;
    for (const LifeEventPtr& e : getLifeEvents()) {
        // Two events clash when analogies and stored seconds agree; the name is not compared, and
        // undated events are absent from getLifeEvents. The fixed format matters: the default of
        // six significant digits would make different large second counts look alike.
        const QString key = LifeEventDTO::analogiesText(e->analogies) + QLatin1Char('|') +
                            QString::number(HoroscopeStore::storedEventSeconds(e->dateTime), 'f', 1);
        if (seen.contains(key))
            return Texts::pick("Két életeseménynek azonos az analógiája és az időpontja (%1); így nem menthető.",
                     "Two life events have the same analogies and the same time (%1); they cannot be saved so.")
                .arg(DateTimeExtension::YYMMDDHHmmss(e->dateTime));
        seen.insert(key);
    }
    return {};
}

void LifeEventsPage::open(int index)
{
    // Clamped, so a caller may pass an index past either end; the list has at least one event. The
    // index moves first because the rest reads the open event.
    m_currentIndex = std::clamp(index, 0, int(m_lifeEvents.size()) - 1);
    update();
    // The date and place editors hold what is typed into them; they take an event's values
    // only when another event is opened.
    m_refreshing = true;
    const Json& m = current();
    auto part = [&](const char* key) -> std::optional<qint64> {
        return json::has(m, key) ? std::optional<qint64>(json::integer(m, key)) : std::nullopt;
    };
    // A date past its ranges has null parts in the map, so its texts are shown instead.
    if (const auto typed = typedDate(m))
        m_date->setTexts(typed->first, typed->second);
    else
        m_date->setFields({part("year"), part("month"), part("day"), part("hour"), part("minute"), part("second")});
    // A place that cannot be read leaves the editor on the place it showed before, and the map as
    // it is.
    try {
        const GeoLocation where = json::has(m, "location") ? GeoLocation::fromMap(m.at("location")) : m_location;
        if (!(where == m_place->location()))
            m_place->setLocation(where);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Life event place unreadable: ") + QString::fromUtf8(e.what());
    }
    // Comes after setLocation and passes a null string when no typed text is stored, the same sign
    // the typedTextChanged handler reads.
    m_place->setTypedText(m.contains(kTypedPlace) && m.at(kTypedPlace).is_string()
                              ? QString::fromStdString(m.at(kTypedPlace).get<std::string>())
                              : QString());
    // Lowered before refresh, which raises and lowers the flag itself.
    m_refreshing = false;
    refresh();
}

// Puts the name into its field and nothing else. Inside this class a plain update() means this
// method and hides QWidget's repaint call of the same name.
void LifeEventsPage::update()
{
    const Json& m = current();
    m_name->setText(json::has(m, "name") ? json::string(m, "name") : QString());
}

void LifeEventsPage::addNew()
{
    // The blank form that stood in for no events becomes the first one.
    if (!std::exchange(m_placeholder, false))
        m_lifeEvents.append(createEmptyEvent());
    open(int(m_lifeEvents.size()) - 1);
    m_name->lineEdit()->setFocus();
    edited();
    if (m_onAdded)
        m_onAdded();
}

void LifeEventsPage::deleteCurrent()
{
    ConfirmOptions o;
    o.text = Texts::pick("Valóban törli ezt az eseményt?", "Do you really want to delete this life event?");
    // The work is done in the answer's callback, and it removes the event open at that moment.
    confirm(this, [this](bool yes) {
        if (!yes)
            return;
        m_lifeEvents.removeAt(m_currentIndex);
        if (m_lifeEvents.isEmpty()) {
            // The list must not stay empty, as open and refresh read an event from it.
            m_lifeEvents.append(createEmptyEvent());
            m_placeholder = true;
            open(0);
        } else {
            // The same index now holds the event after the deleted one; after deleting the last of
            // three, min(2, 1) opens the second.
            open(std::min(m_currentIndex, int(m_lifeEvents.size()) - 1));
        }
        edited();
        if (m_onChanged)
            m_onChanged();
    }, o);
}

void LifeEventsPage::edited()
{
    if (m_refreshing)
        return;
    // A field of the blank form filled in makes it an event; its place alone does not.
    if (m_placeholder) {
        // This goes one way: once a field differs from the blank the flag drops, and clearing the
        // field again does not bring it back.
        Json typed = current();
        Json blank = createEmptyEvent();
        typed.erase("location");
        typed.erase(kTypedPlace);
        blank.erase("location");
        m_placeholder = typed == blank;
    }
    // Follows the flag, because the chooser shows its hint text while the flag is set.
    refresh();
    showMessage();
    const QString conflict = duplicateMessage();
    // Sent on a change alone, so a listener has to read duplicateMessage once for the starting
    // state.
    if (conflict != m_lastConflict) {
        m_lastConflict = conflict;
        emit conflictChanged(conflict);
    }
}

void LifeEventsPage::showMessage()
{
    // A missing date is said only once OK has met it: while the event is being typed, its date
    // is simply still to come.
    QString message = duplicateMessage();
    if (message.isEmpty() && m_tellingDates) {
        message = refusalMessage();
        // Once the last of these is mended the flag drops, and a later missing date stays
        // unmentioned until the next checkBeforeSave.
        m_tellingDates = !message.isEmpty();
    }
    m_conflict->setText(message);
    m_conflict->setVisible(!message.isEmpty());
}

// Brings the chooser, check boxes and radios in line with the open map. The name's text, the date
// and the place are left out, as edited runs this after each change and writing them here would
// disturb typing.
void LifeEventsPage::refresh()
{
    m_refreshing = true;
    const Json& m = current();
    {
        const QSignalBlocker block(m_chooser);
        m_chooser->clear();
        m_chooser->setPlaceholderText(Texts::pick("Még nincs életesemény", "No life events yet"));
        auto* model = qobject_cast<QStandardItemModel*>(m_chooser->model());
        for (int i = 0; i < eventCount(); ++i) {
            const QString name = json::has(m_lifeEvents[i], "name") ? json::string(m_lifeEvents[i], "name") : QString();
            m_chooser->addItem(name.isEmpty() ? Texts::pick("Névtelen esemény", "Unnamed life event") : name, i);
            if (name.isEmpty() && model) {
                QFont italic = m_chooser->font();
                italic.setItalic(true);
                model->item(i)->setFont(italic);
            }
        }
        // -1 shows the hint text instead of an unnamed event.
        m_chooser->setCurrentIndex(m_placeholder ? -1 : m_currentIndex);
    }
    // A map without the key counts as active.
    const bool active = !json::has(m, "isActive") || json::boolean(m, "isActive");
    {
        const QSignalBlocker b1(m_priority), b2(m_active);
        const int priority = json::has(m, "priority") ? int(json::integer(m, "priority")) : 1;
        // findData gives -1 for a priority not offered, which leaves the box without a choice.
        m_priority->setCurrentIndex(m_priority->findData(priority));
        m_active->setChecked(active);
    }
    QList<int> analogies;
    // Entries of another type are skipped here and stay in the map.
    if (m.contains("analogies") && m.at("analogies").is_array())
        for (const Json& v : m.at("analogies"))
            if (v.is_number_integer())
                analogies << v.get<int>();
    QStringList determines;
    if (m.contains("determines") && m.at("determines").is_array())
        for (const Json& v : m.at("determines"))
            if (v.is_string())
                determines << QString::fromStdString(v.get<std::string>());
    for (int h = 1; h <= 12; ++h) {
        const QSignalBlocker block(m_houses[h - 1]);
        m_houses[h - 1]->setChecked(analogies.contains(h));
    }
    for (int p = 0; p < 10; ++p) {
        const QSignalBlocker block(m_planets[p]);
        m_planets[p]->setChecked(determines.contains(QString::fromLatin1(kPlanetLetters[p])));
    }
    // An exclusive group does not let its checked button be cleared; without this pause an event
    // with no direction would show the one of the event before.
    m_approachGroup->setExclusive(false);
    for (QRadioButton* r : m_approach)
        r->setChecked(false);
    m_approachGroup->setExclusive(true);
    if (json::has(m, "aspectDirection"))
        if (QRadioButton* r = approachButton(int(json::integer(m, "aspectDirection"))))
            r->setChecked(true);

    // The Active box is not among these, so an event switched off can be switched on again.
    m_priority->setEnabled(active);
    m_name->setEnabled(active);
    m_date->setEnabled(active);
    m_place->setEnabled(active);
    for (QCheckBox* c : m_houses)
        c->setEnabled(active);
    for (QCheckBox* c : m_planets)
        c->setEnabled(active);
    for (QRadioButton* r : m_approach)
        r->setEnabled(active);
    m_refreshing = false;
}

bool LifeEventsPage::isNarrow() const
{
    // The window's width decides, not the page's own.
    return window()->width() <= kNarrowWidth;
}

void LifeEventsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout(isNarrow());
}

void LifeEventsPage::applyLayout(bool narrow)
{
    const int pageWidth = width();
    // Comes before the early return because it depends on the width at each resize. A page 900
    // wide lets the chooser grow to 700; at 400 the floor of 300 holds, equal to its minimum
    // width.
    m_chooser->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : std::max(300, pageWidth - 200));
    // The count lets the first call through while the rows are empty; later calls go on when the
    // layout changes.
    if (m_narrow == narrow && m_barRow->count() > 0)
        return;
    m_narrow = narrow;
    for (QBoxLayout* row : {m_barRow, m_chooserRow})
        while (QLayoutItem* item = row->takeAt(0))
            delete item; // a widget's item only; the widget stays on the bar
    if (narrow) {
        m_barRow->addWidget(m_new);
        m_barRow->addWidget(m_delete);
        m_barRow->addStretch(1);
        m_chooserRow->addWidget(m_previous);
        m_chooserRow->addWidget(m_chooser, 1);
        m_chooserRow->addWidget(m_next);
    } else {
        m_barRow->addWidget(m_new);
        m_barRow->addWidget(m_previous);
        m_barRow->addWidget(m_chooser, 1);
        m_barRow->addWidget(m_next);
        m_barRow->addWidget(m_delete);
    }
    m_sections->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Equal widths side by side; stacked, each section only as tall as its boxes.
    for (int i = 0; i < m_sections->count(); ++i)
        m_sections->setStretch(i, narrow ? 0 : 1);
}

} // namespace orvelle
