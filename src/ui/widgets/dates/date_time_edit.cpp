/*
 * Shows a date and time as an era box and six number fields and reads the fields back into one
 * value. A user's edit goes through update(), which marks the problem fields first and then emits
 * changed with value(). The setters fill the fields and end in markProblems(). Both value() and
 * markProblems() judge by problemsOf(), so a field that is marked always means there is no value.
 * The sign of the year lives in m_era while the year field holds the bare number, and m_calendar
 * decides how long a month is.
 */
#include "ui/widgets/dates/date_time_edit.h"

#include "core/text/texts.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Indexed by Part, so the rows must stay in the enum's order, Year to Second.
const Tr kPartLabels[] = {
    {QStringLiteral("Év"), QStringLiteral("Year")},      {QStringLiteral("Hónap"), QStringLiteral("Month")},
    {QStringLiteral("Nap"), QStringLiteral("Day")},      {QStringLiteral("Óra"), QStringLiteral("Hour")},
    {QStringLiteral("Perc"), QStringLiteral("Minute")},  {QStringLiteral("Másodperc"), QStringLiteral("Second")},
};

// An empty text gives none, and so does a number too long for 64 bits, because toLongLong reports
// failure for both.
std::optional<qint64> readPart(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString rangeWords(DateTimeEdit::Part part, qint64 low, qint64 high)
{
    return Texts::pick("%1: %2 és %3 között lehet", "%1: must be %2 to %3")
        .arg(kPartLabels[part].text())
        .arg(low)
        .arg(high);
}

// The style sheet's problem look, repolished only on a change.
void setProblemLook(QWidget* w, bool problem)
{
    // A property never set reads as false, so a new field without a problem is not repolished.
    if (w->property("problem").toBool() == problem)
        return;
    w->setProperty("problem", problem);
    // A style sheet rule that selects on a property is not matched again when the property
    // changes; taking the style off and putting it on does that.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

DateTimeEdit::DateTimeEdit(QWidget* parent) : QWidget(parent)
{
    m_eraBox = new QComboBox(this);
    m_eraBox->addItem(Tr{QStringLiteral("i.e."), QStringLiteral("B.C.")}, -1);
    m_eraBox->addItem(Tr{QStringLiteral("i.sz."), QStringLiteral("A.D.")}, 1);
    m_eraBox->setCurrentIndex(1);
    // activated comes only from the user's choice, so the setCurrentIndex calls in setFields() and
    // setTexts() do not report a change.
    connect(m_eraBox, &QComboBox::activated, this, [this](int index) {
        m_era = m_eraBox->itemData(index).toInt();
        update();
    });

    QWidget* boxes[6];
    for (int i = 0; i < 6; ++i) {
        auto* f = new TextFormFieldSelectAll(QString(), this);
        f->setInputFormatters({InputFormatters::digitsOnly()});
        f->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(f, &TextFormFieldSelectAll::changed, this, [this] { update(); });
        m_fields[i] = f;
        boxes[i] = withLabel(kPartLabels[i], f, this);
    }

    // The era box stands in the year's grid cell; the stretch of 1 gives the year field the spare
    // width.
    auto* eraYear = new QWidget(this);
    auto* eraYearLayout = new QHBoxLayout(eraYear);
    eraYearLayout->setContentsMargins(0, 0, 0, 0);
    eraYearLayout->setSpacing(4);
    eraYearLayout->addWidget(withLabel(Tr{QStringLiteral("Korszak"), QStringLiteral("Era")}, m_eraBox, eraYear));
    eraYearLayout->addWidget(boxes[Year], 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* grid = new QGridLayout();
    column->addLayout(grid);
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

    // What is past its range stays as typed; this line says the ranges of those fields.
    m_rangeNote = new QLabel(this);
    m_rangeNote->setObjectName(QStringLiteral("rangeNote"));
    m_rangeNote->setTextFormat(Qt::PlainText);
    m_rangeNote->setWordWrap(true);
    m_rangeNote->setVisible(false);
    column->addWidget(m_rangeNote);
}

// Splits a signed year into era and number: -44 shows as B.C. and 44. A missing year, like year 0,
// leaves the era at A.D.
void DateTimeEdit::setFields(const Fields& fields)
{
    m_era = fields.year && *fields.year < 0 ? -1 : 1;
    m_eraBox->setCurrentIndex(m_era < 0 ? 0 : 1);
    const std::optional<qint64> parts[] = {fields.year ? std::optional<qint64>(std::abs(*fields.year)) : std::nullopt,
                                           fields.month, fields.day, fields.hour, fields.minute, fields.second};
    for (int i = 0; i < 6; ++i)
        m_fields[i]->setText(parts[i] ? QString::number(*parts[i]) : QString());
    markProblems();
}

void DateTimeEdit::setValue(const std::optional<ChartDateTime>& value)
{
    if (!value) {
        setFields({});
        return;
    }
    // The calendar is taken over before the fields are filled, since markProblems() at the end of
    // setFields() measures the day in it. An empty value leaves the calendar as it was.
    m_calendar = value->calendar();
    setFields({value->year(), value->month(), value->day(), value->hour(), value->minute(), value->second()});
}

void DateTimeEdit::setFieldsEnabled(bool enabled)
{
    for (auto* f : m_fields)
        f->setEnabled(enabled);
}

DateTimeEdit::PartTexts DateTimeEdit::texts() const
{
    PartTexts out;
    for (int i = 0; i < 6; ++i)
        out[i] = m_fields[i]->text();
    return out;
}

// Only the sign of the era counts, 0 being A.D. The texts go in unread, so an incomplete or
// out-of-range entry comes back just as texts() gave it.
void DateTimeEdit::setTexts(int era, const PartTexts& texts)
{
    m_era = era < 0 ? -1 : 1;
    m_eraBox->setCurrentIndex(m_era < 0 ? 0 : 1);
    for (int i = 0; i < 6; ++i)
        m_fields[i]->setText(texts[i]);
    markProblems();
}

// Works from its arguments alone, so texts can be checked without a widget. A part that holds no
// number is passed over, and each part adds at most one problem.
QList<DateTimeEdit::Problem> DateTimeEdit::problemsOf(int era, const PartTexts& texts, CalendarType calendar)
{
    std::optional<qint64> parts[6];
    for (int i = 0; i < 6; ++i)
        parts[i] = readPart(texts[i]);
    QList<Problem> out;
    if (parts[Year] && *parts[Year] == 0)
        out.append({Year, Texts::pick("Nincs 0. év: i.e. 1 után i.sz. 1 következik.",
                                      "There is no year 0: 1 B.C. is followed by A.D. 1.")});
    const bool monthInRange = parts[Month] && *parts[Month] >= 1 && *parts[Month] <= 12;
    if (parts[Month] && !monthInRange)
        out.append({Month, rangeWords(Month, 1, 12)});
    if (parts[Day]) {
        // The month's own length once the year and the month are known, historical years and
        // the calendar's leap days counted: the last day is day 0 of the month after.
        qint64 last = 31;
        // For February 2024 this asks for day 0 of month 3 and gets 29 February, so the last day
        // is 29. Without a usable year and month, or when no date comes back, the limit stays at
        // 31.
        if (parts[Year] && *parts[Year] != 0 && monthInRange)
            if (const auto end = ChartDateTime::rollOver(era * *parts[Year], *parts[Month] + 1, 0, 0, 0, 0, calendar))
                last = end->day();
        if (*parts[Day] < 1 || *parts[Day] > last)
            out.append({Day, rangeWords(Day, 1, last)});
    }
    for (const auto& [part, high] : {std::pair(Hour, 23), std::pair(Minute, 59), std::pair(Second, 59)})
        if (parts[part] && (*parts[part] < 0 || *parts[part] > high))
            out.append({part, rangeWords(part, 0, high)});
    return out;
}

QList<DateTimeEdit::Problem> DateTimeEdit::problems() const
{
    return problemsOf(m_era, texts(), m_calendar);
}

// One part without a number is enough for none; problemsOf() passes such parts over, so they have
// to be caught here first.
std::optional<ChartDateTime> DateTimeEdit::value() const
{
    qint64 parts[6];
    for (int i = 0; i < 6; ++i) {
        const std::optional<qint64> part = readPart(m_fields[i]->text());
        if (!part)
            return std::nullopt;
        parts[i] = *part;
    }
    // Must come before rollOver, which carries surplus days onward: 31 April would otherwise come
    // out as a day in May.
    if (!problems().isEmpty())
        return std::nullopt;
    // Every part is within its range here, so nothing is carried; the year may still be one a
    // reading cannot hold.
    return ChartDateTime::rollOver(m_era * parts[Year], parts[Month], parts[Day], parts[Hour],
                                   parts[Minute], parts[Second], m_calendar, true);
}

// Gives each field its look and tool tip, also clearing those whose problem is gone, and gathers
// the messages for the note in field order, one to a line.
void DateTimeEdit::markProblems()
{
    const QList<Problem> found = problems();
    QStringList lines;
    for (int i = 0; i < 6; ++i) {
        QString message;
        for (const Problem& p : found)
            if (p.part == i)
                message = p.message;
        setProblemLook(m_fields[i], !message.isEmpty());
        m_fields[i]->setToolTip(message);
        if (!message.isEmpty())
            lines << message;
    }
    // Touched only on a change: a label set again asks its dialog to lay itself out anew.
    const QString said = lines.join(QLatin1Char('\n'));
    if (m_rangeNote->text() != said)
        m_rangeNote->setText(said);
    // isHidden() tells the label's own flag even while the window is not open yet, when
    // isVisible() would be false in either case. The test holds when the label is hidden with
    // something to say, or shown with nothing.
    if (m_rangeNote->isHidden() == !said.isEmpty())
        m_rangeNote->setVisible(!said.isEmpty());
}

// Hides QWidget::update(): within this class the call reports an edit and does not ask for a
// repaint. The marks are set before the signal, so a receiver finds them current.
void DateTimeEdit::update()
{
    markProblems();
    emit changed(value());
}

} // namespace orvelle
