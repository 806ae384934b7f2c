/*
 * Puts a calendar and a time editor into the application's dialog and hands the picked value to a
 * callback. Each static pick() builds its dialog, shows it and turns the QVariant it closes with
 * into an optional, which is empty after Cancel. Callers therefore get the answer through the
 * callback; the returned pointer is only the dialog shown.
 */
#include "ui/widgets/date_pickers.h"

#include "core/text/texts.h"

#include <QCalendarWidget>
#include <algorithm>
#include <QPushButton>
#include <QTimeEdit>

namespace orvelle {

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : AbstractDialog(parent), m_calendar(new QCalendarWidget())
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setTitle(Texts::pick(QStringLiteral("Dátum kiválasztása"), QStringLiteral("Select date")));
    m_calendar->setDateRange(first, last);
    // Needs first to be no later than last, as std::clamp requires. A start date outside the range
    // moves to the nearer end.
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    setContent(m_calendar);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::raised);
    // The value is read when the button is pressed, not when the dialog was built.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(m_calendar->selectedDate()); });
    // The calendar emits activated on a double-click or Enter, so a day can be picked without
    // pressing OK.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) { closeWith(d); });
}

AppDialogOptions DatePickerDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    // Caps each side at 420 and at the size passed in: 360 by 800 gives 360 by 420.
    o.maxSize = [](const QSize& w) { return QSize(std::min(420, w.width()), std::min(420, w.height())); };
    return o;
}

AppDialog* DatePickerDialog::pick(QWidget* context, const QDate& initial, const QDate& first, const QDate& last,
                                  std::function<void(std::optional<QDate>)> onPicked)
{
    auto* dialog = new DatePickerDialog(initial, first, last);
    return dialog->show(context, [onPicked = std::move(onPicked), first, last](const QVariant& v) {
        std::optional<QDate> date;
        // Cancel closes with an invalid QVariant and fails the first test. Both ends of the range
        // are allowed, and a date beyond them is reported as no pick.
        if (v.isValid() && v.toDate().isValid() && v.toDate() >= first && v.toDate() <= last)
            date = v.toDate();
        if (onPicked)
            onPicked(date);
    });
}

TimePickerDialog::TimePickerDialog(const QTime& initial, QWidget* parent) : AbstractDialog(parent), m_edit(new QTimeEdit())
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setTitle(Texts::pick(QStringLiteral("Időpont kiválasztása"), QStringLiteral("Select time")));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setTime(initial);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMinimumWidth(140);
    setContent(m_edit);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::raised);
    // Removes whatever is connected to the button's clicked signal, so that only the handler below
    // closes the dialog, with the time as it stands at the press.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(m_edit->time()); });
}

AppDialog* TimePickerDialog::pick(QWidget* context, const QTime& initial, std::function<void(std::optional<QTime>)> onPicked)
{
    auto* dialog = new TimePickerDialog(initial);
    return dialog->show(context, [onPicked = std::move(onPicked)](const QVariant& v) {
        std::optional<QTime> time;
        // Midnight is a valid QTime, so 00:00 is passed on as a pick and not mistaken for Cancel.
        if (v.isValid() && v.toTime().isValid())
            time = v.toTime();
        if (onPicked)
            onPicked(time);
    });
}

} // namespace orvelle
