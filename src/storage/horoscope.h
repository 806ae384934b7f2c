#pragma once
// The open chart records: the abstract Horoscope with its two kinds, the birth or event
// chart RadixHoroscope and the chart pair SynastryHoroscope. Open charts are held by
// shared pointer: two charts are the same chart only when they are the same object.
#include "core/chart/calculation_result.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/json_fwd.h"
#include "storage/life_event.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

struct PrimaryCorrectionSearchResult;
struct RadixChartFields;

class Horoscope;
class RadixHoroscope;
class SynastryHoroscope;
using HoroscopePtr = std::shared_ptr<Horoscope>;
using RadixHoroscopePtr = std::shared_ptr<RadixHoroscope>;
using SynastryHoroscopePtr = std::shared_ptr<SynastryHoroscope>;

// How a pair is drawn: led by the first chart, by the second, or as two wheels side by side.
class SynastryPaintMode {
public:
    enum Value : int { innerOuter, outerInner, separated };
    constexpr SynastryPaintMode(Value v = innerOuter) noexcept : m_v(v) {}
    constexpr operator Value() const noexcept { return m_v; }
    constexpr int index() const noexcept { return int(m_v); }
    static const QList<SynastryPaintMode>& values();
    static SynastryPaintMode fromIndex(int index);
    QString name() const;
    // "SynastryPaintMode.innerOuter"
    QString toString() const;

private:
    Value m_v;
};

class Horoscope {
public:
    virtual ~Horoscope() = default;

    // The display name; a pair composes it from its two charts.
    virtual QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Kind word carried into the chart map: "radix" for a radix chart, empty for a pair.
    // Views tell the kinds apart by the record's class, not by this word.
    QString type;
    // Per-chart data one view leaves for another ("glahnDirections"); never stored or copied.
    QHash<QString, std::any> extras;
    // The chart differs from its stored form, or was never stored.
    bool isModified = false;
    // Where the person stays now, set by the frames' place dialogs; memory only, not copied.
    std::optional<GeoLocation> currentLocation;

protected:
    Horoscope(QString name, QString type, bool modified)
        : type(std::move(type)), isModified(modified), m_name(std::move(name)) {}
    Horoscope(const Horoscope&) = default;
    Horoscope& operator=(const Horoscope&) = default;

    QString m_name;
};

class RadixHoroscope : public Horoscope {
public:
    // The named values of a new chart, each with its default.
    struct Options {
        std::optional<qint64> id;
        std::optional<qint64> remoteId;
        QString name;
        int genderId = 0; // 0 not given, 1 male, 2 female
        QString description;
        QString note; // HTML
        std::optional<GeoLocation> location; // none: empty place at 0, 0 in "GMT"
        int houseSystem = 80;                // the letter P as its character code
        TimeZoneType timeZoneType = TimeZoneType::ZONE;
        CalendarType calendarType = CalendarType::Gregorian;
        std::optional<CalculationResult> result;
        QStringList tags;
        QList<LifeEventPtr> lifeEvents;
        std::optional<QDateTime> created;
        std::optional<QDateTime> lastModified;
        std::optional<QDateTime> lastOpened;
        bool isModified = false;
        QString type = QStringLiteral("radix");
    };
    explicit RadixHoroscope(const ChartDateTime& dateTime);
    RadixHoroscope(const ChartDateTime& dateTime, Options options);

    // The place a chart has when none is given.
    static GeoLocation defaultLocation();

    struct CopyOptions {
        std::optional<ChartDateTime> dateTime;
        std::optional<GeoLocation> location;
        std::optional<QString> name;
        std::optional<CalculationResult> result;
    };
    // A new chart with the given values, else this chart's: identity, place, date-time,
    // stamps and settings copied; new lists holding the same life-event objects (the unread
    // rows too) and tags; the result copied. Description, note, extras, the search result and
    // the modified flag are not carried over.
    RadixHoroscope copyWith() const;
    RadixHoroscope copyWith(const CopyOptions& options) const;

    // The chart map, keys in the order the chart files use.
    Json toMap() const;
    QString toJson() const;

    // The radix chart in use, given the current open chart and the wheel's paint mode: the
    // chart itself, or for a pair its first chart in innerOuter mode and its second otherwise.
    static RadixHoroscopePtr inUse(const HoroscopePtr& current, SynastryPaintMode mode);

    // Stores every chart of the list in one transaction with its tags, life events and the
    // rows derived from its result; on failure nothing is stored and no chart keeps an id it
    // was given inside the transaction (horoscope_store.cpp).
    static void saveAll(const QList<RadixHoroscopePtr>& charts);
    // saveAll of charts that come a batch at a time, all in the one transaction: `next` is asked
    // for a batch once the one before it is written, and an empty batch ends them. A batch the
    // caller drops once written is held no longer, so a save of any number of charts holds a
    // batch at a time. A failure of `next` stores nothing; charts still held then keep no id.
    static void saveBatches(const std::function<QList<RadixHoroscopePtr>()>& next);
    // saveAll of one chart, then not modified and "horoscope.saved" raised.
    static void save(const RadixHoroscopePtr& chart);
    // The stored chart with its tags and life events, not computed; an Error for an unknown id.
    static RadixHoroscopePtr open(qint64 id);
    // Replaces the contents of lifeEvents with the stored events, and unreadLifeEvents with
    // those that could not be read.
    void getLifeEvents();

    std::optional<qint64> id;       // row in the chart database; none until first saved
    // The chart database the id belongs to (Horoscopes::generation when it was read or given);
    // 0 for an id set by hand, taken as the database in use.
    quint64 storedIn = 0;
    // An id of a row of the chart database in use: not one of a file kept aside since.
    bool hasCurrentId() const;
    std::optional<qint64> remoteId; // id in the online account
    int genderId = 0;
    QString description;
    QString note;
    GeoLocation location;
    ChartDateTime dateTime;         // civil clock reading at the place, held as UTC
    ChartDateTime originalDateTime; // as loaded or last saved
    int houseSystem = 80;
    TimeZoneType timeZoneType = TimeZoneType::ZONE;
    CalendarType calendarType = CalendarType::Gregorian;
    std::optional<CalculationResult> result;
    QStringList tags;
    QList<LifeEventPtr> lifeEvents;
    // The stored events that could not be read, kept as stored by every save of the chart.
    QList<UnreadLifeEvent> unreadLifeEvents;
    std::optional<QDateTime> created;
    std::optional<QDateTime> lastModified;
    std::optional<QDateTime> lastOpened;
    std::shared_ptr<PrimaryCorrectionSearchResult> primaryCorrectionSearch; // never stored
    // The last result of the other kind of birth-time search (whole day against ±30 minutes),
    // kept while the other kind is shown; never stored.
    std::shared_ptr<PrimaryCorrectionSearchResult> otherKindOfSearch;
    // The chart's state (stateForComparison) when a search candidate was adopted into it while
    // it was unmodified: Restore back to that state leaves it unmodified again. Never stored.
    std::shared_ptr<const Json> stateBeforeAdoption;
    // What the user can change in the chart, for telling whether it is back as it was.
    Json stateForComparison() const;

    // The manual offset of the place, seconds east of UTC.
    int timezoneOffset() const { return location.timezoneOffset; }
    // What the radix computation reads of the chart (Calc::radixFromHoroscope).
    RadixChartFields chartFields() const;
};

class SynastryHoroscope : public Horoscope {
public:
    // Holds copies of both charts (sharing only their life-event objects).
    SynastryHoroscope(const RadixHoroscope& first, const RadixHoroscope& second);

    // "<first> - <second>", swapped in outerInner mode; an empty name reads
    // "Névtelen"/"Unnamed" in the current language.
    QString name() const override;

    RadixHoroscopePtr inner;
    RadixHoroscopePtr outer;
    SynastryPaintMode paintMode = SynastryPaintMode::innerOuter;
};

// ISO 8601 with milliseconds; a UTC value ends in "Z", a local one carries no offset.
QString isoText(const QDateTime& stamp);

} // namespace orvelle
