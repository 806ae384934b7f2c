/*
 * Holds latitude and longitude as two Axis records, each shown as a direction box and three number
 * fields. A position set from outside is split into the records and then written to the widgets.
 * An edit runs the other way, from one widget into its record, and changed() then carries the
 * position put together from both. The fields, their maxima and the Field values share one order,
 * so a change to one must be made in the others.
 */
#include "ui/widgets/places/geo_position_form.h"

#include "core/places/dms.h"
#include "core/text/texts.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace orvelle {

GeoPositionForm::GeoPositionForm(const GeoPosition& position, QWidget* parent) : QWidget(parent)
{
    // The item data is the sign that goes into the axis. The plus side must stay at index 0 and
    // the minus side at 1, as setPosition selects them by index.
    auto direction = [this](const Tr& plus, const Tr& minus) {
        auto* box = new QComboBox(this);
        box->addItem(plus, 1);
        box->addItem(minus, -1);
        box->setFixedWidth(75);
        return box;
    };
    m_latDirection = direction({QStringLiteral("É"), QStringLiteral("N")}, {QStringLiteral("D"), QStringLiteral("S")});
    m_lonDirection = direction({QStringLiteral("K"), QStringLiteral("E")}, {QStringLiteral("NY"), QStringLiteral("W")});
    // activated comes only from the user's choice, so setPosition can move the box without a
    // changed() from here.
    connect(m_latDirection, &QComboBox::activated, this, [this](int index) {
        m_lat.direction = m_latDirection->itemData(index).toInt();
        emit changed(this->position());
    });
    connect(m_lonDirection, &QComboBox::activated, this, [this](int index) {
        m_lon.direction = m_lonDirection->itemData(index).toInt();
        emit changed(this->position());
    });

    const Tr labels[] = {{QStringLiteral("Fok"), QStringLiteral("Degree")},
                         {QStringLiteral("Perc"), QStringLiteral("Minute")},
                         {QStringLiteral("Másodperc"), QStringLiteral("Second")}};
    // The largest number each field takes, in the order of Field.
    const int maxima[] = {90, 59, 59, 180, 59, 59};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (int axis = 0; axis < 2; ++axis) {
        column->addWidget(new QLabel(axis == 0 ? Tr{QStringLiteral("Szélesség"), QStringLiteral("Latitude")}
                                               : Tr{QStringLiteral("Hosszúság"), QStringLiteral("Longitude")},
                                     this));
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(withLabel(Tr{QStringLiteral("Irány"), QStringLiteral("Direction")},
                                 axis == 0 ? m_latDirection : m_lonDirection, this));
        for (int part = 0; part < 3; ++part) {
            // Gives the Field value: longitude minutes are axis 1, part 1, so 1 * 3 + 1 = 4, which
            // is LongitudeMinutes.
            const int index = axis * 3 + part;
            auto* f = new TextFormFieldSelectAll(QString(), this);
            f->setInputFormatters({InputFormatters::digitsOnly(), InputFormatters::numericRange(0, maxima[index])});
            f->setInputMethodHints(Qt::ImhDigitsOnly);
            connect(f, &TextFormFieldSelectAll::changed, this,
                    [this, index](const QString& text) { edited(Field(index), text); });
            m_fields[index] = f;
            row->addWidget(withLabel(labels[part], f, this), 1);
        }
        column->addLayout(row);
    }
    // Both directions are made first; Tab goes row by row as the form is read.
    QWidget* const chain[] = {m_latDirection, m_fields[LatitudeDegrees], m_fields[LatitudeMinutes],
                              m_fields[LatitudeSeconds], m_lonDirection, m_fields[LongitudeDegrees],
                              m_fields[LongitudeMinutes], m_fields[LongitudeSeconds]};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // Last, because it writes into the boxes and fields made above.
    setPosition(position);
}

// The sign is taken off before the split, so -0.5 becomes direction -1, 0 degrees and 30 minutes.
// Zero counts as the plus side.
void GeoPositionForm::read(double value, Axis& axis)
{
    axis.direction = value < 0 ? -1 : 1;
    const DMS dms = DMS::fromDouble(std::fabs(value));
    axis.degrees = dms.degrees();
    axis.minutes = dms.minutes();
    // Cut, not rounded: 59.9 becomes 59, where rounding would give 60, more than the field takes.
    axis.seconds = int(std::floor(dms.seconds()));
}

void GeoPositionForm::setPosition(const GeoPosition& position)
{
    read(position.latitude, m_lat);
    read(position.longitude, m_lon);
    m_latDirection->setCurrentIndex(m_lat.direction < 0 ? 1 : 0);
    m_lonDirection->setCurrentIndex(m_lon.direction < 0 ? 1 : 0);
    const int values[] = {m_lat.degrees, m_lat.minutes, m_lat.seconds, m_lon.degrees, m_lon.minutes, m_lon.seconds};
    for (int i = 0; i < 6; ++i) {
        const QString text = QString::number(values[i]);
        // A field that already shows the number is left alone, which keeps its cursor in place. An
        // emptied field differs from "0" and gets the 0 written in.
        if (m_fields[i]->text() != text) {
            m_fields[i]->setText(text);
            m_fields[i]->setCursorPosition(int(text.size()));
        }
    }
}

GeoPosition GeoPositionForm::position() const
{
    // Direction -1 with 10, 30 and 36 gives -(10 + 0.5 + 0.01) = -10.51. The divisors are doubles,
    // as whole-number division would drop the minutes and seconds.
    auto value = [](const Axis& a) { return a.direction * (a.degrees + a.minutes / 60.0 + a.seconds / 3600.0); };
    return GeoPosition(value(m_lon), value(m_lat), 0.0);
}

void GeoPositionForm::setFormEnabled(bool enabled)
{
    for (auto* f : m_fields)
        f->setEnabled(enabled);
    m_latDirection->setEnabled(enabled);
    m_lonDirection->setEnabled(enabled);
}

void GeoPositionForm::edited(Field field, const QString& text)
{
    const bool latitude = field <= LatitudeSeconds;
    Axis& axis = latitude ? m_lat : m_lon;
    const int full = latitude ? 90 : 180;
    // An emptied field counts as 0, so the position stays defined while the user retypes a number.
    const int number = text.isEmpty() ? 0 : text.toInt();
    // The remainder is the part within the axis: LongitudeSeconds is 5, and 5 % 3 = 2, the
    // seconds.
    switch (field % 3) {
    case 0:
        axis.degrees = number;
        if (number >= full) {
            // The pole and the antimeridian have no minutes or seconds.
            axis.minutes = 0;
            axis.seconds = 0;
        }
        break;
    case 1:
        // With 90 degrees of latitude, 30 typed here is stored as 0, so the position stays at 90
        // and does not become 90.5.
        axis.minutes = axis.degrees < full ? number : 0;
        break;
    case 2:
        axis.seconds = axis.degrees < full ? number : 0;
        break;
    }
    emit changed(position());
}

} // namespace orvelle
