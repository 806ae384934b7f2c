#pragma once
// A date and time of either era as an era choice and six number fields. After every edit it
// reports the date-time the fields make, or none while any field is empty.
#include "core/time/chart_date_time.h"

#include <QWidget>
#include <array>
#include <optional>

class QComboBox;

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

    explicit DateTimeEdit(QWidget* parent = nullptr);

    // Fills the era and the six texts; reports nothing.
    void setFields(const Fields& fields);
    void setValue(const std::optional<ChartDateTime>& value);

    // Whether the six number fields take input; the era stays usable.
    void setFieldsEnabled(bool enabled);
    // The calendar the fields are read in (Gregorian unless set).
    void setCalendar(CalendarType calendar) { m_calendar = calendar; }

    // The era times the year and the other parts, carried past their ranges; none while a
    // text is empty or the year cannot be held.
    std::optional<ChartDateTime> value() const;

    int era() const { return m_era; }
    TextFormFieldSelectAll* field(Part part) const { return m_fields[part]; }
    QComboBox* eraBox() const { return m_eraBox; }

signals:
    // After every edit and era choice, changed or not.
    void changed(const std::optional<ChartDateTime>& value);

private:
    void update();

    int m_era = 1;
    CalendarType m_calendar = CalendarType::Gregorian;
    QComboBox* m_eraBox;
    std::array<TextFormFieldSelectAll*, 6> m_fields{};
};

} // namespace orvelle
