/*
 * Runs the settlement search field: a typed text is looked up in the local gazetteer on a worker
 * thread or at a web service, and the answers come back as options. A chosen option, the device's
 * position and a newly added settlement all end in take(), which stores the place and tells the
 * host. m_place and m_placeText belong together: a text that differs from m_placeText counts as
 * typed, not chosen, except over a place without a name, which the text names. m_request numbers
 * the searches, so late answers can be told from current ones. The spinner, the position button
 * and the new-settlement dialog serve this field.
 */
#include "storage/cities.h"
#include "ui/widgets/places/places_autocomplete.h"

#include "calc/threads.h"
#include "core/app.h"
#include "core/db.h"
#include "core/places/dms.h"
#include "core/places/geo_location.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "ui/widgets/controls/menu_in_window.h"
#include "online/place_api_provider.h"
#include "online/user.h"
#include "storage/suggestions.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/platform/geolocation.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/input/no_focus.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/preferred_size.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/widgets/overlays/typed_work.h"
#include "wheel/themes.h"

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <cmath>
#include <utility>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

// ---- BusySpinner

BusySpinner::BusySpinner(int size, QWidget* parent, qreal stroke) : QWidget(parent), m_stroke(stroke)
{
    setFixedSize(size, size);
    // Clicks on the spinner go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeData::current().primaryColor, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // The pen is centred on the arc's line, so half its width would fall outside the widget: a
    // stroke of 2 needs an inset of 1 on each side.
    const qreal inset = m_stroke / 2;
    // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign makes the
    // three-quarter arc turn clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void BusySpinner::timerEvent(QTimerEvent*)
{
    // At one step every 50 ms, twelve steps of 30° make a full turn in about 600 ms.
    m_angle = (m_angle + 30) % 360;
    update();
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A timer id of 0 stands for no timer, so a second show event does not start another one.
    if (!m_timer)
        m_timer = startTimer(50);
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The timer runs only while the spinner is shown. Its id goes back to 0 here, or the next show
    // would start none.
    if (m_timer)
        killTimer(std::exchange(m_timer, 0));
}

// ---- GetLocationButton

GetLocationButton::GetLocationButton(Geolocation* geolocation, QWidget* parent)
    : QWidget(parent), m_geolocation(geolocation)
{
    m_button = new QToolButton(this);
    m_button->setAutoRaise(true);
    colourIcon();
    connect(m_button, &QToolButton::clicked, this, &GetLocationButton::press);
    m_spinner = new BusySpinner(18, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_spinner);
    // Needs both the button and the spinner, and sets which of the two is shown first.
    refresh();
}

Geolocation& GetLocationButton::geolocation() const
{
    // A geolocation passed to the constructor wins over the shared one.
    return m_geolocation ? *m_geolocation : Geolocation::instance();
}

void GetLocationButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The service is asked once in the button's life; hiding and showing the form again keeps the
    // first answer.
    if (m_asked)
        return;
    m_asked = true;
    // Asked in a turn of its own: the first ask loads the positioning plugins, a few
    // milliseconds of the turn that shows the form.
    QTimer::singleShot(0, this, [this] {
        // The answer may come after the button is gone. The timer ends with its context object,
        // but the service's callback needs this pointer to notice it.
        QPointer<GetLocationButton> self(this);
        geolocation().isLocationServiceEnabled([self](bool enabled) {
            if (!self)
                return;
            self->m_available = enabled;
            self->refresh();
        });
    });
}

void GetLocationButton::setButtonEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

void GetLocationButton::colourIcon()
{
    m_button->setIcon(Icons::icon(Icon::myLocation, ThemeData::current().textColor.value_or(QColor()), 20));
}

void GetLocationButton::changeEvent(QEvent* event)
{
    // A theme change: the icon takes the new theme's text colour.
    if (event->type() == QEvent::PaletteChange && m_button)
        colourIcon();
    QWidget::changeEvent(event);
}

// Derives the whole look from m_busy, m_available, m_enabled and m_asked, so it has to run after a
// change of any of them.
void GetLocationButton::refresh()
{
    m_spinner->setVisible(m_busy);
    m_button->setVisible(!m_busy);
    m_button->setEnabled(m_available && m_enabled);
    // Until the service has been asked, the button is described by its usual purpose; only after
    // that does it say that location is not available.
    m_button->setToolTip(m_available || !m_asked
                             ? Tr{QStringLiteral("Saját pozíció lekérdezése"), QStringLiteral("Use my location")}.text()
                             : Tr{QStringLiteral("Helymeghatározás nem érhető el"), QStringLiteral("Location is not available")}.text());
}

void GetLocationButton::notice(const QString& text)
{
    // Answers can arrive after the user has left the form; a hidden button then shows no message.
    if (isVisible())
        toast(this, text, ToastType::error);
}

// Finds out whether the position may be read, asking the user only when the permission is denied
// but can still be requested. A refusal is told to the user here, before answer(false). If the
// button is destroyed meanwhile, answer is not called at all.
void GetLocationButton::handleLocationPermission(std::function<void(bool)> answer)
{
    QPointer<GetLocationButton> self(this);
    geolocation().checkPermission([self, answer](LocationPermission permission) {
        if (!self)
            return;
        if (permission == LocationPermission::deniedForever) {
            self->notice(deniedForeverMessage);
            answer(false);
            return;
        }
        // Any state other than the two denials counts as allowed.
        if (permission != LocationPermission::denied) {
            answer(true);
            return;
        }
        self->geolocation().requestPermission([self, answer](LocationPermission again) {
            if (!self)
                return;
            if (again == LocationPermission::denied) {
                self->notice(deniedMessage);
                answer(false);
            } else if (again == LocationPermission::deniedForever) {
                self->notice(deniedForeverMessage);
                answer(false);
            } else {
                answer(true);
            }
        });
    });
}

// Runs permission, position and signal one after another, each in the callback of the one before.
// m_busy covers the whole chain and must be cleared on each way out while the button exists, or
// the spinner would stay and further presses would be ignored.
void GetLocationButton::press()
{
    if (m_busy || !m_available)
        return;
    // Set before anything is asked, so a second press cannot start a second chain.
    m_busy = true;
    refresh();
    QPointer<GetLocationButton> self(this);
    handleLocationPermission([self](bool allowed) {
        if (!self)
            return;
        // The reason has already been shown by handleLocationPermission(); only the busy state is
        // left to undo.
        if (!allowed) {
            self->m_busy = false;
            self->refresh();
            return;
        }
        self->geolocation().currentPosition([self](std::optional<QGeoCoordinate> position) {
            if (!self)
                return;
            // The button comes back before the result is looked at, so an unreadable position can
            // be tried again.
            self->m_busy = false;
            self->refresh();
            if (!position) {
                self->notice(unreadableMessage);
                return;
            }
            guarded(self, [&] { emit self->positionFound(position->latitude(), position->longitude()); });
        });
    });
}

// ---- The new-settlement dialog

namespace {

// Edits a new settlement and can end in two ways. OK closes with true and addNewCity() stores the
// record; saveTypedWork() stores it itself and closes with false. m_opened keeps the record as it
// was at the start, for comparison.
class NewSettlementDialog : public AbstractDialog, public TypedWork {
public:
    explicit NewSettlementDialog(const CityDTO& city) : m_opened(city)
    {
        setTitle(Tr{QStringLiteral("Új település felvétele"), QStringLiteral("New settlement")});
        m_editor = new City(city);
        setContent(preferringSize(m_editor, QSize(640, 480)));
        addButton(Tr{QStringLiteral("Mégse"), QStringLiteral("Cancel")}, false);
        m_ok = addButton(QStringLiteral("OK"), true, DialogButtonKind::raised);
        // A settlement without a name cannot be stored.
        auto named = [this] {
            // A name of spaces alone counts as missing. The check also runs once below, because
            // the dialog may open with an empty name.
            setBlocked(m_ok, m_editor->city().name.trimmed().isEmpty() ? unnamed() : QString());
        };
        connect(m_editor, &City::changed, this, named);
        named();
    }
    const CityDTO& city() const { return m_editor->city(); }

    // For the window's close: stored at once, as OK would store it, and left without the
    // field taking it (the form it stands on is being taken or left too).
    bool hasTypedWork() const override
    {
        // Compared with the opening record, so a name carried over from the search field is not by
        // itself typed work.
        const CityDTO& now = city();
        return now.name != m_opened.name || now.country != m_opened.country || now.timeZone != m_opened.timeZone
               || now.latitude != m_opened.latitude || now.longitude != m_opened.longitude;
    }
    QString typedWorkName() const override
    {
        const QString name = city().name.trimmed();
        return name.isEmpty() ? QString(Tr{QStringLiteral("Új település"), QStringLiteral("New settlement")}) : name;
    }
    QString typedWorkProblem() const override
    {
        // Read from the OK button, so closing the window and pressing OK follow the same rule.
        return m_ok->isEnabled() ? QString() : unnamed();
    }
    static QString unnamed()
    {
        return Tr{QStringLiteral("Név nélkül a település nem menthető."),
                  QStringLiteral("A settlement without a name cannot be saved.")};
    }
    void saveTypedWork(std::function<void(bool saved)> done) override
    {
        // city() gives a const reference, so a copy is stored.
        CityDTO added = city();
        try {
            added.save();
        } catch (const std::exception& e) {
            qCInfo(lcUi).noquote() << QStringLiteral("New settlement not stored: ") + QString::fromUtf8(e.what());
            Toast::error(this, QString::fromUtf8(e.what()));
            // The dialog stays open with its contents, and the caller learns that nothing was
            // stored.
            done(false);
            return;
        }
        // The false matters: on true, addNewCity() would store the settlement a second time and
        // put it into the field.
        closeWith(false);
        done(true);
    }

protected:
    AppDialogOptions dialogOptions() const override
    {
        AppDialogOptions options = AbstractDialog::dialogOptions();
        options.blurSigma = 8;
        return options;
    }

private:
    CityDTO m_opened;
    City* m_editor;
    QPushButton* m_ok;
};

Json optionOf(const Suggestion& s)
{
    return Json{{"placeId", toStd(s.placeId)}, {"city", toStd(s.city)}, {"country", toStd(s.country)}, {"name", toStd(s.city)}};
}

// "47° 30' N, 19° 02' E": the place's coordinates as the coordinate fields name their sides.
QString coordinatesText(const Place& place)
{
    const double lat = place.lat.value_or(0);
    const double lng = place.lng.value_or(0);
    // The sign is left to the letter after the angle, so the absolute value is formatted. An empty
    // result is written as 0°.
    const auto angle = [](double value) {
        const QString text = DoubleExtension::toAngleString(std::fabs(value));
        return text.isEmpty() ? QStringLiteral("0°") : text;
    };
    // Zero counts as north and east. A latitude of -33.5 gets S, or D in Hungarian, and a
    // longitude of 0 gets E, or K.
    return angle(lat) + QLatin1Char(' ')
           + (lat < 0 ? Texts::pick(QStringLiteral("D"), QStringLiteral("S")) : Texts::pick(QStringLiteral("É"), QStringLiteral("N")))
           + QStringLiteral(", ") + angle(lng) + QLatin1Char(' ')
           + (lng < 0 ? Texts::pick(QStringLiteral("NY"), QStringLiteral("W")) : Texts::pick(QStringLiteral("K"), QStringLiteral("E")));
}

// A missing key and a value that is not a string both give a null text, so callers need only test
// for empty.
QString textOf(const Json& option, const char* key)
{
    const auto it = option.find(key);
    return it != option.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

} // namespace

// ---- PlacesAutocomplete

PlacesAutocomplete::PlacesAutocomplete(const QString& language, QWidget* parent, Geolocation* geolocation,
                                       ReplyTimers requestTimers)
    : QWidget(parent), m_language(language)
{
    m_network = new QNetworkAccessManager(this);
    PlaceSearchConfig config;
    try {
        config = PlaceSearchConfig::fromPreferences(App::keyStorage());
    } catch (const std::exception&) {
        // No preferences store in this thread: the web service answers without a key.
    }
    // Every request asks in Hungarian, whatever the host passes.
    m_api = std::make_unique<PlaceApiProvider>(m_network, User::uuid(), QStringLiteral("hu_HU"), config.key, config.host,
                                               nullptr, PlaceSearchConfig::requestLimit, std::move(requestTimers));

    // The field passes each text it wants options for to suggest(), along with the reply through
    // which they come back.
    m_field = new AutocompleteField([this](const QString& text, OptionsReply reply) { suggest(text, std::move(reply)); }, this);
    const QString label = Tr{QStringLiteral("Település"), QStringLiteral("Settlement")};
    // The buttons are made inside the text they end, their final place, and in its final look (a
    // widget handed a parent later, or whose parent's style sheet changes, is restyled with all
    // of its children).
    m_field->setDecoration(label);
    QWidget* edit = m_field->lineEdit();
    auto* tools = new QWidget(edit);
    m_add = new QToolButton(tools);
    m_add->setAutoRaise(true);
    m_add->setToolTip(Tr{QStringLiteral("Új település felvétele"), QStringLiteral("Add new settlement")});
    connect(m_add, &QToolButton::clicked, this, [this] { guarded(this, [this] { addNewCity(); }); });

    auto* divider = new QFrame(tools);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(20);

    m_location = new GetLocationButton(geolocation, tools);
    connect(m_location, &GetLocationButton::positionFound, this, &PlacesAutocomplete::takePosition);

    m_service = new QToolButton(tools);
    m_service->setAutoRaise(true);
    m_service->setPopupMode(QToolButton::InstantPopup);
    m_service->setToolTip(Tr{QStringLiteral("Kereső szolgáltatás"), QStringLiteral("Search service")});
    m_service->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_service);
    auto* group = new QActionGroup(menu);
    QAction* local = menu->addAction(Tr{QStringLiteral("Saját adatbázis"), QStringLiteral("Local database")});
    local->setData(QStringLiteral("local"));
    menu->addSeparator();
    QAction* web = menu->addAction(Icons::icon(Icon::googleMaps, {}, 24),
                                   Tr{QStringLiteral("Google Térkép"), QStringLiteral("Google Maps")});
    web->setData(QStringLiteral("googlemaps"));
    // The group is exclusive, so checking one service unchecks the other.
    for (QAction* a : {local, web}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    local->setChecked(true);
    // triggered comes from the user's pick and not from setChecked(), so setWebService() can set
    // the check marks without being called again.
    connect(local, &QAction::triggered, this, [this] { setWebService(false); });
    connect(web, &QAction::triggered, this, [this] { setWebService(true); });
    m_service->setMenu(menu);
    // The service button ends the field: in a narrow window its menu would open past the edge.
    keepMenuInWindow(menu);

    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_add);
    row->addWidget(divider);
    row->addWidget(m_location);
    row->addWidget(m_service);
    // The buttons never take the focus from the text.
    auto* trailing = new NoFocus(tools, edit);

    m_field->setDecoration(label, trailing);
    m_field->setMaxOptions(5);
    m_field->setElevation(4);
    // Choosing an option writes the settlement's name alone into the field; the country appears
    // only in the list.
    m_field->setDisplayString([](const Json& option) { return textOf(option, "city"); });
    // Without an id there is nothing to look up, so such a row can be shown but not chosen.
    m_field->setSelectable([](const Json& option) { return !textOf(option, "placeId").isEmpty(); });
    m_field->setItemBuilder([](const Json& option) {
        auto* row = new QWidget;
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(12, 4, 12, 4);
        lines->setSpacing(0);
        auto* city = new QLabel(textOf(option, "city"));
        // Names come from a database or a web service; as plain text, any markup in them is shown
        // literally.
        city->setTextFormat(Qt::PlainText);
        auto* country = new QLabel(textOf(option, "country"));
        country->setTextFormat(Qt::PlainText);
        QFont light = country->font();
        light.setWeight(QFont::Light);
        country->setFont(light);
        lines->addWidget(city);
        lines->addWidget(country);
        return row;
    });
    connect(m_field, &AutocompleteField::selected, this, [this](const Json& option) { choose(option); });
    connect(m_field, &AutocompleteField::focusChanged, this, [this] { paintServiceIcon(); });
    // An emptied field asks nothing: what it asked before is dropped here.
    connect(m_field, &AutocompleteField::changed, this, [this](const QString& text) {
        if (text.isEmpty())
            dropWebRequest();
    });

    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("placeSearchFailure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->hide();

    // Shown only when a host refuses its OK for a text not chosen, and gone with the text.
    m_unchosenNote = new QLabel(this);
    m_unchosenNote->setObjectName(QStringLiteral("typedPlaceNote"));
    m_unchosenNote->setWordWrap(true);
    m_unchosenNote->setTextFormat(Qt::PlainText);
    m_unchosenNote->hide();
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("placeHint"));
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->hide();
    // textChanged also comes for a text set from code, unlike textEdited, so setPlace() and the
    // user's typing are judged by the same check.
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, [this] {
        markTyped();
        emit typedTextChanged();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_failure);
    layout->addWidget(m_hint);
    layout->addWidget(m_unchosenNote);
    // Both calls come after the labels and the menu exist, since they set colours, icons, hint and
    // marks on them.
    colourIcons();
    markTyped();
}

// Makes a field that is never shown, has it styled and measured, and destroys it at the end of the
// scope. Since it creates widgets, it must run on the GUI thread.
void PlacesAutocomplete::prepare()
{
    PlacesAutocomplete field(QStringLiteral("hu_HU"));
    field.ensurePolished();
    field.sizeHint();
}

// The place the field stands for right now. A place without a name is returned with the current
// text as its name; any other is returned only while the field shows the text it was taken with,
// and a typed text gives none.
std::optional<Place> PlacesAutocomplete::place() const
{
    if (namesPlace()) {
        Place named = *m_place;
        if (const QString name = text().trimmed(); !name.isEmpty())
            named.name = name;
        return named;
    }
    return typedText().isNull() ? m_place : std::nullopt;
}

// Both tests are needed: a place may lack a name of its own and still have been taken with a text
// that shows it, and then a different text does not rename it.
bool PlacesAutocomplete::namesPlace() const
{
    return m_place && m_place->nameText().trimmed().isEmpty() && m_placeText.trimmed().isEmpty();
}

void PlacesAutocomplete::setPlace(const std::optional<Place>& place)
{
    // The place and its text are set before the field, because the field's textChanged compares
    // against them and would mark the new place as typed. markTyped() follows for the case where
    // the text stays the same and no signal comes.
    m_place = place;
    m_placeText = place ? place->nameText() : QString();
    m_noMatch.clear();
    m_field->setText(m_placeText);
    markTyped();
}

// Null means that nothing is typed, so callers test isNull() and not isEmpty(): a field emptied
// over a named place counts as typed.
QString PlacesAutocomplete::typedText() const
{
    if (namesPlace())
        return {};
    const QString now = text();
    // Spaces at the ends do not matter, but case does: "Budapest " still shows Budapest, while
    // "budapest" is a typed text.
    if (m_place && now.trimmed() == m_placeText.trimmed())
        return {};
    // An empty field without a place names no place either, but holds nothing typed.
    return !m_place && now.trimmed().isEmpty() ? QString() : now;
}

void PlacesAutocomplete::setTypedText(const QString& text)
{
    m_field->setText(text.isNull() ? m_placeText : text);
    markTyped();
}

// Picks the message for a refused OK: no such settlement, nothing entered, or a text that was
// typed but not chosen. The missing settlement goes first, because choosing from the suggestions
// is no help there.
QString PlacesAutocomplete::unchosenReason() const
{
    if (place())
        return {};
    const QString typed = text().trimmed();
    if (matchesNothing())
        return Texts::pick(QStringLiteral("Nincs „%1” nevű település; a mező végén álló gombostű gombbal felvehető."),
                           QStringLiteral("There is no settlement \"%1\"; the pin button at the end of the field adds it."))
            .arg(typed);
    return typed.isEmpty()
               ? Texts::pick(QStringLiteral("Nincs kiválasztott hely; válasszon egyet a javaslatok közül."),
                             QStringLiteral("No place is chosen; choose one from the suggestions."))
               : Texts::pick(QStringLiteral("A(z) „%1” hely beírva, de nincs kiválasztva; válassza ki a javaslatok közül."),
                             QStringLiteral("The place \"%1\" is typed, not chosen; choose it from the suggestions."))
                     .arg(typed);
}

bool PlacesAutocomplete::refuseUnchosen()
{
    if (place())
        return true;
    // The text is set before the note is shown, since showUnchosenNote() returns at once when the
    // note is already visible.
    m_unchosenNote->setText(unchosenReason());
    showUnchosenNote(true);
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    return false;
}

// Makes the current text stand for the given place without changing what the user typed.
void PlacesAutocomplete::takeTypedText(const Place& place)
{
    // Both answers depend on m_place and m_placeText, so they are read before those change.
    const bool wasTyped = !typedText().isNull();
    const bool naming = namesPlace();
    m_place = place;
    m_placeText = text();
    // A place without a name of its own stays one that the text names, whatever is typed next.
    if (naming) {
        // With the name and the stored text both empty, namesPlace() stays true and the next text
        // typed becomes the name.
        m_place->name.reset();
        m_placeText.clear();
    } else {
        // The text is a place now: no settlement is missing.
        m_noMatch.clear();
    }
    markTyped();
    // The line's text has not changed, so textChanged does not come and the signal has to be sent
    // here.
    if (wasTyped)
        emit typedTextChanged();
}

void PlacesAutocomplete::showUnchosenNote(bool shown)
{
    // Asks about visibility within the field, so the answer does not depend on the window being
    // shown already.
    if (m_unchosenNote->isVisibleTo(this) == shown)
        return;
    m_unchosenNote->setVisible(shown);
    // The hint depends on whether this note is hidden, so it is worked out after the change.
    showHint();
    fitHost();
}

bool PlacesAutocomplete::matchesNothing() const
{
    // A text that goes on from one without a match has none either: so said while it is typed,
    // until the search answers otherwise.
    const QString now = text();
    // After "Xyz" found nothing, "xyzq" is known to find nothing either, while "Xy" is open again.
    // A null m_noMatch means that no search has come back empty.
    return !m_noMatch.isNull() && !now.trimmed().isEmpty() && now.startsWith(m_noMatch, Qt::CaseInsensitive);
}

void PlacesAutocomplete::fitHost()
{
    // A scroll area around the field is asked again, so a dialog follows the new height.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // Only the nearest area is told; its size hint is then asked again by the layout
            // around it.
            area->updateGeometry();
            break;
        }
}

// Brings the problem look, the note, the tooltip and the hint in line with the current state. It
// has to run after a change of the text, m_place, m_placeText or m_noMatch, or the field would go
// on showing the earlier state.
void PlacesAutocomplete::markTyped()
{
    QLineEdit* line = m_field->lineEdit();
    const bool typed = !typedText().isNull();
    // The style sheet's problem look, repolished only on a change.
    if (line->property("problem").toBool() != typed) {
        // Qt does not apply style sheet rules on a property again when the property changes, hence
        // the unpolish and polish.
        line->setProperty("problem", typed);
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
    // A reason once said follows the text until the field shows its place again.
    if (!m_unchosenNote->isHidden()) {
        if (place())
            showUnchosenNote(false);
        else
            m_unchosenNote->setText(unchosenReason());
    }
    line->setToolTip(typed ? Texts::pick(QStringLiteral("Beírva, de nincs kiválasztva: válassza ki a helyet a "
                                                        "javaslatok közül."),
                                         QStringLiteral("Typed, not chosen: choose the place from the suggestions."))
                           : QString());
    showHint();
}

// Chooses the line under the field: what a typed name will do to a place without one, or that no
// settlement matches. The two exclude each other, and with neither the label is hidden.
void PlacesAutocomplete::showHint()
{
    const bool naming = namesPlace();
    // An empty field over a place without a name says what it holds.
    const QString placeholder = naming ? Texts::pick(QStringLiteral("Név nélküli hely; írjon be egy nevet, vagy válasszon "
                                                                    "települést"),
                                                     QStringLiteral("A place without a name; type a name, or choose a "
                                                                    "settlement"))
                                       : QString();
    if (m_field->lineEdit()->placeholderText() != placeholder)
        m_field->setHint(placeholder);
    QStringList lines;
    const QString typed = text().trimmed();
    // A name over a place without one names that place: no settlement is missing then.
    if (naming && !typed.isEmpty()) {
        // Both values go into one arg() call, so a "%2" within the typed name is not taken for a
        // place marker.
        lines << Texts::pick(QStringLiteral("A(z) „%1” név a(z) %2 koordinátájú helyé lesz; egy javaslat kiválasztása "
                                            "a település saját koordinátáit veszi át."),
                             QStringLiteral("\"%1\" names the place at %2; choosing a suggestion takes that "
                                            "settlement's own coordinates."))
                     .arg(typed, coordinatesText(*m_place));
    } else if (matchesNothing() && m_unchosenNote->isHidden()) {
        // The reason said under the field once OK was refused tells it in its stead.
        lines << Texts::pick(QStringLiteral("Nincs ilyen település; a mező végén álló gombostű gombbal felvehető."),
                             QStringLiteral("No such settlement; the pin button at the end of the field adds it."));
    }
    const QString hint = lines.join(QLatin1Char('\n'));
    if (m_hint->text() != hint)
        m_hint->setText(hint);
    // A hidden label with an empty hint, or a visible one with a text, is already right. The host
    // is asked for a new height only when the label appears or goes.
    if (m_hint->isHidden() != hint.isEmpty()) {
        m_hint->setVisible(!hint.isEmpty());
        fitHost();
    }
}

// The common end of both services' searches: it drops outdated answers, remembers a search without
// a match and passes the rest to the field.
void PlacesAutocomplete::answer(const QString& text, const Options& options, const OptionsReply& reply)
{
    if (this->text() != text)
        return; // the user typed on: a newer search answers
    // No match comes in two forms: an empty list, or a single option with neither an id nor a
    // city.
    const bool none = options.isEmpty()
                      || (options.size() == 1 && textOf(options[0], "placeId").isEmpty()
                          && textOf(options[0], "city").isEmpty());
    // Any answer with options clears the memory of an earlier miss, and markTyped() then removes
    // its hint.
    m_noMatch = none ? text : QString();
    markTyped();
    if (none) {
        m_field->hideOptions();
        return;
    }
    reply(options);
}

void PlacesAutocomplete::colourIcons()
{
    // The application's style sheet colours every label; this one takes the theme's error colour.
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeData::current().colorScheme.error.name()));
    const QColor text = ThemeData::current().textColor.value_or(QColor());
    m_add->setIcon(Icons::icon(Icon::addLocation, text, 20));
    for (QAction* action : m_service->menu()->actions())
        if (action->data() == QStringLiteral("local"))
            action->setIcon(Icons::icon(Icon::map, text, 24));
    paintServiceIcon();
}

void PlacesAutocomplete::changeEvent(QEvent* event)
{
    // A theme change: the icons take the new theme's text colour.
    if (event->type() == QEvent::PaletteChange && m_field)
        colourIcons();
    QWidget::changeEvent(event);
}

PlacesAutocomplete::~PlacesAutocomplete()
{
    // A search works on its own copy of the text: it may end by itself.
    if (m_search)
        m_search->release();
}

void PlacesAutocomplete::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    // Read-only rather than disabled: the add button sits inside the text and stays usable.
    QLineEdit* line = m_field->lineEdit();
    line->setReadOnly(!enabled);
    // A read-only line would still take the focus, so the policy is taken away with the editing.
    line->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = line->palette();
    // Read-only text keeps its normal colour, so the disabled colour is set by hand.
    palette.setColor(QPalette::Text, enabled ? QApplication::palette().color(QPalette::Text)
                                             : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    line->setPalette(palette);
    m_location->setButtonEnabled(enabled);
    m_service->setEnabled(enabled);
    m_add->setEnabled(true);
    paintServiceIcon();
}

void PlacesAutocomplete::setWebService(bool web)
{
    if (web == m_web)
        return;
    m_web = web;
    // Keeps the menu right when the service is changed from code; after a pick in the menu it
    // changes nothing.
    for (QAction* a : m_service->menu()->actions())
        if (!a->isSeparator())
            a->setChecked((a->data().toString() == QLatin1String("googlemaps")) == web);
    paintServiceIcon();
    // Has to come before the new query: it ends the old service's request, and the raised number
    // makes a gazetteer answer still on its way outdated.
    dropWebRequest();
    // A text the user typed is asked again from the new service.
    m_field->requery();
}

// The web service's icon keeps its own colours while the field is enabled. Otherwise the tint is
// the disabled colour first, then the primary colour with the focus, then the text colour.
void PlacesAutocomplete::paintServiceIcon()
{
    const ThemeData& theme = ThemeData::current();
    if (m_web && m_enabled) {
        m_service->setIcon(Icons::icon(Icon::googleMaps, {}, 24));
        return;
    }
    QColor tint = theme.textColor.value_or(QColor(Qt::black));
    if (!m_enabled)
        tint = theme.disabledColor;
    else if (m_field && m_field->lineEdit()->hasFocus())
        tint = theme.primaryColor;
    m_service->setIcon(Icons::icon(m_web ? Icon::googleMaps : Icon::map, tint, 24));
}

void PlacesAutocomplete::dropWebRequest()
{
    // The number goes up before the cancel, so a failure reported because of the cancel no longer
    // matches and is not shown. The same number marks gazetteer searches as outdated.
    ++m_request;
    cancelReply(m_webRequest);
    m_webRequest = nullptr;
    m_failure->hide();
}

void PlacesAutocomplete::tellFailure(const QString& reason)
{
    // The options stand for an earlier text; they would cover the line.
    m_field->hideOptions();
    m_failure->setText(Texts::pick(QStringLiteral("A webes keresés nem sikerült: "), QStringLiteral("The web search failed: "))
                       + reason);
    m_failure->show();
}

// Starts a search for the text with the service in use, after ending the one before. Either way
// the result goes through answer(), which checks that the field still holds this text.
void PlacesAutocomplete::suggest(const QString& text, OptionsReply reply)
{
    // Whatever was asked before is superseded, from either service.
    dropWebRequest();
    m_reply = {};
    // Tells a running scan to stop; its job looks at this through job.cancelled().
    if (m_search)
        m_search->cancel();
    if (m_web) {
        // Read after dropWebRequest() has raised it, so it is this request's own number.
        const qint64 request = m_request;
        QPointer<PlacesAutocomplete> self(this);
        m_webRequest = m_api->fetchSuggestions(
            text,
            [self, text, reply](const QList<Suggestion>& suggestions) {
                Options options;
                for (const Suggestion& s : suggestions)
                    options.append(optionOf(s));
                if (self)
                    self->answer(text, options, reply);
            },
            [self, request, text](const ReplyFailure& failure) {
                // A request a newer text ended, or one whose text the field no longer holds,
                // failed for nobody.
                if (self && self->m_request == request && self->text() == text && !failure.reason.isEmpty())
                    self->tellFailure(failure.reason);
            });
        return;
    }
    // The gazetteer is scanned off the window's thread: the first letter matches thousands of
    // settlements, and no keystroke may wait for that.
    if (!m_search) {
        // The thread is made at the first local search, so a field that only uses the web service
        // has none.
        m_search = new WorkerThread(this);
        connect(m_search, &WorkerThread::message, this, &PlacesAutocomplete::onSearchMessage);
    }
    QPointer<PlacesAutocomplete> self(this);
    // The reply stays on the window's side and waits for onSearchMessage(); the job itself never
    // touches the field.
    m_reply = [self, text, reply = std::move(reply)](const Options& options) {
        if (self)
            self->answer(text, options, reply);
    };
    // The job holds its own copy of the text and no pointer to the field, which lets the
    // destructor release the thread in the middle of a scan.
    m_search->post(
        [text](const WorkerThread::Job& job) {
            const QList<Suggestion> found = fetchCitySuggestions(text, [&job] { return job.cancelled(); });
            Options options;
            for (const Suggestion& s : found)
                options.append(optionOf(s));
            // The options travel with the search's number, by which onSearchMessage() knows
            // whether they are still wanted.
            job.send({QStringLiteral("ready"), QVariant::fromValue(options), job.requestId()});
        },
        m_request);
}

void PlacesAutocomplete::onSearchMessage(const WorkerMessage& message)
{
    if (message.requestId != m_request)
        return; // a superseded search, or one cut short for a newer one
    // A failed search goes to the log; the waiting reply is dropped and the options are left
    // alone.
    if (message.id == QLatin1String("error")) {
        m_reply = {};
        qCWarning(lcUi).noquote() << QStringLiteral("Settlement search failed: ") + message.value.toString();
        return;
    }
    // m_reply is emptied before the call, so a search is answered once and a reply set during the
    // call is not wiped afterwards.
    if (OptionsReply reply = std::exchange(m_reply, {}))
        guarded(this, [&] { reply(message.value.value<Options>()); });
}

// Reads one settlement from the local database by its id. The empty result for an unknown id makes
// choose() leave the current place as it is.
std::optional<Place> PlacesAutocomplete::getPlace(const QString& placeId)
{
    SQLite::Database db = DB::open(DB::citiesFile);
    SQLite::Statement query(db, "SELECT c.id, c.name AS city, c.country, c.latitude, c.longitude, c.time_zone_name "
                                "FROM cities c WHERE c.id = ?");
    query.bind(1, placeId.toStdString());
    if (!query.executeStep())
        return std::nullopt;
    auto text = [&](const char* name) -> std::optional<QString> {
        const SQLite::Column c = query.getColumn(name);
        return c.isNull() ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.getText()));
    };
    // A missing coordinate stays empty. SQLite would read it as 0, and take() would then accept a
    // place at 0°, 0° instead of turning it down.
    auto real = [&](const char* name) -> std::optional<double> {
        const SQLite::Column c = query.getColumn(name);
        return c.isNull() ? std::nullopt : std::optional<double>(c.getDouble());
    };
    return Place{real("longitude"), real("latitude"), text("city"), text("country"), text("time_zone_name")};
}

// Turns a chosen option into a place, looked up by its id in the service in use now.
void PlacesAutocomplete::choose(const Json& option)
{
    const QString placeId = textOf(option, "placeId");
    if (placeId.isEmpty())
        return;
    // The choice has written its name: the field shows the place while it holds that text.
    const QString shown = text();
    if (m_web) {
        QPointer<PlacesAutocomplete> self(this);
        // The details come later and the user may type on meanwhile. take() gets the text of the
        // moment of choice, so a newer text is then marked as typed over the new place.
        m_api->getPlaceDetailFromId(
            placeId, [self, shown](const Place& place) { if (self) self->take(place, shown); },
            [self](const ReplyFailure& failure) {
                if (self && !failure.reason.isEmpty())
                    self->tellFailure(failure.reason);
            });
        return;
    }
    guarded(this, [&] {
        if (const std::optional<Place> place = getPlace(placeId))
            take(*place, shown);
    });
}

// Stores the place with the text that stands for it, then tells the host. shown may differ from
// the place's own name, as the field compares its text with shown alone.
void PlacesAutocomplete::take(const Place& place, const QString& shown)
{
    // The earlier place is kept, and nothing is announced.
    if (!place.hasCoordinates()) {
        qCInfo(lcUi).noquote() << QStringLiteral("Place without coordinates not taken: ") + place.nameText();
        return;
    }
    // All state is set before the two signals, so a listener that calls place() or typedText()
    // gets the new answer.
    m_place = place;
    m_placeText = shown;
    m_noMatch.clear();
    markTyped();
    // The field's text was written before m_place changed, so the signal sent then told of a typed
    // text; this one tells that it has become a place.
    emit typedTextChanged();
    guarded(this, [&] { emit placeSelected(place); });
}

// Turns the device's position into a place: the nearest settlement when one is found, otherwise
// the bare coordinates with their angles as the name.
void PlacesAutocomplete::takePosition(double latitude, double longitude)
{
    std::optional<GeoLocation> settlement;
    try {
        settlement = Cities::nearest(latitude, longitude);
    } catch (const std::exception& e) {
        // A failed lookup is not the end: settlement stays empty and the coordinates are used.
        qCInfo(lcUi).noquote() << QStringLiteral("Nearest settlement not found: ") + QString::fromUtf8(e.what());
    }
    const QString text = settlement ? settlement->city
                                    : DoubleExtension::toAngleString(latitude) + QLatin1Char(' ') + DoubleExtension::toAngleString(longitude);
    m_field->setText(text);
    Place place;
    // With a settlement found, its own coordinates are taken and not the device's. No time zone is
    // set in either case, so LocationSelect goes by the zone at the coordinates.
    place.lng = settlement ? settlement->position.longitude : longitude;
    place.lat = settlement ? settlement->position.latitude : latitude;
    place.name = text;
    place.country = settlement ? settlement->country : QString();
    take(place, text);
}

void PlacesAutocomplete::addNewCity()
{
    CityDTO city;
    // The text in the field, often one the search did not find, becomes the new settlement's first
    // name.
    city.name = m_field->text();
    auto* dialog = new NewSettlementDialog(city);
    QPointer<PlacesAutocomplete> self(this);
    // The record as the editor left it, taken when the dialog starts to close.
    auto edited = std::make_shared<CityDTO>(city);
    AppDialog* shown = dialog->show(this, [self, edited](const QVariant& result) {
        // Cancel gives false, and so does a close through saveTypedWork(), which has stored the
        // record already.
        if (!self || !result.toBool())
            return;
        CityDTO added = *edited;
        // Stored before the field takes the settlement, so a failure is seen.
        try {
            added.save();
        } catch (const std::exception& e) {
            qCInfo(lcUi).noquote() << QStringLiteral("New settlement not stored: ") + QString::fromUtf8(e.what());
            Toast::error(self, QString::fromUtf8(e.what()));
            return;
        }
        // The field gets the same text that take() is given, so the new settlement counts as
        // chosen at once.
        self->m_field->setText(added.name);
        self->take(Place{added.longitude.toDouble(), added.latitude.toDouble(), added.name, added.country, std::nullopt},
                   added.name);
    });
    if (shown) {
        QPointer<NewSettlementDialog> editor(dialog);
        // Until this signal comes, edited holds the record the dialog was opened with. Without the
        // copy the callback would store that one and lose the user's edits.
        connect(shown, &AppDialog::closedWith, this, [editor, edited] {
            if (editor)
                *edited = editor->city();
        });
    }
}

} // namespace orvelle
