#include "ui/widgets/dates/date_time_edit.h"

#include "core/text/texts.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>

namespace orvelle {

DateTimeEdit::DateTimeEdit(QWidget* parent) : QWidget(parent)
{
    m_eraBox = new QComboBox(this);
    m_eraBox->addItem(Tr{QStringLiteral("i.e."), QStringLiteral("B.C.")}, -1);
    m_eraBox->addItem(Tr{QStringLiteral("i.sz."), QStringLiteral("A.D.")}, 1);
    m_eraBox->setCurrentIndex(1);
    connect(m_eraBox, &QComboBox::activated, this, [this](int index) {
        m_era = m_eraBox->itemData(index).toInt();
        update();
    });

    const Tr labels[] = {
        {QStringLiteral("Év"), QStringLiteral("Year")},      {QStringLiteral("Hónap"), QStringLiteral("Month")},
        {QStringLiteral("Nap"), QStringLiteral("Day")},      {QStringLiteral("Óra"), QStringLiteral("Hour")},
        {QStringLiteral("Perc"), QStringLiteral("Minute")},  {QStringLiteral("Másodperc"), QStringLiteral("Second")},
    };
    QWidget* boxes[6];
    for (int i = 0; i < 6; ++i) {
        auto* f = new TextFormFieldSelectAll(QString(), this);
        f->setInputFormatters({InputFormatters::digitsOnly()});
        f->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(f, &TextFormFieldSelectAll::changed, this, [this] { update(); });
        m_fields[i] = f;
        boxes[i] = withLabel(labels[i], f, this);
    }

    auto* eraYear = new QWidget(this);
    auto* eraYearLayout = new QHBoxLayout(eraYear);
    eraYearLayout->setContentsMargins(0, 0, 0, 0);
    eraYearLayout->setSpacing(4);
    eraYearLayout->addWidget(withLabel(Tr{QStringLiteral("Korszak"), QStringLiteral("Era")}, m_eraBox, eraYear));
    eraYearLayout->addWidget(boxes[Year], 1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(eraYear, 0, 0);
    grid->addWidget(boxes[Month], 0, 1);
    grid->addWidget(boxes[Day], 0, 2);
    grid->addWidget(boxes[Hour], 1, 0);
    grid->addWidget(boxes[Minute], 1, 1);
    grid->addWidget(boxes[Second], 1, 2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
}

void DateTimeEdit::setFields(const Fields& fields)
{
    m_era = fields.year && *fields.year < 0 ? -1 : 1;
    m_eraBox->setCurrentIndex(m_era < 0 ? 0 : 1);
    const std::optional<qint64> parts[] = {fields.year ? std::optional<qint64>(std::abs(*fields.year)) : std::nullopt,
                                           fields.month, fields.day, fields.hour, fields.minute, fields.second};
    for (int i = 0; i < 6; ++i)
        m_fields[i]->setText(parts[i] ? QString::number(*parts[i]) : QString());
}

void DateTimeEdit::setValue(const std::optional<ChartDateTime>& value)
{
    if (!value) {
        setFields({});
        return;
    }
    m_calendar = value->calendar();
    setFields({value->year(), value->month(), value->day(), value->hour(), value->minute(), value->second()});
}

void DateTimeEdit::setFieldsEnabled(bool enabled)
{
    for (auto* f : m_fields)
        f->setEnabled(enabled);
}

std::optional<ChartDateTime> DateTimeEdit::value() const
{
    qint64 parts[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        parts[i] = m_fields[i]->text().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return ChartDateTime::rollOver(m_era * parts[Year], parts[Month], parts[Day], parts[Hour],
                                   parts[Minute], parts[Second], m_calendar, true);
}

void DateTimeEdit::update()
{
    emit changed(value());
}

} // namespace orvelle
