#include "ui/editing/edit_horoscope_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/suggestions.h"
#include "ui/editing/life_events_page.h"
#include "ui/widgets/dates/date_time_edit.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/controls/input_formatters.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QPropertyAnimation>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace orvelle {

using S = EditHoroscopePageState;

namespace {

// A reading for a wrapped note: its date held on one line by no-break spaces, as its time is; the
// line may break only between the two.
QString unbrokenReading(const ChartDateTime& reading)
{
    const QString whole = DateTimeExtension::YYMMDDHHmmss(reading);
    const qsizetype time = whole.indexOf(QLatin1Char(' ') + DateTimeExtension::HHmmss(reading));
    if (time < 0)
        return whole;
    return whole.left(time).replace(QLatin1Char(' '), QChar(0x00A0)) + whole.mid(time);
}

// Widgets are made in the parent they end in: a widget that gets a parent later is restyled with
// all of its children, once for each step of the tree it is handed up (a combo box makes its
// whole list then). So a captioned field's box comes first, its control is made in it, and
// labelled() puts the caption above the control.
QWidget* fieldBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    return box;
}

// The control's box (made by fieldBox) with the caption above the control.
QWidget* labelled(const QString& label, QWidget* control)
{
    QWidget* box = control->parentWidget();
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    box->layout()->addWidget(caption);
    box->layout()->addWidget(control);
    return box;
}

QFrame* sectionDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

void setComboData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

// Marks a control for the style sheet's problem look; repolished only on a change.
void markProblem(QWidget* w, bool problem)
{
    if (!w || w->property("problem").toBool() == problem)
        return;
    w->setProperty("problem", problem);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The line under a group of fields that says which of them are out of range, and their ranges.
QLabel* rangeNote(QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("rangeNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setProperty("problem", true);
    note->setVisible(false);
    return note;
}

// Required fields carry the usual asterisk after their label.
QString required(const QString& label)
{
    return label + QStringLiteral(" *");
}

// The system's zone names, read once per run.
const QStringList& timeZoneNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            list << QString::fromUtf8(id);
        return list;
    }();
    return names;
}

// The zone names, some six hundred: a box holding them all is laid out again whenever its tree
// is restyled, and the form opens with the time rules folded away. Until it is first shown it
// holds the blank entry and the chosen zone alone.
class ZoneNameBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void choose(const QString& zone)
    {
        if (!m_filled && !zone.isEmpty() && findData(zone) < 0 && timeZoneNames().contains(zone)) {
            clear();
            addItem(QString(), QString());
            addItem(zone, zone);
        } else if (count() == 0) {
            addItem(QString(), QString());
        }
        setCurrentIndex(findData(zone));
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        fill();
        QComboBox::showEvent(event);
    }

private:
    void fill()
    {
        if (std::exchange(m_filled, true))
            return;
        const QSignalBlocker quiet(this);
        const QString zone = currentData().toString();
        const int current = currentIndex();
        clear();
        addItem(QString(), QString());
        for (const QString& name : timeZoneNames())
            addItem(name, name);
        setCurrentIndex(current < 0 ? -1 : findData(zone));
    }

    bool m_filled = false;
};

} // namespace

const QList<HouseSystemEntry>& houseSystemEntries()
{
    // Hungarian and English names; the dropdown keeps the Hungarian order.
    static const QList<HouseSystemEntry> entries = {
        {66, "Alcabitius", "Alcabitius"},
        {59, "APC", "APC"},
        {58, "Axiális", "Axial rotation"},
        {67, "Campanus", "Campanus"},
        {70, "Carter", "Carter"},
        {87, "Egész jegyes", "Whole sign"},
        {65, "Egyenlő (Asc)", "Equal (Asc)"},
        {68, "Egyenlő (MC)", "Equal (MC)"},
        {78, "Egyenlő (Kos)", "Equal (Aries)"},
        {72, "Horizontális", "Horizontal"},
        {85, "Krusinski-Pisa-Goelzer", "Krusinski-Pisa-Goelzer"},
        {75, "Koch", "Koch"},
        {105, "Makransky", "Makransky"},
        {77, "Morinus", "Morinus"},
        {1, "Napház (Asc)", "Sun houses (Asc)"},
        {2, "Napház (Egész jegyes)", "Sun houses (whole sign)"},
        {3, "Napház (I. ház közepe)", "Sun houses (middle of the 1st house)"},
        {84, "Page-Polich", "Page-Polich"},
        {80, "Placidus", "Placidus"},
        {79, "Porphyrius", "Porphyry"},
        {76, "Pullen SD", "Pullen SD"},
        {81, "Pullen SR", "Pullen SR"},
        {82, "Regiomontanus", "Regiomontanus"},
        {83, "Sripati", "Sripati"},
        {73, "Treindl", "Treindl"},
        {86, "Vehlow", "Vehlow"},
    };
    return entries;
}

EditHoroscopePage::EditHoroscopePage(RadixHoroscopePtr horoscope, std::function<void()> onSubmit,
                                     std::function<void(bool)> onValidChanged, QWidget* parent, bool inPieces)
    : QWidget(parent)
    , m_horoscope(std::move(horoscope))
    , m_onSubmit(std::move(onSubmit))
    , m_onValidChanged(std::move(onValidChanged))
{
    setObjectName(QStringLiteral("editHoroscopePage"));
    // Every editor opens with its three sections folded, whatever the last one showed: the
    // same keys from the name on always reach the same fields.
    if (m_horoscope)
        m_state.load(*m_horoscope);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("editHoroscopeTabs"));
    layout->addWidget(m_tabs);

    // The tree is built from the top down: a widget that gets a parent is restyled with all of
    // its children, and the form built apart and then handed on was styled again at each step.
    m_scroll = new QScrollArea(m_tabs);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    m_tabs->addTab(m_scroll, Texts::pick("Alapadatok", "Basic data"));
    auto* column = new QWidget(m_scroll->viewport());
    column->setObjectName(QStringLiteral("basicData"));
    m_scroll->setWidget(column);
    m_column = column;
    if (!inPieces)
        buildBasic(column);
    m_lifeEventsTab = new QWidget(m_tabs);
    new QVBoxLayout(m_lifeEventsTab);
    m_lifeEventsTab->layout()->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_lifeEventsTab, lifeEventsTitle());
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            guarded(this, [this] { buildLifeEventsPage(); });
        slideInTab(index);
    });

    // Whole, the form takes its baseline as it is finished; in pieces, it takes one now, so that
    // a form closed before it is whole has no changes.
    if (inPieces) {
        m_baseline = fingerprint();
    } else {
        m_name->setFocus();
        complete();
    }
}

bool EditHoroscopePage::buildNext()
{
    // Made whole, the constructor made the first piece.
    if (m_piecesMade == 0 && m_name)
        m_piecesMade = 1;
    switch (m_piecesMade++) {
    case 0:
        buildBasic(m_column);
        m_name->setFocus();
        return true;
    case 1:
        buildPlace(m_column);
        return true;
    case 2:
        break;
    default:
        return false;
    }
    buildCoordinates(m_column);
    refresh();
    chainTabOrder();
    if (m_horoscope) {
        // The stored calendar, rule and zone stay; daylight saving and the shift are computed
        // afresh once the form is on screen.
        QTimer::singleShot(0, this, [this] {
            guarded(this, [this] {
                dateTimeCheck(true, true, true);
                m_baseline = fingerprint();
            });
        });
    }
    m_baseline = fingerprint();
    return true;
}

void EditHoroscopePage::complete()
{
    while (buildNext()) {
    }
}

EditHoroscopePage::~EditHoroscopePage() = default;

void EditHoroscopePage::chainTabOrder()
{
    // Tab goes the way the chart is read: name, date, time, their era, the time rules, the
    // place and its coordinates, tags, comment; each section's More comes just before what it
    // opens. The era buttons stand above the year but come after the time, so digits typed
    // after a Tab always land in a number field.
    QList<QWidget*> chain{m_toggles[0], m_name, m_gender};
    for (int i = S::Year; i <= S::Second; ++i)
        chain << m_fields[i];
    chain << m_bc << m_ad << m_toggles[1] << m_calendar << m_zoneType << m_zoneName << m_shiftSign
          << m_fields[S::ShiftHours] << m_fields[S::ShiftMinutes] << m_fields[S::ShiftSeconds] << m_toggles[2]
          << m_place->field()->lineEdit() << m_country->lineEdit() << m_latDirection;
    for (int i = S::LatitudeDegree; i <= S::LatitudeSecond; ++i)
        chain << m_fields[i];
    chain << m_lonDirection;
    for (int i = S::LongitudeDegree; i <= S::LongitudeSecond; ++i)
        chain << m_fields[i];
    chain << m_houseSystem << m_tags->field()->lineEdit() << m_comment;
    for (const QPointer<QWidget>& w : m_tabAfter)
        if (w)
            chain << w;
    // Then round to the tabs and the first section's More above the name, which Tab would
    // otherwise pass for the name the editor hands the focus to.
    chain << m_tabs->tabBar() << m_toggles[0];
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void EditHoroscopePage::setTabAfter(QList<QWidget*> widgets)
{
    m_tabAfter.clear();
    for (QWidget* w : widgets)
        m_tabAfter << w;
    if (m_comment) // already finished
        chainTabOrder();
}

LifeEventsPage* EditHoroscopePage::lifeEventsPage() const
{
    return m_lifeEvents;
}

TextFormFieldSelectAll* EditHoroscopePage::field(S::Text text) const
{
    return m_fields[text];
}

TextFormFieldSelectAll* EditHoroscopePage::numberField(S::Text text, std::optional<std::pair<int, int>> range,
                                                       QWidget* parent)
{
    auto* f = new TextFormFieldSelectAll(m_state.texts[text], fieldBox(parent));
    QList<InputFormatter> formatters{InputFormatters::digitsOnly()};
    if (range)
        formatters << InputFormatters::numericRange(range->first, range->second);
    f->setInputFormatters(formatters);
    f->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(f, &TextFormFieldSelectAll::fieldSubmitted, this, [this] { guarded(this, m_onSubmit); });
    m_fields[text] = f;
    return f;
}

QWidget* EditHoroscopePage::toggleButton(int section)
{
    auto* b = new QPushButton();
    b->setObjectName(QStringLiteral("sectionToggle"));
    setButtonKind(b, DialogButtonKind::text);
    m_toggles[section] = b;
    // A Tab stop of its own (Space and Enter press it), so that the keyboard opens the
    // calendar, the zone, the coordinates and the house system too.
    b->setFocusPolicy(Qt::StrongFocus);
    connect(b, &QPushButton::clicked, this, [this, section] { guarded(this, [&] { toggleSection(section); }); });
    return b;
}

QWidget* EditHoroscopePage::heading(QWidget* column, const QString& text, QWidget* trailing)
{
    auto* row = new QWidget(column);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new Headline(text, HeadlineLevel::h1, std::nullopt, QMargins(0, 12, 0, 0)), 1);
    if (trailing)
        l->addWidget(trailing, 0, Qt::AlignBottom);
    return row;
}

void EditHoroscopePage::buildBasic(QWidget* column)
{
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(8);

    // Basic data
    col->addWidget(heading(column, Texts::pick("Alapadatok", "Basic data"), toggleButton(0)));
    auto* nameRow = new QHBoxLayout();
    m_name = new TextFormFieldSelectAll(m_state.name, fieldBox(column));
    m_name->setObjectName(QStringLiteral("nameField"));
    connect(m_name, &TextFormFieldSelectAll::changed, this, [this](const QString& text) { m_state.name = text; });
    connect(m_name, &TextFormFieldSelectAll::fieldSubmitted, this, [this] { guarded(this, m_onSubmit); });
    nameRow->addWidget(labelled(Texts::pick("Név", "Name"), m_name), 2);
    m_gender = new QComboBox(fieldBox(column));
    m_gender->addItem(Texts::pick("Ismeretlen", "Unknown"), 0);
    m_gender->addItem(Texts::pick("Férfi", "Male"), 1);
    m_gender->addItem(Texts::pick("Nő", "Female"), 2);
    connect(m_gender, &QComboBox::activated, this, [this](int i) { m_state.genderId = m_gender->itemData(i).toInt(); });
    m_genderBox = labelled(Texts::pick("Nem", "Gender"), m_gender);
    nameRow->addWidget(m_genderBox, 1);
    col->addLayout(nameRow);

    // Date and time
    auto* eraRow = new QWidget(column);
    auto* er = new QHBoxLayout(eraRow);
    er->setContentsMargins(0, 0, 0, 0);
    m_bc = new QPushButton(Texts::pick("i.e.", "B.C."), eraRow);
    m_bc->setObjectName(QStringLiteral("eraLabel"));
    m_bc->setFlat(true);
    m_era = new QCheckBox(eraRow);
    m_era->setObjectName(QStringLiteral("eraSwitch"));
    m_ad = new QPushButton(Texts::pick("i.sz.", "A.D."), eraRow);
    m_ad->setObjectName(QStringLiteral("eraLabel"));
    m_ad->setFlat(true);
    connect(m_bc, &QPushButton::clicked, this, [this] { guarded(this, [this] { if (!m_state.isBC) setEra(true); }); });
    connect(m_ad, &QPushButton::clicked, this, [this] { guarded(this, [this] { if (m_state.isBC) setEra(false); }); });
    connect(m_era, &QCheckBox::toggled, this, [this](bool on) { guarded(this, [&] { setEra(!on); }); });
    er->addWidget(new Headline(Texts::pick("Időpont", "Date and time"), HeadlineLevel::h3, std::nullopt, QMargins(0, 8, 0, 0)), 1);
    er->addWidget(m_bc);
    er->addWidget(m_era);
    er->addWidget(m_ad);
    // The two era segments say which era is in force; the switch stays as the keyboard's
    // toggle behind them.
    m_era->setVisible(false);
    er->addWidget(toggleButton(1));
    col->addWidget(eraRow);

    // No range filter: a value past the range keeps the keys typed, and the form marks it and
    // says the range (a filter turned month 14 into 1 without a word).
    auto dateRow = [&](std::initializer_list<std::pair<S::Text, QString>> items) {
        auto* row = new QHBoxLayout();
        for (const auto& [text, label] : items) {
            auto* f = numberField(text, std::nullopt, column);
            connect(f, &TextFormFieldSelectAll::changed, this,
                    [this, text = text] { guarded(this, [&] { onDateText(text); }); });
            m_fieldNames[text] = label;
            row->addWidget(labelled(required(label), f));
        }
        col->addLayout(row);
    };
    dateRow({{S::Year, Texts::pick("Év", "Year")}, {S::Month, Texts::pick("Hónap", "Month")}, {S::Day, Texts::pick("Nap", "Day")}});
    dateRow({{S::Hour, Texts::pick("Óra", "Hour")}, {S::Minute, Texts::pick("Perc", "Minute")}, {S::Second, Texts::pick("Másodperc", "Second")}});
    m_dateRangeNote = rangeNote(column);
    col->addWidget(m_dateRangeNote);
    // What the typed date will be read as, or why it cannot be computed.
    m_dateNote = new QLabel(column);
    m_dateNote->setObjectName(QStringLiteral("dateNote"));
    m_dateNote->setWordWrap(true);
    m_dateNote->setVisible(false);
    col->addWidget(m_dateNote);

    // Time settings
    m_timeSettings = new QWidget(column);
    auto* ts = new QVBoxLayout(m_timeSettings);
    ts->setContentsMargins(0, 0, 0, 0);
    ts->addWidget(sectionDivider(m_timeSettings));
    auto* rules = new QHBoxLayout();
    m_calendar = new QComboBox(fieldBox(m_timeSettings));
    m_calendar->addItem(Texts::pick("Gergely", "Gregorian"), int(CalendarType::Gregorian));
    m_calendar->addItem(Texts::pick("Julián", "Julian"), int(CalendarType::Julian));
    connect(m_calendar, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.calendarType = CalendarType(m_calendar->itemData(i).toInt());
            dateTimeCheck(true, false, false);
        });
    });
    m_zoneType = new QComboBox(fieldBox(m_timeSettings));
    m_zoneType->addItem(Texts::pick("Zónaidő", "Zone time"), TimeZoneType(TimeZoneType::ZONE).value());
    m_zoneType->addItem(Texts::pick("Greenwichi középidő", "Greenwich Mean Time"), TimeZoneType(TimeZoneType::GMT).value());
    m_zoneType->addItem(Texts::pick("Helyi középidő", "Local Mean Time"), TimeZoneType(TimeZoneType::LMT).value());
    m_zoneType->addItem(Texts::pick("Kézi", "Manual"), TimeZoneType(TimeZoneType::MANUAL).value());
    connect(m_zoneType, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.timeZoneType = TimeZoneType::fromValue(m_zoneType->itemData(i).toInt());
            dateTimeCheck(false, false, true);
        });
    });
    rules->addWidget(labelled(Texts::pick("Naptár", "Calendar"), m_calendar));
    rules->addWidget(labelled(Texts::pick("Időzóna", "Time zone"), m_zoneType));
    ts->addLayout(rules);
    m_zoneName = new ZoneNameBox(fieldBox(m_timeSettings));
    connect(m_zoneName, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.timezoneName = m_zoneName->itemData(i).toString();
            dateTimeCheck(false, true, true);
        });
    });
    m_zoneNameRow = labelled(Texts::pick("Zóna neve", "Zone name"), m_zoneName);
    ts->addWidget(m_zoneNameRow);
    ts->addWidget(sectionDivider(m_timeSettings));
    ts->addWidget(new QLabel(Texts::pick("Időeltolódás", "Time shift"), m_timeSettings));
    auto* shift = new QHBoxLayout();
    m_shiftSign = new QComboBox(fieldBox(m_timeSettings));
    m_shiftSign->addItem(QStringLiteral("+"), 1);
    m_shiftSign->addItem(QStringLiteral("-"), -1);
    connect(m_shiftSign, &QComboBox::activated, this, [this](int i) {
        if (m_state.timeZoneType == TimeZoneType::MANUAL)
            m_state.timezoneOffsetSign = m_shiftSign->itemData(i).toInt();
        else
            refresh();
    });
    shift->addWidget(labelled(Texts::pick("Előtag", "Prefix"), m_shiftSign));
    const std::tuple<S::Text, QString, int> shiftFields[] = {{S::ShiftHours, Texts::pick("Óra", "Hour"), 23},
                                                             {S::ShiftMinutes, Texts::pick("Perc", "Minute"), 59},
                                                             {S::ShiftSeconds, Texts::pick("Másodperc", "Second"), 59}};
    for (const auto& [text, label, max] : shiftFields) {
        auto* f = numberField(text, std::pair(0, max), m_timeSettings);
        f->setObjectName(QStringLiteral("shiftField"));
        connect(f, &TextFormFieldSelectAll::changed, this,
                [this, text = text](const QString& value) { m_state.texts[text] = value; });
        shift->addWidget(labelled(label, f));
    }
    ts->addLayout(shift);
    m_dst = new QLabel(m_timeSettings);
    m_dst->setObjectName(QStringLiteral("dstLine"));
    m_dst->setWordWrap(true);
    ts->addWidget(m_dst);
    // A clock time that came twice at the place: which of the two the chart is cast for.
    m_reading = new QComboBox(fieldBox(m_timeSettings));
    m_reading->setObjectName(QStringLiteral("readingBox"));
    m_reading->addItem(QString(), false);
    m_reading->addItem(QString(), true);
    connect(m_reading, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.later = m_reading->itemData(i).toBool();
            dateTimeCheck(true, true, true);
        });
    });
    m_readingRow = labelled(Texts::pick("Ez az időpont itt kétszer volt (az órákat visszaállították)",
                                        "This time came twice here (the clocks were put back)"),
                            m_reading);
    ts->addWidget(m_readingRow);
    col->addWidget(m_timeSettings);
}

void EditHoroscopePage::buildPlace(QWidget* column)
{
    auto* col = static_cast<QVBoxLayout*>(column->layout());

    // Place
    col->addWidget(heading(column, Texts::pick("Hely", "Place"), toggleButton(2)));
    auto* placeRow = new QHBoxLayout();
    m_place = new PlacesAutocomplete(QStringLiteral("hu_HU"), column);
    // The chart's own place is what the field shows until a name is typed over it; a chart's
    // place without a name (coordinates alone, as some imports give) is shown too, and a name
    // typed there names it.
    if (m_horoscope || !m_state.city.trimmed().isEmpty())
        m_place->setPlace(statePlace());
    else
        m_place->setText(m_state.city);
    connect(m_place, &PlacesAutocomplete::placeSelected, this,
            [this](const Place& place) { guarded(this, [&] { choosePlace(place); }); });
    auto onPlaceText = [this] {
        m_state.city = m_place->text();
        m_state.texts[S::CityText] = m_state.city;
        report();
    };
    connect(m_place->field()->lineEdit(), &QLineEdit::textChanged, this, onPlaceText);
    // Enter takes the form as in the other fields once the place is settled (chosen, or the
    // chart's own); a name still being typed may be on its way to a suggestion, so there Enter
    // only ends the edit.
    connect(m_place, &PlacesAutocomplete::placeSelected, this, [this] { m_placeSettled = true; });
    connect(m_place->field()->lineEdit(), &QLineEdit::textEdited, this, [this] { m_placeSettled = false; });
    m_place->field()->setOnEnter([this] {
        if (!m_placeSettled)
            return false;
        guarded(this, m_onSubmit);
        return true;
    });
    // Each at the row's top: the other's suggestion list makes the row taller.
    placeRow->addWidget(m_place, 2, Qt::AlignTop);
    m_country = new AutocompleteField([](const QString& text, OptionsReply reply) {
        reply(fetchCountrySuggestions(text));
    }, column);
    m_country->setMaxOptions(5);
    m_country->setDecoration(Texts::pick("Ország", "Country"));
    m_country->setText(m_state.country);
    connect(m_country, &AutocompleteField::changed, this, [this](const QString& text) {
        setState([&] {
            m_state.country = text;
            m_state.texts[S::CountryText] = text;
        });
    });
    connect(m_country, &AutocompleteField::selected, this, [this](const Json& option) {
        setState([&] {
            m_state.country = optionName(option);
            m_state.texts[S::CountryText] = m_state.country;
        });
    });
    placeRow->addWidget(m_country, 1, Qt::AlignTop);
    col->addLayout(placeRow);
}

void EditHoroscopePage::buildCoordinates(QWidget* column)
{
    auto* col = static_cast<QVBoxLayout*>(column->layout());

    m_locationSettings = new QWidget(column);
    auto* ls = new QVBoxLayout(m_locationSettings);
    ls->setContentsMargins(0, 0, 0, 0);
    auto coordinateRow = [&](bool latitude) {
        ls->addWidget(new QLabel(latitude ? Texts::pick("Szélesség", "Latitude") : Texts::pick("Hosszúság", "Longitude"), m_locationSettings));
        auto* row = new QHBoxLayout();
        auto* direction = new QComboBox(fieldBox(m_locationSettings));
        if (latitude) {
            direction->addItem(Texts::pick("É", "N"), 1);
            direction->addItem(Texts::pick("D", "S"), -1);
            m_latDirection = direction;
        } else {
            direction->addItem(Texts::pick("K", "E"), 1);
            direction->addItem(Texts::pick("NY", "W"), -1);
            m_lonDirection = direction;
        }
        connect(direction, &QComboBox::activated, this, [this, direction, latitude](int i) {
            guarded(this, [&] {
                const int d = direction->itemData(i).toInt();
                setState([&] {
                    if (latitude) {
                        m_state.latitudeDirection = d;
                        m_state.latitudeDegree = d * std::abs(m_state.latitudeDegree);
                    } else {
                        m_state.longitudeDirection = d;
                        m_state.longitudeDegree = d * std::abs(m_state.longitudeDegree);
                    }
                });
                placeByHand();
                dateTimeCheck();
            });
        });
        row->addWidget(labelled(Texts::pick("Irány", "Direction"), direction));
        const int top = latitude ? 90 : 180;
        const S::Text first = latitude ? S::LatitudeDegree : S::LongitudeDegree;
        const std::pair<QString, int> parts[] = {{Texts::pick("Fok", "Degree"), top},
                                                 {Texts::pick("Perc", "Minute"), 59},
                                                 {Texts::pick("Másodperc", "Second"), 59}};
        for (int k = 0; k < 3; ++k) {
            const auto text = S::Text(first + k);
            // No range filter: a key past the range is kept and the field marked, not dropped.
            auto* f = numberField(text, std::nullopt, m_locationSettings);
            connect(f, &TextFormFieldSelectAll::changed, this,
                    [this, text] { guarded(this, [&] { onCoordinateText(text); }); });
            m_fieldNames[text] = (latitude ? Texts::pick("Szélesség", "Latitude") : Texts::pick("Hosszúság", "Longitude")) +
                                 QStringLiteral(" – ") + parts[k].first;
            row->addWidget(labelled(required(parts[k].first), f));
        }
        ls->addLayout(row);
    };
    coordinateRow(true);
    coordinateRow(false);
    m_placeRangeNote = rangeNote(m_locationSettings);
    ls->addWidget(m_placeRangeNote);
    m_houseSystem = new QComboBox(fieldBox(m_locationSettings));
    for (const HouseSystemEntry& e : houseSystemEntries())
        m_houseSystem->addItem(Texts::pick(e.label, e.english), e.code);
    connect(m_houseSystem, &QComboBox::activated, this,
            [this](int i) { m_state.houseSystem = m_houseSystem->itemData(i).toInt(); });
    ls->addWidget(labelled(Texts::pick("Házrendszer", "House system"), m_houseSystem));
    col->addWidget(m_locationSettings);

    // Tags and comment
    col->addWidget(heading(column, Texts::pick("Címkék", "Tags"), nullptr));
    m_tags = new ChipInput(m_state.tags, [](const QString& text, OptionsReply reply) {
        reply(fetchTagSuggestions(text));
    }, column);
    connect(m_tags, &ChipInput::changed, this, [this](const QStringList& chips) {
        setState([&] { m_state.tags = chips; });
    });
    col->addWidget(m_tags);
    col->addWidget(heading(column, Texts::pick("Megjegyzés", "Comment"), nullptr));
    m_comment = new QPlainTextEdit(m_state.description, column);
    m_comment->setObjectName(QStringLiteral("commentField"));
    m_comment->setPlaceholderText(Texts::pick("Megjegyzés", "Comment"));
    // Tab goes on to the dialog's buttons as from every other field, instead of typing a tab
    // into the comment and keeping the focus there.
    m_comment->setTabChangesFocus(true);
    const int line = int(m_comment->fontMetrics().lineSpacing() * 1.5);
    m_comment->setMinimumHeight(line * 3 + 12);
    m_comment->setMaximumHeight(250);
    connect(m_comment, &QPlainTextEdit::textChanged, this,
            [this] { m_state.description = m_comment->toPlainText(); });
    col->addWidget(m_comment);
    col->addStretch(1);
}

void EditHoroscopePage::setState(const std::function<void()>& change)
{
    change();
    refresh();
    report();
}

bool EditHoroscopePage::isValid() const
{
    if (!m_state.isValid(namelessPlace()))
        return false;
    // A named event still without its date is said when OK is pressed.
    return !m_lifeEvents || m_lifeEvents->duplicateMessage().isEmpty();
}

void EditHoroscopePage::report()
{
    m_touched = true;
    markProblems();
    if (m_onValidChanged)
        m_onValidChanged(isValid());
}

QStringList EditHoroscopePage::problems() const
{
    const S& s = m_state;
    QStringList out;
    QStringList missing;
    for (int i : {S::Year, S::Month, S::Day, S::Hour, S::Minute, S::Second})
        if (!S::filled(s.texts[i]))
            missing << m_fieldNames[i];
    // No place while the field shows none: empty, or a name typed and not chosen.
    const bool noPlace = (!S::filled(s.city) && !namelessPlace()) || (m_place && !m_place->place());
    // A name typed and not chosen is told as the field tells it.
    const QString typedPlace = noPlace && m_place && S::filled(m_place->text()) ? m_place->unchosenReason() : QString();
    if (noPlace && typedPlace.isEmpty())
        missing << Texts::pick("Hely", "Place");
    // A place chosen fills every coordinate: while none is filled, the place names them all.
    QStringList coordinates;
    for (int i = S::LongitudeDegree; i <= S::LatitudeSecond; ++i)
        if (!S::filled(s.texts[i]))
            coordinates << m_fieldNames[i];
    if (!noPlace || coordinates.size() < S::LatitudeSecond - S::LongitudeDegree + 1)
        missing << coordinates;
    if (!missing.isEmpty())
        out << Texts::pick("Kitöltendő: ", "Still to fill in: ") + missing.join(QStringLiteral(", "));
    if (!typedPlace.isEmpty())
        out << typedPlace;
    if (S::filled(s.texts[S::Year]) && s.year == 0)
        out << Texts::pick("Nincs 0. év: i.e. 1 után i.sz. 1 következik.", "There is no year 0: 1 B.C. is followed by A.D. 1.");
    for (int i = S::Year; i <= S::LatitudeSecond; ++i)
        if (outOfRange(S::Text(i)))
            out << rangeMessage(S::Text(i));
    if (m_lifeEvents && !m_lifeEvents->conflictMessage().isEmpty())
        out << m_lifeEvents->conflictMessage();
    return out;
}

bool EditHoroscopePage::outOfRange(S::Text text) const
{
    if (!S::filled(m_state.texts[text]))
        return false;
    if (text >= S::LongitudeDegree && text <= S::LatitudeSecond)
        return !m_state.coordinateInRange(text);
    const std::optional<std::pair<int, int>> range = m_state.typedRange(text);
    const int v = S::readInt(m_state.texts[text]);
    return range && (v < range->first || v > range->second);
}

QString EditHoroscopePage::rangeMessage(S::Text text) const
{
    int low = 0;
    int high = 0;
    if (text >= S::LongitudeDegree && text <= S::LatitudeSecond) {
        high = S::coordinateTop(text);
    } else if (const auto range = m_state.typedRange(text)) {
        low = range->first;
        high = range->second;
    }
    return Texts::pick("%1: %2 és %3 között lehet", "%1: must be %2 to %3").arg(m_fieldNames[text]).arg(low).arg(high);
}

void EditHoroscopePage::showDateError(const QString& message)
{
    m_dateError = message;
    refresh();
    markProblems();
    m_tabs->setCurrentIndex(0);
    m_scroll->ensureWidgetVisible(m_dateNote);
    m_fields[S::Year]->setFocus();
}

void EditHoroscopePage::markProblems()
{
    const S& s = m_state;
    for (int i = 0; i < S::TextCount; ++i) {
        if (!m_fields[i] || i >= S::ShiftHours)
            continue;
        const bool outside = outOfRange(S::Text(i));
        bool problem = m_touched && !S::filled(s.texts[i]);
        problem = problem || outside;
        if (i == S::Year)
            problem = problem || (S::filled(s.texts[i]) && s.year == 0) || !m_dateError.isEmpty();
        markProblem(m_fields[i], problem);
        m_fields[i]->setToolTip(outside ? rangeMessage(S::Text(i)) : QString());
    }
    auto fillNote = [this](QLabel* note, S::Text from, S::Text to) {
        QStringList lines;
        for (int i = from; i <= to; ++i)
            if (outOfRange(S::Text(i)))
                lines << rangeMessage(S::Text(i));
        note->setText(lines.join(QLatin1Char('\n')));
        note->setVisible(!lines.isEmpty());
    };
    fillNote(m_dateRangeNote, S::Month, S::Second);
    fillNote(m_placeRangeNote, S::LongitudeDegree, S::LatitudeSecond);
    // A name typed and not chosen keeps the field's own mark.
    markProblem(m_place->field()->lineEdit(),
                (m_touched && !S::filled(s.city) && !namelessPlace()) || !m_place->typedText().isNull());
}

void EditHoroscopePage::dateTimeCheck(bool keepCalendar, bool keepZoneName, bool keepZoneType)
{
    m_dateError.clear();
    setState([&] { m_state.dateTimeCheck(keepCalendar, keepZoneName, keepZoneType); });
}

void EditHoroscopePage::choosePlace(const Place& place)
{
    m_dateError.clear();
    setState([&] { m_state.updatePlace(place); });
    // The field shows the place as the form now names it.
    m_place->takeTypedText(statePlace());
}

void EditHoroscopePage::onDateText(S::Text text)
{
    const QString value = m_fields[text]->text();
    m_state.texts[text] = value;
    const int v = S::readInt(value);
    switch (text) {
    case S::Year: m_state.year = m_state.isBC ? -v : v; break;
    case S::Month: m_state.month = v; break;
    case S::Day: m_state.day = v; break;
    case S::Hour: m_state.hour = v; break;
    case S::Minute: m_state.minute = v; break;
    case S::Second: m_state.second = v; break;
    default: break;
    }
    dateTimeCheck();
}

bool EditHoroscopePage::namelessPlace() const
{
    return m_place && m_place->namesPlace();
}

Place EditHoroscopePage::statePlace() const
{
    const GeoPosition at = m_state.position();
    return Place{at.longitude, at.latitude, m_state.city, m_state.country, m_state.timezoneName};
}

void EditHoroscopePage::placeByHand()
{
    // Coordinates typed by hand give the name beside them a place of the user's own; a place
    // without a name takes them and stays one that a typed name names.
    if (!m_place->text().trimmed().isEmpty() || namelessPlace())
        m_place->takeTypedText(statePlace());
}

bool EditHoroscopePage::refuseTypedPlace()
{
    if (m_place->place())
        return true;
    m_tabs->setCurrentIndex(0);
    return m_place->refuseUnchosen();
}

void EditHoroscopePage::onCoordinateText(S::Text text)
{
    const bool latitude = text >= S::LatitudeDegree;
    const S::Text first = latitude ? S::LatitudeDegree : S::LongitudeDegree;
    const int top = latitude ? 90 : 180;
    int& degree = latitude ? m_state.latitudeDegree : m_state.longitudeDegree;
    int& minute = latitude ? m_state.latitudeMinute : m_state.longitudeMinute;
    double& second = latitude ? m_state.latitudeSecond : m_state.longitudeSecond;
    const int direction = latitude ? m_state.latitudeDirection : m_state.longitudeDirection;
    const QString value = m_fields[text]->text();
    m_state.texts[text] = value;
    const int k = text - first;
    if (k == 0) {
        degree = S::readInt(value) * direction;
        // Beyond the top the text stays as typed and the form refuses it.
        if (std::abs(degree) == top) {
            degree = direction * top;
            minute = 0;
            second = 0;
            m_state.texts[first] = QString::number(top);
            m_state.texts[first + 1] = QStringLiteral("0");
            m_state.texts[first + 2] = QStringLiteral("0");
        }
    } else if (k == 1) {
        minute = std::abs(degree) >= top ? 0 : S::readInt(value);
    } else {
        bool ok = false;
        const double s = value.trimmed().toDouble(&ok);
        second = std::abs(degree) >= top || !ok ? 0 : s;
    }
    placeByHand();
    dateTimeCheck();
}

void EditHoroscopePage::setEra(bool bc)
{
    m_state.isBC = bc;
    m_state.year = (bc ? -1 : 1) * std::abs(m_state.year);
    dateTimeCheck();
}

void EditHoroscopePage::toggleSection(int section)
{
    setState([&] {
        bool& flag = section == 0 ? m_state.expandedBasic
                                  : (section == 1 ? m_state.expandedTimeSettings : m_state.expandedLocationSettings);
        flag = !flag;
    });
}

QString EditHoroscopePage::lifeEventsTitle() const
{
    QString title = Texts::pick("Életesemények", "Life events");
    if (m_state.lifeEventCount >= 2)
        title += QStringLiteral(" (") + QString::number(m_state.lifeEventCount) + QStringLiteral(")");
    return title;
}

void EditHoroscopePage::buildLifeEventsPage()
{
    if (m_lifeEvents)
        return;
    GeoLocation place = App::settings().defaultLocation;
    if (!m_state.city.trimmed().isEmpty())
        place = GeoLocation(m_state.city, m_state.position(), m_state.country);
    auto count = [this] {
        setState([&] { m_state.lifeEventCount = m_lifeEvents->eventCount(); });
    };
    m_lifeEvents = new LifeEventsPage(m_state.chartLifeEvents.value_or(QList<LifeEventPtr>()), nullptr, place, false,
                                      count, count);
    // The events are readings in the chart's stored calendar: the tab takes them so, then moves to
    // the form's, which marks a day that calendar lacks instead of reading it as another.
    if (m_horoscope)
        m_lifeEvents->setCalendar(m_horoscope->calendarType);
    m_lifeEvents->setCalendar(m_state.calendarType);
    connect(m_lifeEvents, &LifeEventsPage::conflictChanged, this, [this] { report(); });
    m_lifeEventsTab->layout()->addWidget(m_lifeEvents);
    m_lifeEventsBaseline = lifeEventsFingerprint();
}

QByteArray EditHoroscopePage::fingerprint() const
{
    // Everything OK would write, in one text; the rules' outputs follow from their inputs.
    const S& s = m_state;
    Json form = Json::object();
    form["name"] = toStd(s.name);
    form["description"] = toStd(s.description);
    form["gender"] = s.genderId;
    Json texts = Json::array();
    for (const QString& text : s.texts)
        texts.push_back(toStd(text));
    form["texts"] = texts;
    form["bc"] = s.isBC;
    form["city"] = toStd(s.city);
    form["country"] = toStd(s.country);
    form["directions"] = {s.longitudeDirection, s.latitudeDirection, s.timezoneOffsetSign};
    form["houseSystem"] = s.houseSystem;
    form["zone"] = toStd(s.timezoneName.value_or(QString()));
    form["rule"] = s.timeZoneType.value();
    form["calendar"] = int(s.calendarType);
    form["later"] = s.later && s.repeated.has_value();
    Json tags = Json::array();
    for (const QString& tag : s.tags)
        tags.push_back(toStd(tag));
    form["tags"] = tags;
    return QByteArray::fromStdString(form.dump());
}

QByteArray EditHoroscopePage::lifeEventsFingerprint() const
{
    // The editor's working list, events without a full date too: a typed name is work.
    Json events = Json::array();
    if (m_lifeEvents)
        for (const Json& event : m_lifeEvents->lifeEvents())
            events.push_back(event);
    return QByteArray::fromStdString(events.dump());
}

bool EditHoroscopePage::hasChanges() const
{
    return fingerprint() != m_baseline || (m_lifeEvents && lifeEventsFingerprint() != m_lifeEventsBaseline);
}

namespace {

// The event's date as the tab's fields would hold it.
DateTimeEdit::PartTexts eventTexts(const ChartDateTime& d)
{
    return {QString::number(std::abs(d.year())), QString::number(d.month()), QString::number(d.day()),
            QString::number(d.hour()), QString::number(d.minute()), QString::number(d.second())};
}

} // namespace

QString EditHoroscopePage::lifeEventsRefusal() const
{
    if (m_lifeEvents)
        return m_lifeEvents->refusalMessage();
    for (const LifeEventPtr& e : m_state.chartLifeEvents.value_or(QList<LifeEventPtr>())) {
        const ChartDateTime& d = e->dateTime;
        if (d.calendar() == m_state.calendarType)
            continue;
        const QString refusal =
            LifeEventsPage::dateRefusal(e->name, d.year() < 0 ? -1 : 1, eventTexts(d), m_state.calendarType);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

void EditHoroscopePage::openOffCalendarEvents()
{
    if (!m_lifeEvents && !lifeEventsRefusal().isEmpty())
        buildLifeEventsPage();
}

QList<LifeEventPtr> EditHoroscopePage::lifeEvents() const
{
    if (m_lifeEvents)
        return m_lifeEvents->getLifeEvents();
    // Unopened, the events keep their fields and take the chart's calendar, as a load reads them;
    // a day that calendar lacks keeps the reading it had.
    QList<LifeEventPtr> out;
    for (const LifeEventPtr& e : m_state.chartLifeEvents.value_or(QList<LifeEventPtr>())) {
        const ChartDateTime& d = e->dateTime;
        if (d.calendar() == m_state.calendarType) {
            out.append(e);
            continue;
        }
        try {
            auto copy = std::make_shared<LifeEvent>(*e);
            copy->dateTime = ChartDateTime(d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second(),
                                           d.millisecond(), m_state.calendarType, d.isUtc());
            out.append(copy);
        } catch (const Error&) {
            out.append(e);
        }
    }
    return out;
}

void EditHoroscopePage::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const S& s = m_state;
    for (int i = 0; i < S::TextCount; ++i) {
        if (i == S::CityText || i == S::CountryText || !m_fields[i])
            continue;
        if (m_fields[i]->text() != s.texts[i]) {
            const QSignalBlocker block(m_fields[i]);
            m_fields[i]->setText(s.texts[i]);
        }
    }
    if (m_place->text() != s.city) {
        const QSignalBlocker block(m_place->field()->lineEdit());
        m_place->setText(s.city);
    }
    if (m_country->text() != s.country)
        m_country->setText(s.country);

    m_toggles[0]->setText(s.expandedBasic ? Texts::pick("Kevesebb", "Less") : Texts::pick("Bővebb", "More"));
    m_toggles[1]->setText(s.expandedTimeSettings ? Texts::pick("Kevesebb", "Less") : Texts::pick("Bővebb", "More"));
    m_toggles[2]->setText(s.expandedLocationSettings ? Texts::pick("Kevesebb", "Less") : Texts::pick("Bővebb", "More"));
    m_genderBox->setVisible(s.expandedBasic);
    m_timeSettings->setVisible(s.expandedTimeSettings);
    m_locationSettings->setVisible(s.expandedLocationSettings);
    m_country->setVisible(s.expandedLocationSettings);

    {
        const QSignalBlocker b1(m_gender), b2(m_era), b3(m_calendar), b4(m_zoneType), b5(m_zoneName), b6(m_shiftSign),
            b7(m_latDirection), b8(m_lonDirection), b9(m_houseSystem);
        setComboData(m_gender, s.genderId);
        m_era->setChecked(!s.isBC);
        setComboData(m_calendar, int(s.calendarType));
        setComboData(m_zoneType, s.timeZoneType.value());
        static_cast<ZoneNameBox*>(m_zoneName)->choose(s.timezoneName.value_or(QString()));
        setComboData(m_shiftSign, s.timezoneOffsetSign);
        setComboData(m_latDirection, s.latitudeDirection);
        setComboData(m_lonDirection, s.longitudeDirection);
        setComboData(m_houseSystem, s.houseSystem);
    }
    // The events' dates are readings in the chart's calendar.
    if (m_lifeEvents)
        m_lifeEvents->setCalendar(s.calendarType);
    m_readingRow->setVisible(s.timeZoneType == TimeZoneType::ZONE && s.repeated);
    if (s.repeated) {
        const QSignalBlocker block(m_reading);
        m_reading->setItemText(0, Texts::pick("Az első, %1 világidő", "The first, %1 UT")
                                      .arg(DateTimeExtension::HHmmss(s.repeated->first)));
        m_reading->setItemText(1, Texts::pick("A második, %1 világidő", "The second, %1 UT")
                                      .arg(DateTimeExtension::HHmmss(s.repeated->second)));
        m_reading->setCurrentIndex(s.later ? 1 : 0);
    }
    m_bc->setProperty("current", s.isBC);
    m_ad->setProperty("current", !s.isBC);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor onPrimary = palette().color(QPalette::HighlightedText);
    const QColor plain = palette().color(QPalette::WindowText);
    // The era is shown as two segments, the one in force filled in the primary colour: a tick
    // box between the two words read as "B.C. ticked" whatever the era was.
    // A segment the keyboard's Tab reached is outlined in the text colour (a wider line within
    // the same box), so that a Space there is not a surprise.
    const QString chosen = QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1; "
                                          "border-radius: 4px; padding: 2px 10px; font-weight: 600; }"
                                          "QPushButton[keyFocus=\"true\"] { border: 2px solid %3; padding: 1px 9px; }");
    const QString other = QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                         "border-radius: 4px; padding: 2px 10px; }"
                                         "QPushButton[keyFocus=\"true\"] { border: 2px solid %1; padding: 1px 9px; }");
    auto look = [&](bool current) {
        return current ? chosen.arg(primary.name(), onPrimary.name(), plain.name())
                       : other.arg(plain.name(), primary.name());
    };
    // A style sheet set again, even the same, restyles its widget.
    for (const auto& [button, current] : {std::pair{m_bc, s.isBC}, std::pair{m_ad, !s.isBC}})
        if (const QString sheet = look(current); button->styleSheet() != sheet)
            button->setStyleSheet(sheet);

    const bool zone = s.timeZoneType == TimeZoneType::ZONE;
    const bool manual = s.timeZoneType == TimeZoneType::MANUAL;
    m_zoneNameRow->setVisible(zone);
    m_dst->setVisible(zone);
    // A clock time that never was at the place says so, and which reading stands for it: with its
    // date when the day moves (Samoa skipped a whole day), and the UT's when it is another day.
    QString skipped;
    if (zone && s.skipped) {
        const ChartDateTime& local = s.skipped->local;
        const ChartDateTime& utc = s.skipped->utc;
        const bool dayMoved = local.year() != s.year || local.month() != s.month || local.day() != s.day;
        const bool utcDay = utc.year() != local.year() || utc.month() != local.month() || utc.day() != local.day();
        skipped = Texts::pick("Ez az időpont itt nem létezett (az órákat előreállították); a képlet időpontja %1 helyi "
                              "idő, %2 világidő.",
                              "This time did not exist here (the clocks were put forward); the chart is cast for %1 "
                              "local time, %2 UT.")
                      .arg(dayMoved ? unbrokenReading(local) : DateTimeExtension::HHmmss(local),
                           dayMoved || utcDay ? unbrokenReading(utc) : DateTimeExtension::HHmmss(utc));
    }
    m_dst->setText(!skipped.isEmpty() ? skipped
                   : s.isDST          ? Texts::pick("Van nyári időszámítás", "Daylight saving time applies")
                                      : Texts::pick("Nincs nyári időszámítás", "No daylight saving time applies"));
    for (int i : {S::ShiftHours, S::ShiftMinutes, S::ShiftSeconds})
        m_fields[i]->setEnabled(manual);
    m_shiftSign->setEnabled(manual);
    m_tabs->setTabText(1, lifeEventsTitle());

    // An engine refusal is said under the date; a day the month lacks is refused beside it.
    QString note = m_dateError;
    // The time line and the choice of a repeated hour's reading are folded away with the time
    // settings: the date's note tells them then.
    if (note.isEmpty() && !s.expandedTimeSettings)
        note = skipped;
    if (note.isEmpty() && !s.expandedTimeSettings && zone && s.repeated)
        note = (s.later ? Texts::pick("Ez az időpont itt kétszer volt (az órákat visszaállították); a képlet a "
                                      "másodikra szól, %1 világidő.",
                                      "This time came twice here (the clocks were put back); the chart is cast for "
                                      "the second, %1 UT.")
                        : Texts::pick("Ez az időpont itt kétszer volt (az órákat visszaállították); a képlet az "
                                      "elsőre szól, %1 világidő.",
                                      "This time came twice here (the clocks were put back); the chart is cast for "
                                      "the first, %1 UT."))
                   .arg(DateTimeExtension::HHmmss(s.later ? s.repeated->second : s.repeated->first));
    m_dateNote->setText(note);
    m_dateNote->setVisible(!note.isEmpty());
    markProblem(m_dateNote, !m_dateError.isEmpty());
    m_refreshing = false;
}

void EditHoroscopePage::slideInTab(int index)
{
    if (m_tabAnimation) {
        m_tabAnimation->stop(); // leaves the page it moved where it was; put it back
        m_tabAnimation = nullptr;
    }
    for (int i = 0; i < m_tabs->count(); ++i)
        if (QWidget* w = m_tabs->widget(i); w->pos().x() != 0)
            w->move(0, w->pos().y());
    QWidget* page = m_tabs->widget(index);
    const int previous = std::exchange(m_lastTab, index);
    const int ms = animationMs(kTabSlide);
    if (!page || ms <= 0 || page->width() <= 0)
        return;
    // The later tab comes in from the right, the earlier from the left.
    const int from = index > previous ? page->width() : -page->width();
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(ms);
    slide->setStartValue(QPoint(from, page->pos().y()));
    slide->setEndValue(QPoint(0, page->pos().y()));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    m_tabAnimation = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orvelle
