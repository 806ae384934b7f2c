/*
 * Lets the user pick a day, an optional time and a settlement, and answers the dialog's questions
 * about them. The state is m_place, filled from the default location at the start, and m_chosen,
 * empty until a day is picked. While m_chosen is empty the moment is read from the clock at each
 * call, in the zone of m_place; once it is set, another settlement no longer changes it. The
 * pickers answer through callbacks, which check that the page still exists before touching it.
 */
#include "ui/transits/transit_page.h"

#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/navigation/app_router.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/dates/date_pickers.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Pads with zeros, so 5 March 987 gives 0987-03-05. The time of day is left out, so the field does
// not show a chosen time.
QString isoDay(const ChartDateTime& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

void TransitPage::registerPage()
{
    // The page is created without a parent because the dialog takes it.
    AppRouter::registerPage(QStringLiteral("TransitPage"),
                            [](const RouteSettings&) -> QWidget* { return new NewTransitDialog(new TransitPage()); });
}

TransitPage::TransitPage(QWidget* parent, InstantClock clock) : QWidget(parent), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("transitPage"));
    const GeoLocation& home = App::settings().defaultLocation;
    // m_place is filled before the date field is built: with nothing chosen, transitDate takes the
    // zone from it.
    m_place.lng = home.position.longitude;
    m_place.lat = home.position.latitude;
    m_place.name = home.city;
    m_place.country = home.country;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")), this);
    title->setObjectName(QStringLiteral("transitPageTitle"));
    QFont tf = title->font();
    tf = FrameSupport::resized(tf, 3);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    title->setContentsMargins(16, 10, 16, 0);
    // Measured after the font and the margins are set, as both count in the size hint.
    title->setMinimumHeight(title->sizeHint().height());
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(title);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 4, 16, 0);
    body->setSpacing(8);
    m_dateField = new QLineEdit(isoDay(transitDate()));
    m_dateField->setObjectName(QStringLiteral("transitDateField"));
    m_dateField->setReadOnly(true);
    m_dateField->setCursor(Qt::PointingHandCursor);
    m_dateField->addAction(Icons::icon(Icon::clock), QLineEdit::LeadingPosition);
    // The field is read-only, so a click on it is caught by eventFilter and opens the pickers
    // instead.
    m_dateField->installEventFilter(this);
    body->addWidget(withLabel(Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date")), m_dateField, this));
    m_places = new PlacesAutocomplete(QStringLiteral("hu_HU"), this);
    m_places->setPlace(m_place);
    // Connected after the first setPlace, so filling in the default place cannot come back through
    // takePlace.
    connect(m_places, &PlacesAutocomplete::placeSelected, this, [this](const Place& p) { takePlace(p); });
    body->addWidget(m_places);
    body->addStretch(1);
    column->addLayout(body, 1);
}

std::optional<TransitPlace> TransitPage::transitPlace() const
{
    // The coordinates are optionals dereferenced below, so this test has to stay ahead of that
    // line.
    if (!m_place.hasCoordinates() || !m_places->place())
        return std::nullopt;
    return TransitPlace{m_place.nameText(), *m_place.lng, *m_place.lat, m_place.countryText(), m_place.toTimeZoneName()};
}

ChartDateTime TransitPage::transitDate() const
{
    return m_chosen ? *m_chosen : present();
}

ChartDateTime TransitPage::present() const
{
    if (!m_place.hasCoordinates())
        return FrameSupport::nowAtPlace(App::settings().defaultLocation, m_clock);
    return FrameSupport::nowAt(TimeZoneType::ZONE, GeoPosition(*m_place.lng, *m_place.lat), m_place.toTimeZoneName(), 0,
                               m_clock);
}

bool TransitPage::refuseUnchosenPlace()
{
    return m_places->refuseUnchosen();
}

void TransitPage::setPlace(const Place& place)
{
    m_places->setPlace(place);
    takePlace(place);
}

// A chosen day stays as it is when the settlement changes. Without one the text is refreshed,
// since the same instant can fall on different days in two zones: 23:30 in one is already 00:30
// tomorrow an hour further east.
void TransitPage::takePlace(const Place& place)
{
    m_place = place;
    // Today is the settlement's today until a day is chosen.
    if (!m_chosen)
        m_dateField->setText(isoDay(present()));
}

QString TransitPage::dateText() const
{
    return m_dateField->text();
}

bool TransitPage::eventFilter(QObject* watched, QEvent* event)
{
    // The release is consumed once the picker has been opened; other events go on to the base
    // class.
    if (watched == m_dateField && event->type() == QEvent::MouseButtonRelease) {
        guarded(this, [&] { showDateTimePicker(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TransitPage::showDateTimePicker()
{
    QPointer<TransitPage> self(this);
    // The picker opens on the present day, even when another day was chosen before.
    const ChartDateTime today = present();
    DatePickerDialog::pick(this, QDate(today.year(), today.month(), today.day()), QDate(2000, 1, 1), QDate(2100, 1, 1), [self](std::optional<QDate> day) {
        if (!day) {
            if (self)
                self->takeMoment(std::nullopt);
            return;
        }
        if (!self)
            return;
        const ChartDateTime midnight(day->year(), day->month(), day->day());
        TimePickerDialog::pick(self, QTime(0, 0), [self, midnight](std::optional<QTime> time) {
            if (!self)
                return;
            guarded(self, [&] {
                // Without a time the day is still taken, at 00:00. A picked 14:30 adds 14 * 3600 +
                // 30 * 60 = 52200 seconds to midnight; seconds of the picked time are not used.
                self->takeMoment(time ? midnight.addSecs(time->hour() * 3600 + time->minute() * 60) : midnight);
            });
        });
    });
}

void TransitPage::takeMoment(const std::optional<ChartDateTime>& moment)
{
    // An empty moment leaves an earlier choice and the field's text as they were.
    if (!moment) {
        qCInfo(lcUi).noquote() << QStringLiteral("Date is not selected");
        return;
    }
    qCInfo(lcUi).noquote() << moment->toIsoString() << isoDay(*moment);
    // From here on transitDate returns this value instead of the clock's; nothing in the class
    // empties it again.
    m_chosen = *moment;
    m_dateField->setText(isoDay(*moment));
}

} // namespace orvelle
