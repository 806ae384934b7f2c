#pragma once
// The program's own date and time pickers: a calendar limited to a span of dates, and a time of
// day. Each opens as a small dialog over the window and answers with the choice, or none when
// the user leaves it.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QDate>
#include <QTime>
#include <functional>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace orvelle {

class DatePickerDialog : public AbstractDialog {
    Q_OBJECT
public:
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }

    // Answers with the picked date (within first..last) or none.
    static AppDialog* pick(QWidget* context, const QDate& initial, const QDate& first, const QDate& last,
                           std::function<void(std::optional<QDate>)> onPicked);

protected:
    AppDialogOptions dialogOptions() const override;

private:
    QCalendarWidget* m_calendar;
};

class TimePickerDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(const QTime& initial, QWidget* parent = nullptr);
    QTimeEdit* timeEdit() const { return m_edit; }

    static AppDialog* pick(QWidget* context, const QTime& initial, std::function<void(std::optional<QTime>)> onPicked);

private:
    QTimeEdit* m_edit;
};

} // namespace orvelle
