/*
 * Edits a moment through number boxes that reach past their fields' real limits, so that a step
 * over the end carries into the other fields. A change in a box goes to edited(), which gets the
 * carried moment from withField(), writes it back to the boxes through setValue() and emits
 * changed(). The m_updating flag keeps that writing back from counting as further edits.
 * Separately, arrange() moves the same boxes between rows, columns and a single column as the
 * width changes.
 */
#include "ui/widgets/dates/date_carry_fields.h"

#include "core/text/texts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvelle {

namespace {

struct Range {
    int low;
    int high;
};
// One step past each field's own range; the year is bounded only by what a reading holds.
constexpr Range kRanges[] = {{-99999, 99999}, {0, 13}, {0, 32}, {-1, 24}, {-1, 60}, {-1, 60}};

int fieldOf(const ChartDateTime& v, DateCarryFields::Part part)
{
    switch (part) {
    case DateCarryFields::Year: return v.year();
    case DateCarryFields::Month: return v.month();
    case DateCarryFields::Day: return v.day();
    case DateCarryFields::Hour: return v.hour();
    case DateCarryFields::Minute: return v.minute();
    case DateCarryFields::Second: return v.second();
    }
    return 0;
}

} // namespace

DateCarryFields::DateCarryFields(const ChartDateTime& value, bool withTime, QWidget* parent)
    : QWidget(parent), m_value(value), m_withTime(withTime), m_grid(new QGridLayout())
{
    setObjectName(QStringLiteral("dateCarryFields"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget(this);
    block->setMaximumWidth(500);
    block->setLayout(m_grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    outer->addWidget(block, 1);

    const int count = withTime ? 6 : 3;
    // The index doubles as the Part value, so kRanges, the boxes and the enum must keep the same
    // order. Without a time, slots 3 to 5 stay null.
    for (int i = 0; i < count; ++i) {
        // A layout, not a widget: each widget more is one more to style, lay out and show.
        auto* column = new QVBoxLayout();
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        m_labels[i] = new QLabel(block);
        m_labels[i]->setObjectName(QStringLiteral("dateCarryLabel"));
        m_boxes[i] = new QSpinBox(block);
        m_boxes[i]->setRange(kRanges[i].low, kRanges[i].high);
        m_boxes[i]->setAlignment(Qt::AlignCenter);
        // With tracking on, typing 2024 would report 2, 20 and 202 on the way, and each would be
        // carried and written back into the box.
        m_boxes[i]->setKeyboardTracking(false);
        m_boxes[i]->setMinimumWidth(70);
        column->addWidget(m_labels[i]);
        column->addWidget(m_boxes[i]);
        m_cells[i] = column;
        const Part part = Part(i);
        connect(m_boxes[i], &QSpinBox::valueChanged, this, [this, part](int v) { edited(part, v); });
    }
    retranslate();
    setValue(value);
    arrange(width());
}

std::optional<ChartDateTime> DateCarryFields::withField(const ChartDateTime& v, Part part, int fieldValue)
{
    qint64 f[6] = {v.year(), v.month(), v.day(), v.hour(), v.minute(), v.second()};
    // The field may now lie one step outside its range: at 10:59, a minute of 60 is passed on as
    // hour 10, minute 60, and the carry is left to rollOver().
    f[part] = fieldValue;
    // Year 0 does not exist: stepping onto it moves on in the direction of the step.
    if (part == Year && fieldValue == 0)
        f[Year] = v.year() > 0 ? -1 : 1;
    return ChartDateTime::rollOver(f[0], f[1], f[2], f[3], f[4], f[5], v.calendar(), v.isUtc());
}

void DateCarryFields::setValue(const ChartDateTime& value)
{
    m_value = value;
    // A spin box emits valueChanged when set from code too. Without the flag, the first box to
    // change would call edited() while the others still show the old moment.
    m_updating = true;
    const int count = m_withTime ? 6 : 3;
    for (int i = 0; i < count; ++i)
        m_boxes[i]->setValue(fieldOf(value, Part(i)));
    m_updating = false;
}

void DateCarryFields::edited(Part part, int fieldValue)
{
    if (m_updating)
        return;
    const std::optional<ChartDateTime> next = withField(m_value, part, fieldValue);
    if (!next) {
        setValue(m_value); // beyond the readable years: the boxes go back
        return;
    }
    // One step can change every box, as a second of 60 does at the end of a year, so all are
    // rewritten before the signal goes out.
    setValue(*next);
    emit changed(*next);
}

void DateCarryFields::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void DateCarryFields::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DateCarryFields::setRowWidth(int width)
{
    m_rowWidth = width;
    // No arrangement has the number -1, so arrange() cannot return early and lays the boxes out
    // anew.
    m_arrangement = -1;
    arrange(this->width());
}

void DateCarryFields::setRowShares(const QList<int>& shares)
{
    m_rowShares = shares;
    // The shares are applied only past the early return in arrange(), and new shares leave the
    // arrangement's number as it was, so it has to be cleared.
    m_arrangement = -1;
    arrange(this->width());
}

void DateCarryFields::setNamesInBoxes(bool inside)
{
    m_namesInBoxes = inside;
    for (QLabel* label : m_labels)
        if (label)
            label->setVisible(!inside);
    // Writes the names into the boxes as prefixes, or clears the prefixes when the labels show.
    retranslate();
}

void DateCarryFields::arrange(int width)
{
    // With the row width at 450, a width of 500 gives rows, 400 two columns and 320 a single
    // column. A row width of 320 or less leaves no room for the two columns.
    const int arrangement = width >= m_rowWidth ? 0 : width > 320 ? 1 : 2;
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    const int count = m_withTime ? 6 : 3;
    for (int i = 0; i < count; ++i) {
        m_grid->removeItem(m_cells[i]);
        m_cells[i]->setParent(nullptr); // a layout is added again only without a parent
    }
    // Outside the row arrangement the stretches go back to 0, so that the shares of a row do not
    // distort the columns. A column without a share gets 0 as well.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, arrangement == 0 && c < m_rowShares.size() ? m_rowShares[c] : 0);
    for (int i = 0; i < count; ++i) {
        // The second (i = 5) has group 1 and index 2: row 1, column 2 in rows; row 2, column 1 in
        // columns; row 5 in the single column.
        const int group = i / 3; // 0 date, 1 time
        const int index = i % 3;
        if (arrangement == 0)
            m_grid->addLayout(m_cells[i], group, index);
        else if (arrangement == 1)
            m_grid->addLayout(m_cells[i], index, group);
        else
            m_grid->addLayout(m_cells[i], i, 0);
    }
}

void DateCarryFields::retranslate()
{
    const QString names[6][2] = {{QStringLiteral("Év"), QStringLiteral("Year")},     {QStringLiteral("Hónap"), QStringLiteral("Month")},
                                 {QStringLiteral("Nap"), QStringLiteral("Day")},     {QStringLiteral("Óra"), QStringLiteral("Hour")},
                                 {QStringLiteral("Perc"), QStringLiteral("Minute")}, {QStringLiteral("Mperc"), QStringLiteral("Sec")}};
    // A label and its box are made together, so testing the label covers both when the time fields
    // are absent.
    for (int i = 0; i < 6; ++i)
        if (m_labels[i]) {
            const QString name = Texts::pick(names[i][0], names[i][1]);
            m_labels[i]->setText(name);
            // A box's prefix set again, even unchanged, makes it measure and lay its text out anew.
            const QString prefix = m_namesInBoxes ? name + QStringLiteral(": ") : QString();
            if (m_boxes[i]->prefix() != prefix)
                m_boxes[i]->setPrefix(prefix);
        }
}

} // namespace orvelle
