#pragma once
// A date and time of either era as an era choice and six number fields. After every edit it
// reports the date-time the fields make, or none while any field is empty or past its range; a
// field past its range is marked, and a line under the fields says its range.
#include "core/time/chart_date_time.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

class QComboBox;
class QLabel;

namespace orvelle {

class TextFormFieldSelectAll;

class DateTimeEdit : public QWidget {
    Q_OBJECT
public:
    enum Part { Year, Month, Day, Hour, Minute, Second };

    // Signed year (negative before Christ) and the other parts; none shows an empty field.
    struct Fields {
        std::optional<qint64> year, month, day, hour, minute, second;
    };

    // A filled field past its range and the words that say the range ("Month: must be 1 to 12").
    struct Problem {
        Part part;
        QString message;
    };
    using PartTexts = std::array<QString, 6>;

    explicit DateTimeEdit(QWidget* parent = nullptr);

    // Fills the era and the six texts; reports nothing.
    void setFields(const Fields& fields);
    void setValue(const std::optional<ChartDateTime>& value);

    // Whether the six number fields take input; the era stays usable.
    void setFieldsEnabled(bool enabled);
    // The calendar the fields are read in (Gregorian unless set).
    void setCalendar(CalendarType calendar) { m_calendar = calendar; }
    CalendarType calendar() const { return m_calendar; }

    // The era times the year and the other parts, as typed: none while a text is empty, a
    // part is past its range (the day past its month's length in the calendar, year 0) or the
    // year cannot be held. A typed date is never carried over into the next month.
    std::optional<ChartDateTime> value() const;

    // The six texts as typed, and filling them with an era (reports nothing).
    PartTexts texts() const;
    void setTexts(int era, const PartTexts& texts);
    // The filled parts past their ranges, in field order.
    QList<Problem> problems() const;
    static QList<Problem> problemsOf(int era, const PartTexts& texts, CalendarType calendar);
    QLabel* rangeNote() const { return m_rangeNote; }

    int era() const { return m_era; }
    TextFormFieldSelectAll* field(Part part) const { return m_fields[part]; }
    QComboBox* eraBox() const { return m_eraBox; }

signals:
    // After every edit and era choice, changed or not.
    void changed(const std::optional<ChartDateTime>& value);

private:
    void update();
    void markProblems();

    int m_era = 1;
    CalendarType m_calendar = CalendarType::Gregorian;
    QComboBox* m_eraBox;
    std::array<TextFormFieldSelectAll*, 6> m_fields{};
    QLabel* m_rangeNote;
};

} // namespace orvelle
