#include "ui/editing/edit_horoscope_page.h"

#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/suggestions.h"
#include "ui/editing/life_events_page.h"
#include "ui/widgets/abstract_dialog.h"
#include "ui/widgets/autocomplete_field.h"
#include "ui/widgets/chip_input.h"
#include "ui/widgets/guarded.h"
#include "ui/widgets/headline.h"
#include "ui/widgets/input_formatters.h"
#include "ui/widgets/no_focus.h"
#include "ui/widgets/places_autocomplete.h"
#include "ui/widgets/text_form_field_select_all.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

using S = EditHoroscopePageState;

namespace {

QString t(const char* hu, const char* en)
{
    return Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en));
}

const char* const kSectionKeys[3] = {"horoscope.dialog.expandedBasic", "horoscope.dialog.expandedTimeSettings",
                                     "horoscope.dialog.expandedLocationSettings"};

bool readFlag(const char* key)
{
    try {
        return App::keyStorage().value(QString::fromLatin1(key), false).toBool();
    } catch (const std::exception&) {
        return false;
    }
}

void writeFlag(const char* key, bool value)
{
    try {
        App::keyStorage().setValue(QString::fromLatin1(key), value);
    } catch (const std::exception& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Section flag not kept: ") + QString::fromUtf8(e.what());
    }
}

int readInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QWidget* labelled(const QString& label, QWidget* control)
{
    auto* box = new QWidget();
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    l->addWidget(caption);
    l->addWidget(control);
    return box;
}

QFrame* divider()
{
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

void setComboData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

const QList<HouseSystemEntry>& houseSystemEntries()
{
    static const QList<HouseSystemEntry> entries = {
        {66, "Alcabitius"}, {59, "APC"}, {58, "Axiális"}, {67, "Campanus"}, {70, "Carter"},
        {87, "Egész jegyes"}, {65, "Egyenlő (Asc)"}, {68, "Egyenlő (MC)"}, {78, "Egyenlő (Kos)"},
        {72, "Horizontális"}, {85, "Krusinkski-Pisa-Goelzer"}, {75, "Koch"}, {105, "Makransky"},
        {77, "Morinus"}, {1, "Napház (Asc)"}, {2, "Napház (Egész jegyes)"}, {3, "Napház (I. ház közepe)"},
        {84, "Page-Polich"}, {80, "Placidus"}, {79, "Porphyrius"}, {76, "Pullen SD"}, {81, "Pullen SR"},
        {82, "Regiomontanus"}, {83, "Sripati"}, {73, "Treindl"}, {86, "Vehlow"},
    };
    return entries;
}

EditHoroscopePage::EditHoroscopePage(RadixHoroscopePtr horoscope, std::function<void()> onSubmit,
                                     std::function<void(bool)> onValidChanged, QWidget* parent)
    : QWidget(parent)
    , m_horoscope(std::move(horoscope))
    , m_onSubmit(std::move(onSubmit))
    , m_onValidChanged(std::move(onValidChanged))
{
    setObjectName(QStringLiteral("editHoroscopePage"));
    m_state.expandedBasic = readFlag(kSectionKeys[0]);
    m_state.expandedTimeSettings = readFlag(kSectionKeys[1]);
    m_state.expandedLocationSettings = readFlag(kSectionKeys[2]);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        m_timeZoneNames << QString::fromUtf8(id);
    if (m_horoscope)
        m_state.load(*m_horoscope);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("editHoroscopeTabs"));
    layout->addWidget(m_tabs);

    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("basicData"));
    buildBasic(column);
    scroll->setWidget(column);
    m_tabs->addTab(scroll, t("Alapadatok", "Basic data"));
    m_lifeEventsTab = new QWidget();
    new QVBoxLayout(m_lifeEventsTab);
    m_lifeEventsTab->layout()->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_lifeEventsTab, lifeEventsTitle());
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            guarded(this, [this] { buildLifeEventsPage(); });
    });

    refresh();
    m_name->setFocus();
    if (m_horoscope) {
        // The stored calendar, rule and zone stay; daylight saving and the shift are computed
        // afresh once the form is on screen.
        QTimer::singleShot(0, this, [this] { guarded(this, [this] { dateTimeCheck(true, true, true); }); });
    }
}

EditHoroscopePage::~EditHoroscopePage() = default;

LifeEventsPage* EditHoroscopePage::lifeEventsPage() const
{
    return m_lifeEvents;
}

TextFormFieldSelectAll* EditHoroscopePage::field(S::Text text) const
{
    return m_fields[text];
}

void EditHoroscopePage::buildBasic(QWidget* column)
{
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(8);

    auto numberField = [this](S::Text text, std::optional<std::pair<int, int>> range) {
        auto* f = new TextFormFieldSelectAll(m_state.texts[text]);
        QList<InputFormatter> formatters{InputFormatters::digitsOnly()};
        if (range)
            formatters << InputFormatters::numericRange(range->first, range->second);
        f->setInputFormatters(formatters);
        f->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(f, &TextFormFieldSelectAll::fieldSubmitted, this, [this] { guarded(this, m_onSubmit); });
        m_fields[text] = f;
        return f;
    };
    auto toggleButton = [this](int section) {
        auto* b = new QPushButton();
        b->setObjectName(QStringLiteral("sectionToggle"));
        setButtonKind(b, DialogButtonKind::text);
        m_toggles[section] = b;
        connect(b, &QPushButton::clicked, this, [this, section] { guarded(this, [&] { toggleSection(section); }); });
        return new NoFocus(b);
    };
    auto heading = [](const QString& text, QWidget* trailing) {
        auto* row = new QWidget();
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new Headline(text, HeadlineLevel::h1, std::nullopt, QMargins(0, 12, 0, 0)), 1);
        if (trailing)
            l->addWidget(trailing, 0, Qt::AlignBottom);
        return row;
    };

    // Basic data
    col->addWidget(heading(t("Alapadatok", "Basic data"), toggleButton(0)));
    auto* nameRow = new QHBoxLayout();
    m_name = new TextFormFieldSelectAll(m_state.name);
    m_name->setObjectName(QStringLiteral("nameField"));
    connect(m_name, &TextFormFieldSelectAll::changed, this, [this](const QString& text) { m_state.name = text; });
    connect(m_name, &TextFormFieldSelectAll::fieldSubmitted, this, [this] { guarded(this, m_onSubmit); });
    nameRow->addWidget(labelled(t("Név", "Name"), m_name), 2);
    m_gender = new QComboBox();
    m_gender->addItem(t("Ismeretlen", "Unknown"), 0);
    m_gender->addItem(t("Férfi", "Male"), 1);
    m_gender->addItem(t("Nő", "Female"), 2);
    connect(m_gender, &QComboBox::activated, this, [this](int i) { m_state.genderId = m_gender->itemData(i).toInt(); });
    m_genderBox = labelled(t("Nem", "Gender"), m_gender);
    nameRow->addWidget(m_genderBox, 1);
    col->addLayout(nameRow);

    // Date and time
    auto* eraRow = new QWidget();
    auto* er = new QHBoxLayout(eraRow);
    er->setContentsMargins(0, 0, 0, 0);
    m_bc = new QPushButton(t("i.e.", "B.C."));
    m_bc->setObjectName(QStringLiteral("eraLabel"));
    m_bc->setFlat(true);
    m_era = new QCheckBox();
    m_era->setObjectName(QStringLiteral("eraSwitch"));
    m_ad = new QPushButton(t("i.sz.", "A.D."));
    m_ad->setObjectName(QStringLiteral("eraLabel"));
    m_ad->setFlat(true);
    connect(m_bc, &QPushButton::clicked, this, [this] { guarded(this, [this] { if (!m_state.isBC) setEra(true); }); });
    connect(m_ad, &QPushButton::clicked, this, [this] { guarded(this, [this] { if (m_state.isBC) setEra(false); }); });
    connect(m_era, &QCheckBox::toggled, this, [this](bool on) { guarded(this, [&] { setEra(!on); }); });
    er->addWidget(new Headline(t("Időpont", "Date and time"), HeadlineLevel::h3, std::nullopt, QMargins(0, 8, 0, 0)), 1);
    er->addWidget(m_bc);
    er->addWidget(m_era);
    er->addWidget(m_ad);
    er->addWidget(toggleButton(1));
    col->addWidget(eraRow);

    auto dateRow = [&](std::initializer_list<std::tuple<S::Text, QString, std::optional<std::pair<int, int>>>> items) {
        auto* row = new QHBoxLayout();
        for (const auto& [text, label, range] : items) {
            auto* f = numberField(text, range);
            connect(f, &TextFormFieldSelectAll::changed, this,
                    [this, text = text] { guarded(this, [&] { onDateText(text); }); });
            row->addWidget(labelled(label, f));
        }
        col->addLayout(row);
    };
    dateRow({{S::Year, t("Év", "Year"), std::nullopt},
             {S::Month, t("Hónap", "Month"), std::pair(1, 12)},
             {S::Day, t("Nap", "Day"), std::pair(1, 31)}});
    dateRow({{S::Hour, t("Óra", "Hour"), std::pair(0, 23)},
             {S::Minute, t("Perc", "Minute"), std::pair(0, 59)},
             {S::Second, t("Másodperc", "Second"), std::pair(0, 59)}});

    // Time settings
    m_timeSettings = new QWidget();
    auto* ts = new QVBoxLayout(m_timeSettings);
    ts->setContentsMargins(0, 0, 0, 0);
    ts->addWidget(divider());
    auto* rules = new QHBoxLayout();
    m_calendar = new QComboBox();
    m_calendar->addItem(t("Gergely", "Gregorian"), int(CalendarType::Gregorian));
    m_calendar->addItem(t("Julián", "Julian"), int(CalendarType::Julian));
    connect(m_calendar, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.calendarType = CalendarType(m_calendar->itemData(i).toInt());
            dateTimeCheck(true, false, false);
        });
    });
    m_zoneType = new QComboBox();
    m_zoneType->addItem(t("Zónaidő", "Zone time"), TimeZoneType(TimeZoneType::ZONE).value());
    m_zoneType->addItem(t("Greenwichi középidő", "Greenwich Mean Time"), TimeZoneType(TimeZoneType::GMT).value());
    m_zoneType->addItem(t("Helyi középidő", "Local Mean Time"), TimeZoneType(TimeZoneType::LMT).value());
    m_zoneType->addItem(t("Kézi", "Manual"), TimeZoneType(TimeZoneType::MANUAL).value());
    connect(m_zoneType, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.timeZoneType = TimeZoneType::fromValue(m_zoneType->itemData(i).toInt());
            dateTimeCheck(false, false, true);
        });
    });
    rules->addWidget(labelled(t("Naptár", "Calendar"), m_calendar));
    rules->addWidget(labelled(t("Időzóna", "Time zone"), m_zoneType));
    ts->addLayout(rules);
    m_zoneName = new QComboBox();
    m_zoneName->addItem(QString(), QString());
    for (const QString& zone : m_timeZoneNames)
        m_zoneName->addItem(zone, zone);
    connect(m_zoneName, &QComboBox::activated, this, [this](int i) {
        guarded(this, [&] {
            m_state.timezoneName = m_zoneName->itemData(i).toString();
            dateTimeCheck(false, true, true);
        });
    });
    m_zoneNameRow = labelled(t("Zóna neve", "Zone name"), m_zoneName);
    ts->addWidget(m_zoneNameRow);
    ts->addWidget(divider());
    ts->addWidget(new QLabel(t("Időeltolódás", "Time shift")));
    auto* shift = new QHBoxLayout();
    m_shiftSign = new QComboBox();
    m_shiftSign->addItem(QStringLiteral("+"), 1);
    m_shiftSign->addItem(QStringLiteral("-"), -1);
    connect(m_shiftSign, &QComboBox::activated, this, [this](int i) {
        if (m_state.timeZoneType == TimeZoneType::MANUAL)
            m_state.timezoneOffsetSign = m_shiftSign->itemData(i).toInt();
        else
            refresh();
    });
    shift->addWidget(labelled(t("Előtag", "Prefix"), m_shiftSign));
    const std::tuple<S::Text, QString, int> shiftFields[] = {{S::ShiftHours, t("Óra", "Hour"), 23},
                                                             {S::ShiftMinutes, t("Perc", "Minute"), 59},
                                                             {S::ShiftSeconds, t("Másodperc", "Second"), 59}};
    for (const auto& [text, label, max] : shiftFields) {
        auto* f = numberField(text, std::pair(0, max));
        f->setObjectName(QStringLiteral("shiftField"));
        connect(f, &TextFormFieldSelectAll::changed, this,
                [this, text = text](const QString& value) { m_state.texts[text] = value; });
        shift->addWidget(labelled(label, f));
    }
    ts->addLayout(shift);
    m_dst = new QLabel();
    m_dst->setObjectName(QStringLiteral("dstLine"));
    ts->addWidget(m_dst);
    col->addWidget(m_timeSettings);

    // Place
    col->addWidget(heading(t("Hely", "Place"), toggleButton(2)));
    auto* placeRow = new QHBoxLayout();
    m_place = new PlacesAutocomplete(QStringLiteral("hu_HU"));
    m_place->setText(m_state.city);
    connect(m_place, &PlacesAutocomplete::placeSelected, this,
            [this](const Place& place) { guarded(this, [&] { choosePlace(place); }); });
    auto onPlaceText = [this] {
        m_state.city = m_place->text();
        m_state.texts[S::CityText] = m_state.city;
        report();
    };
    connect(m_place->field()->lineEdit(), &QLineEdit::textChanged, this, onPlaceText);
    placeRow->addWidget(m_place, 2);
    m_country = new AutocompleteField([](const QString& text, OptionsReply reply) {
        reply(fetchCountrySuggestions(text));
    });
    m_country->setMaxOptions(5);
    m_country->setDecoration(t("Ország", "Country"));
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
    placeRow->addWidget(m_country, 1);
    col->addLayout(placeRow);

    m_locationSettings = new QWidget();
    auto* ls = new QVBoxLayout(m_locationSettings);
    ls->setContentsMargins(0, 0, 0, 0);
    auto coordinateRow = [&](bool latitude) {
        ls->addWidget(new QLabel(latitude ? t("Szélesség", "Latitude") : t("Hosszúság", "Longitude")));
        auto* row = new QHBoxLayout();
        auto* direction = new QComboBox();
        if (latitude) {
            direction->addItem(t("É", "N"), 1);
            direction->addItem(t("D", "S"), -1);
            m_latDirection = direction;
        } else {
            direction->addItem(t("K", "E"), 1);
            direction->addItem(t("NY", "W"), -1);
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
                dateTimeCheck();
            });
        });
        row->addWidget(labelled(t("Irány", "Direction"), direction));
        const int top = latitude ? 90 : 180;
        const S::Text first = latitude ? S::LatitudeDegree : S::LongitudeDegree;
        const std::pair<QString, int> parts[] = {{t("Fok", "Degree"), top},
                                                 {t("Perc", "Minute"), 59},
                                                 {t("Másodperc", "Second"), 59}};
        for (int k = 0; k < 3; ++k) {
            const auto text = S::Text(first + k);
            auto* f = numberField(text, std::pair(0, parts[k].second));
            connect(f, &TextFormFieldSelectAll::changed, this,
                    [this, text] { guarded(this, [&] { onCoordinateText(text); }); });
            row->addWidget(labelled(parts[k].first, f));
        }
        ls->addLayout(row);
    };
    coordinateRow(true);
    coordinateRow(false);
    m_houseSystem = new QComboBox();
    for (const HouseSystemEntry& e : houseSystemEntries())
        m_houseSystem->addItem(QString::fromUtf8(e.label), e.code);
    connect(m_houseSystem, &QComboBox::activated, this,
            [this](int i) { m_state.houseSystem = m_houseSystem->itemData(i).toInt(); });
    ls->addWidget(labelled(t("Házrendszer", "House system"), m_houseSystem));
    col->addWidget(m_locationSettings);

    // Tags and comment
    col->addWidget(heading(t("Címkék", "Tags"), nullptr));
    m_tags = new ChipInput(m_state.tags, [](const QString& text, OptionsReply reply) {
        reply(fetchTagSuggestions(text));
    });
    connect(m_tags, &ChipInput::changed, this, [this](const QStringList& chips) {
        setState([&] { m_state.tags = chips; });
    });
    col->addWidget(m_tags);
    col->addWidget(heading(t("Megjegyzés", "Comment"), nullptr));
    m_comment = new QPlainTextEdit(m_state.description);
    m_comment->setObjectName(QStringLiteral("commentField"));
    m_comment->setPlaceholderText(t("Megjegyzés", "Comment"));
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
    if (!m_state.isValid())
        return false;
    return !m_lifeEvents || m_lifeEvents->conflictMessage().isEmpty();
}

void EditHoroscopePage::report()
{
    if (m_onValidChanged)
        m_onValidChanged(isValid());
}

void EditHoroscopePage::dateTimeCheck(bool keepCalendar, bool keepZoneName, bool keepZoneType)
{
    setState([&] { m_state.dateTimeCheck(keepCalendar, keepZoneName, keepZoneType); });
}

void EditHoroscopePage::choosePlace(const Place& place)
{
    setState([&] { m_state.updatePlace(place); });
}

void EditHoroscopePage::onDateText(S::Text text)
{
    const QString value = m_fields[text]->text();
    m_state.texts[text] = value;
    const int v = readInt(value);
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
        degree = readInt(value) * direction;
        if (std::abs(degree) > top - 1) {
            degree = direction * top;
            minute = 0;
            second = 0;
            m_state.texts[first] = QString::number(top);
            m_state.texts[first + 1] = QStringLiteral("0");
            m_state.texts[first + 2] = QStringLiteral("0");
        }
    } else if (k == 1) {
        minute = std::abs(degree) >= top ? 0 : readInt(value);
    } else {
        bool ok = false;
        const double s = value.trimmed().toDouble(&ok);
        second = std::abs(degree) >= top || !ok ? 0 : s;
    }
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
        writeFlag(kSectionKeys[section], flag);
    });
}

QString EditHoroscopePage::lifeEventsTitle() const
{
    QString title = t("Életesemények", "Life events");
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
        setState([&] { m_state.lifeEventCount = int(m_lifeEvents->lifeEvents().size()); });
    };
    m_lifeEvents = new LifeEventsPage(m_state.chartLifeEvents.value_or(QList<LifeEventPtr>()), nullptr, place, false,
                                      count, count);
    connect(m_lifeEvents, &LifeEventsPage::conflictChanged, this, [this] { report(); });
    m_lifeEventsTab->layout()->addWidget(m_lifeEvents);
}

QList<LifeEventPtr> EditHoroscopePage::lifeEvents() const
{
    if (m_lifeEvents)
        return m_lifeEvents->getLifeEvents();
    return m_state.chartLifeEvents.value_or(QList<LifeEventPtr>());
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

    m_toggles[0]->setText(s.expandedBasic ? t("Kevesebb", "Less") : t("Bővebb", "More"));
    m_toggles[1]->setText(s.expandedTimeSettings ? t("Kevesebb", "Less") : t("Bővebb", "More"));
    m_toggles[2]->setText(s.expandedLocationSettings ? t("Kevesebb", "Less") : t("Bővebb", "More"));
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
        setComboData(m_zoneName, s.timezoneName.value_or(QString()));
        setComboData(m_shiftSign, s.timezoneOffsetSign);
        setComboData(m_latDirection, s.latitudeDirection);
        setComboData(m_lonDirection, s.longitudeDirection);
        setComboData(m_houseSystem, s.houseSystem);
    }
    m_bc->setProperty("current", s.isBC);
    m_ad->setProperty("current", !s.isBC);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor plain = palette().color(QPalette::WindowText);
    // Era labels are words, not buttons: the one in force in the primary colour.
    const QString look = QStringLiteral("QPushButton { background: transparent; border: none; padding: 0 4px; color: %1; }");
    m_bc->setStyleSheet(look.arg((s.isBC ? primary : plain).name()));
    m_ad->setStyleSheet(look.arg((s.isBC ? plain : primary).name()));

    const bool zone = s.timeZoneType == TimeZoneType::ZONE;
    const bool manual = s.timeZoneType == TimeZoneType::MANUAL;
    m_zoneNameRow->setVisible(zone);
    m_dst->setVisible(zone);
    m_dst->setText(s.isDST ? t("Van nyári időszámítás", "Daylight saving time applies")
                           : t("Nincs nyári időszámítás", "No daylight saving time applies"));
    for (int i : {S::ShiftHours, S::ShiftMinutes, S::ShiftSeconds})
        m_fields[i]->setEnabled(manual);
    m_shiftSign->setEnabled(manual);
    m_tabs->setTabText(1, lifeEventsTitle());
    m_refreshing = false;
}

} // namespace orvelle
