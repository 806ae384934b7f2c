#pragma once
// The values of the chart editor and the rules that keep date, calendar, time rule, zone and
// time shift consistent with the date and the place. The page shows these values and writes
// them back; the rules and the validity check live here so they can run without widgets.
#include "core/enums.h"
#include "core/place.h"
#include "core/places/dms.h"
#include "core/places/geo_location.h"
#include "core/time/chart_date_time.h"
#include "storage/life_event.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace orvelle {

class RadixHoroscope;

struct EditHoroscopePageState {
    // The seventeen texts of the form's own text controllers.
    enum Text {
        Year, Month, Day, Hour, Minute, Second,
        CityText, CountryText,
        LongitudeDegree, LongitudeMinute, LongitudeSecond,
        LatitudeDegree, LatitudeMinute, LatitudeSecond,
        ShiftHours, ShiftMinutes, ShiftSeconds,
        TextCount
    };

    QString name;
    QString description;
    int genderId = 0;
    int year = 0; // negative exactly while isBC
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool isBC = false;
    bool isDST = false;
    // Under zone time, a clock time the zone skipped (the clocks went forward over it): the
    // instant the chart is cast for, as UT and as the zone's clock shows it.
    struct Skipped {
        ChartDateTime utc;
        ChartDateTime local;
    };
    std::optional<Skipped> skipped;
    // Under zone time, a clock time the zone showed twice (the clocks went back over it): the
    // instants of its first and second reading, as UT. `later` says which one the form stands
    // for; it stays through edits, and counts only while the clock time is repeated.
    struct Repeated {
        ChartDateTime first;
        ChartDateTime second;
    };
    std::optional<Repeated> repeated;
    bool later = false;
    int timezoneOffsetSign = 1;
    QString city;
    QString country;
    int longitudeDirection = 1;
    int longitudeDegree = 0; // direction times the degrees shown
    int longitudeMinute = 0;
    double longitudeSecond = 0;
    int latitudeDirection = 1;
    int latitudeDegree = 0;
    int latitudeMinute = 0;
    double latitudeSecond = 0;
    int houseSystem = 80;
    std::optional<QString> timezoneName;
    TimeZoneType timeZoneType = TimeZoneType::ZONE;
    CalendarType calendarType = CalendarType::Gregorian;
    std::optional<QList<LifeEventPtr>> chartLifeEvents;
    QStringList tags;
    int lifeEventCount = 0;
    bool expandedBasic = false;
    bool expandedTimeSettings = false;
    bool expandedLocationSettings = false;
    std::array<QString, TextCount> texts;

    // 1890-10-01 00:00:00: earlier clock times are local mean time.
    static ChartDateTime lmtLimit();

    // The six date texts filled with a non-zero year and parts in range (the day within its
    // month), a city (unless the place is one without a name, kept as it is) and the six
    // coordinate texts filled and within their range (a coordinate typed beyond it is kept as
    // typed and refused here). The name is not checked.
    bool isValid(bool namelessPlace = false) const;
    // The range of a date or time part (month 1 to 12, ..., second 0 to 59); none for the year
    // and the other texts.
    static std::optional<std::pair<int, int>> dateRange(Text text);
    // dateRange, with the day's range the length of the month typed, in the form's calendar
    // and with historical years (31 while the year or the month is not one).
    std::optional<std::pair<int, int>> typedRange(Text text) const;
    // The largest value a coordinate text takes: 90 or 180 for the degrees, else 59.
    static int coordinateTop(Text text);
    // Whether a coordinate part's value is within its range.
    bool coordinateInRange(Text text) const;
    // sign × (hours × 3600 + minutes × 60 + seconds) of the three shift texts.
    int timezoneOffset() const;
    // Each coordinate its direction × (|degrees| + minutes / 60 + whole seconds / 3600).
    GeoPosition position() const;
    // The clock time of the six parts in the form's calendar, carried past their ranges, with
    // the fold of the later reading when the zone repeats it and the form stands for that one;
    // none for year 0 or a year beyond what a reading holds.
    std::optional<ChartDateTime> clockTime() const;

    // The time rules; the flags keep what they name for this run only.
    void dateTimeCheck(bool doNotModifyCalendarType = false, bool doNotModifyTimeZoneName = false,
                       bool doNotModifyTimeZoneType = false);
    // Takes a chosen place: coordinates, country, zone name when it has one, then the rules.
    void updatePlace(const Place& place);
    // Fills the values and texts from a stored or open chart (the rules are the caller's).
    void load(const RadixHoroscope& chart);

    // A text's whole number, 0 when it reads as none.
    static int readInt(const QString& text);
    // Whether a text has more than blanks.
    static bool filled(const QString& text);

    // Helpers the page's controls use.
    void setCoordinate(bool latitude, const DMS& dms, bool negative);
    void setShift(int seconds);
};

} // namespace orvelle
