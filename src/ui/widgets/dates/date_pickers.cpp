#include "ui/widgets/dates/date_pickers.h"

#include "core/text/texts.h"
#include "ui/widgets/style/app_style.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <algorithm>

namespace orvelle {

namespace {

// The calendar in the theme's date-picker look: days in the text colour, today written in the
// primary colour inside a primary ring, the chosen day on a primary disc.
class ThemedCalendar : public QCalendarWidget {
public:
    ThemedCalendar()
    {
        setObjectName(QStringLiteral("datePickerCalendar"));
        applyTheme();
    }

    void applyTheme()
    {
        QTextCharFormat plain;
        plain.setForeground(AppStyle::textColor(ThemeData::current()));
        // The weekday names stand on the picker's own background, not a grey band.
        QTextCharFormat header = plain;
        header.setBackground(AppStyle::datePickerColor(ThemeData::current()));
        setHeaderTextFormat(header);
        // Weekends look like every other day.
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            setWeekdayTextFormat(day, plain);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QCalendarWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyTheme();
    }

    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        const ThemeData& theme = ThemeData::current();
        const QColor primary = theme.primaryColor;
        QColor text = AppStyle::textColor(theme);
        const bool inRange = date >= minimumDate() && date <= maximumDate();
        const bool selected = date == selectedDate();
        const bool today = date == QDate::currentDate();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect, AppStyle::datePickerColor(theme));
        const qreal d = std::min(rect.width(), rect.height()) - 4;
        const QRectF disc(QPointF(rect.center()) - QPointF(d / 2, d / 2) + QPointF(0.5, 0.5), QSizeF(d, d));
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(primary);
            painter->drawEllipse(disc);
        } else if (today) {
            painter->setPen(QPen(primary, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(disc);
            text = primary;
        }
        if (!inRange || date.month() != monthShown())
            text.setAlphaF(text.alphaF() * 0.38);
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

} // namespace

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : AbstractDialog(parent), m_calendar(new ThemedCalendar())
{
    setObjectName(QStringLiteral("datePickerDialog"));
    // The picker draws its own background (white, or the surface colour in the dark theme).
    setAttribute(Qt::WA_StyledBackground);
    setTitle(Texts::pick(QStringLiteral("Dátum kiválasztása"), QStringLiteral("Select date")));
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    setContent(m_calendar);
    // The arrow keys move the date at once rather than after a Tab past the title.
    setFocusProxy(m_calendar);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    // Both answers are text buttons in the primary colour.
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::text);
    // The value is read when the button is pressed, not when the dialog was built.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(m_calendar->selectedDate()); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) { closeWith(d); });
}

AppDialogOptions DatePickerDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    o.boxBackground = false;
    o.maxSize = [](const QSize& w) { return QSize(std::min(420, w.width()), std::min(420, w.height())); };
    return o;
}

AppDialog* DatePickerDialog::pick(QWidget* context, const QDate& initial, const QDate& first, const QDate& last,
                                  std::function<void(std::optional<QDate>)> onPicked)
{
    auto* dialog = new DatePickerDialog(initial, first, last);
    return dialog->show(context, [onPicked = std::move(onPicked), first, last](const QVariant& v) {
        std::optional<QDate> date;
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
    // Typed digits go into the time at once rather than to the title.
    setFocusProxy(m_edit);
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::raised);
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(m_edit->time()); });
}

AppDialog* TimePickerDialog::pick(QWidget* context, const QTime& initial, std::function<void(std::optional<QTime>)> onPicked)
{
    auto* dialog = new TimePickerDialog(initial);
    return dialog->show(context, [onPicked = std::move(onPicked)](const QVariant& v) {
        std::optional<QTime> time;
        if (v.isValid() && v.toTime().isValid())
            time = v.toTime();
        if (onPicked)
            onPicked(time);
    });
}

} // namespace orvelle
