/*
 * Builds a form over its own copy of a settlement record: an edit is written into the copy first
 * and then announced by changed(). The position drives the time zone, so a zone picked by hand
 * lasts until the position is next edited. Each time the form is shown it sets its Tab order again
 * and puts the focus on the name.
 */
#include "ui/widgets/places/city.h"

#include "core/text/texts.h"
#include "storage/suggestions.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QComboBox>
#include <QTimeZone>
#include <QVBoxLayout>

namespace orvelle {

namespace {

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", "divider");
    return line;
}

} // namespace

City::City(const CityDTO& city, QWidget* parent) : QWidget(parent), m_city(city)
{
    m_name = new TextFormFieldSelectAll(m_city.name, this);
    connect(m_name, &TextFormFieldSelectAll::changed, this, [this](const QString& text) {
        m_city.name = text;
        emit changed();
    });

    m_country = new AutocompleteField([](const QString& text, OptionsReply reply) { reply(fetchCountrySuggestions(text)); }, this);
    m_country->setDecoration(Tr{QStringLiteral("Ország"), QStringLiteral("Country")});
    m_country->setMaxOptions(5);
    m_country->setText(m_city.country);
    connect(m_country, &AutocompleteField::changed, this, [this](const QString& text) {
        m_city.country = text;
        emit changed();
    });
    connect(m_country, &AutocompleteField::selected, this, [this](const Json& option) {
        m_city.country = optionName(option);
        emit changed();
    });

    // GeoPosition takes the longitude first, the reverse of the order on screen.
    m_position = new GeoPositionForm(GeoPosition(m_city.longitude.toDouble(), m_city.latitude.toDouble()), this);

    m_zone = new QComboBox(this);
    // The first entry is "no zone": a new record has none until its place is given.
    m_zone->addItem(QString());
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        m_zone->addItem(QString::fromLatin1(id));
    // A zone the system's list lacks is appended, so that the lookup below finds it and the
    // record's own zone is shown. An empty zone is not appended, as the blank first entry stands
    // for it.
    auto showZone = [this] {
        if (m_zone->findText(m_city.timeZone) < 0 && !m_city.timeZone.isEmpty())
            m_zone->addItem(m_city.timeZone);
        m_zone->setCurrentIndex(m_zone->findText(m_city.timeZone));
    };
    showZone();
    connect(m_zone, &QComboBox::activated, this, [this](int index) {
        m_city.timeZone = m_zone->itemText(index);
        emit changed();
    });
    // Connected once the form already holds the record's position, so opening the editor leaves
    // the stored coordinates and zone as they are; they are replaced only by a later edit.
    connect(m_position, &GeoPositionForm::changed, this, [this, showZone](const GeoPosition& position) {
        m_city.latitude = DMS::fromDouble(position.latitude);
        m_city.longitude = DMS::fromDouble(position.longitude);
        // The zone follows the position.
        m_city.timeZone = position.toTimeZoneName();
        // Done before changed() goes out, so that a listener finds the box and the record in
        // agreement.
        showZone();
        emit changed();
    });

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(withLabel(Tr{QStringLiteral("Település"), QStringLiteral("Settlement")}, m_name, this));
    column->addWidget(m_country);
    column->addWidget(horizontalDivider(this));
    column->addWidget(m_position);
    column->addWidget(horizontalDivider(this));
    column->addWidget(withLabel(Tr{QStringLiteral("Időzóna"), QStringLiteral("Time zone")}, m_zone, this));
    column->addStretch();
    setFocusProxy(m_name);
}

void City::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The name, moved into its label's box, comes last in the Tab order as the dialog holding
    // the form is made; Tab goes on from it down the form.
    QList<QWidget*> chain{m_name};
    // The focus chain is a ring through the whole window: one turn from this form back to itself,
    // keeping its own descendants that accept Tab. The name is skipped because it already heads
    // the list.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (w != m_name && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    // Relinked only after the walk, since setTabOrder alters the very chain being walked.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    m_name->setFocus(Qt::OtherFocusReason);
}

} // namespace orvelle
