/*
 * Edits one place through three inputs over one shared state: the settlement search, the country
 * field and the coordinate form. A change in an input is written into the members first, and
 * report() then builds a GeoLocation from them and emits it. A place passed in by the host goes
 * the other way, from the members out to the inputs. Coordinates are kept as a sign with degrees,
 * minutes and seconds, so what is reported matches what the form is given. The scroll area at the
 * end measures the editor anew for its dialog.
 */
#include "ui/widgets/places/location_select.h"

#include "core/text/texts.h"
#include "storage/suggestions.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/input/no_focus.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace orvelle {

double LocationSelect::Coordinate::value() const
{
    // The fraction of the seconds is dropped: 47° 29' 52.8" counts as 47 + 29/60 + 52/3600, about
    // 47.4978. The parts are taken as absolute values, so the direction comes from sign alone.
    return sign * (std::abs(dms.degrees()) + std::abs(dms.minutes()) / 60.0 + std::floor(std::fabs(dms.seconds())) / 3600.0);
}

LocationSelect::Coordinate LocationSelect::Coordinate::of(double value)
{
    // The sign is read before the absolute value removes it: -0.5 becomes sign -1 with 0° 30', and
    // value() gives -0.5 again. Zero gets sign 1.
    return Coordinate{value < 0 ? -1 : 1, DMS::fromDouble(std::fabs(value))};
}

LocationSelect::LocationSelect(const GeoLocation& location, bool autofocus, bool enabled, const QString& title,
                               QWidget* parent)
    : QWidget(parent)
{
    m_heading = new Headline(title.isEmpty() ? Tr{QStringLiteral("Hely"), QStringLiteral("Place")}.text() : title,
                             HeadlineLevel::h1, std::nullopt, QMargins(), std::nullopt, this);
    m_more = new QPushButton(this);
    setButtonKind(m_more, DialogButtonKind::text);
    m_more->setCursor(Qt::PointingHandCursor);
    connect(m_more, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_heading, 1);
    top->addWidget(new NoFocus(m_more, this));

    m_places = new PlacesAutocomplete(QStringLiteral("hu_HU"), this);
    m_places->setFieldEnabled(enabled);
    connect(m_places, &PlacesAutocomplete::placeSelected, this, &LocationSelect::takePlace);
    // report() runs before typedTextChanged is passed on, so a host that reads location() on that
    // signal already finds the new name.
    connect(m_places, &PlacesAutocomplete::typedTextChanged, this, [this] {
        // A text typed over a place without a name names it, at the coordinates it has.
        if (m_places->namesPlace()) {
            // place() has a value whenever namesPlace() holds, which is why it is dereferenced
            // without a test. Comparing with m_city keeps a text change that leaves the name as it
            // was from being reported.
            if (const QString name = m_places->place()->nameText(); name != m_city) {
                m_city = name;
                report();
            }
        }
        emit typedTextChanged();
    });

    m_country = new AutocompleteField([](const QString& text, OptionsReply reply) { reply(fetchCountrySuggestions(text)); }, this);
    m_country->setDecoration(Tr{QStringLiteral("Ország"), QStringLiteral("Country")});
    m_country->setMaxOptions(5);
    m_country->setElevation(4);
    m_country->lineEdit()->setEnabled(enabled);
    connect(m_country, &AutocompleteField::selected, this, [this](const Json& option) {
        m_countryName = optionName(option);
        report();
    });
    // A country need not come from the suggestions: the typed text is taken as it stands, and the
    // coordinates and the zone stay as they are.
    connect(m_country, &AutocompleteField::changed, this, [this](const QString& text) {
        m_countryName = text;
        report();
    });

    m_form = new GeoPositionForm(GeoPosition(), this);
    m_form->setFormEnabled(enabled);
    connect(m_form, &GeoPositionForm::changed, this, [this](const GeoPosition& position) {
        m_latitude = Coordinate::of(position.latitude);
        m_longitude = Coordinate::of(position.longitude);
        // The form reads its values back after this change has settled, so an emptied field
        // shows 0 again.
        QTimer::singleShot(0, this, [this] { m_form->setPosition(GeoPosition(m_longitude.value(), m_latitude.value())); });
        report();
    });

    auto* places = new QHBoxLayout;
    places->setSpacing(10);
    // Each at the row's top: the other's suggestion list makes the row taller.
    places->addWidget(m_places, 1, Qt::AlignTop);
    places->addWidget(m_country, 1, Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(top);
    column->addLayout(places);
    column->addWidget(m_form);

    // Comes after all three inputs are made, since it writes into each of them. setExpanded() then
    // gives the button its first text and hides the country and the form.
    setLocation(location);
    setExpanded(false);
    if (autofocus)
        QTimer::singleShot(0, m_places->field()->lineEdit(), [this] { m_places->field()->lineEdit()->setFocus(); });
}

void LocationSelect::setLocation(const GeoLocation& location)
{
    m_longitude = Coordinate::of(location.position.longitude);
    m_latitude = Coordinate::of(location.position.latitude);
    // An empty zone name is kept as no zone, which location() hands on as an empty string.
    m_timeZone = location.timezone.isEmpty() ? std::nullopt : std::optional<QString>(location.timezone);
    m_city = location.city;
    m_places->setPlace(Place{location.position.longitude, location.position.latitude, location.city, location.country,
                             m_timeZone});
    m_countryName = location.country;
    m_country->setText(location.country);
    // The form gets the values rebuilt from the stored parts, not the host's own numbers, so it
    // shows the same whole seconds that location() reports.
    m_form->setPosition(GeoPosition(m_longitude.value(), m_latitude.value()));
}

GeoLocation LocationSelect::location() const
{
    const GeoPosition position(m_longitude.value(), m_latitude.value(), 0.0);
    // Without a zone name GeoLocation takes the zone at the coordinates.
    return GeoLocation(m_city, position, m_countryName, m_timeZone.value_or(QString()), 0);
}

void LocationSelect::updatePlace(const Place& place)
{
    if (!place.hasCoordinates())
        return; // never taken: the search hands over only places with both coordinates
    // setPlace() does not send placeSelected, so takePlace() has to be called here to fill the
    // other inputs and report.
    m_places->setPlace(place);
    takePlace(place);
}

// Reached from the search's placeSelected and from updatePlace(). The test for coordinates must
// stay ahead of the two dereferences below.
void LocationSelect::takePlace(const Place& place)
{
    if (!place.hasCoordinates())
        return;
    m_longitude = Coordinate::of(*place.lng);
    m_latitude = Coordinate::of(*place.lat);
    m_countryName = place.countryText();
    m_country->setText(m_countryName);
    m_city = place.nameText();
    // A place without a zone clears the earlier one; otherwise the new coordinates would be
    // reported with the zone of the place before.
    m_timeZone = place.timeZoneName && !place.timeZoneName->isEmpty() ? place.timeZoneName : std::nullopt;
    m_form->setPosition(GeoPosition(m_longitude.value(), m_latitude.value()));
    // Comes last, so that the reported place has its name, country, zone and coordinates from the
    // same place.
    report();
}

QString LocationSelect::typedText() const
{
    return m_places->typedText();
}

void LocationSelect::setTypedText(const QString& text)
{
    m_places->setTypedText(text);
}

bool LocationSelect::refuseTyped()
{
    return m_places->refuseUnchosen();
}

QLabel* LocationSelect::typedNote() const
{
    return m_places->unchosenNote();
}

void LocationSelect::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_more->setText(expanded ? Tr{QStringLiteral("Kevesebb"), QStringLiteral("Less")}.text()
                             : Tr{QStringLiteral("Bővebb"), QStringLiteral("More")}.text());
    m_country->setVisible(expanded);
    m_form->setVisible(expanded);
}

void LocationSelect::report()
{
    emit changed(location());
}

QSize PlaceEditorScroll::sizeHint() const
{
    // The plain hint supplies the width, and the whole answer when there is no editor or the area
    // does not resize it.
    const QSize first = QScrollArea::sizeHint();
    const QWidget* editor = widget();
    if (!editor || !widgetResizable())
        return first;
    int height = editor->sizeHint().height();
    // Wrapped notes need more height in a narrow view, so the height for the real width counts
    // too, once the view has one.
    if (editor->hasHeightForWidth() && viewport()->width() > 0)
        height = std::max(height, editor->heightForWidth(viewport()->width()));
    // The plain area's own bound on its height.
    const int most = 24 * fontMetrics().height();
    // The frame is added above and below, then the bound applies. With a font height of 16 the
    // bound is 384: an editor of 300 without a frame gets 300, one of 500 gets 384 and scrolls.
    return {first.width(), std::min(height + 2 * frameWidth(), most)};
}

} // namespace orvelle
