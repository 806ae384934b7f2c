/*
 * Checks the raw fields of one foreign chart and builds an unsaved horoscope from them. In create,
 * date fields out of range end the work with a FormatError, while a bad place or offset only marks
 * the chart through refuse. Name, tags, gender and life events are tidied instead. The order
 * matters: the zone is needed for the location, and the location for namedFold, which settles the
 * final date-time.
 */
#include "io/import/imported_chart_factory.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "storage/horoscope_store.h"
#include "storage/life_event_dto.h"

#include <QSet>
#include <cmath>

namespace orvelle {

namespace {

constexpr qint64 kMaxYear = 1000000; // the chart date-time's own bound
constexpr qint64 kMaxOffsetSeconds = 86400;

bool inRange(qint64 v, qint64 low, qint64 high)
{
    return v >= low && v <= high;
}

// Degrees, minutes and seconds to one signed value: negative when any field is.
double angleOf(qint64 degrees, qint64 minutes, qint64 seconds)
{
    // Each field becomes a double before std::abs, so even the lowest 64-bit number has an
    // absolute value here.
    const double value = std::abs(double(degrees)) + std::abs(double(minutes)) / 60.0
        + std::abs(double(seconds)) / 3600.0;
    // A place just below zero can carry its sign on the minutes alone: 0 degrees and -30 minutes
    // give -0.5.
    return (degrees < 0 || minutes < 0 || seconds < 0) ? -value : value;
}

bool validPosition(const GeoPosition& p)
{
    return std::isfinite(p.longitude) && std::isfinite(p.latitude) && p.latitude >= -90.0 && p.latitude <= 90.0
        && p.longitude >= -180.0 && p.longitude <= 180.0;
}

// Keeps the first of equal tags, puts the format's tag last and drops blank ones: a, "", a with
// format tag b gives a, b. Tags are compared and stored untrimmed, so "a" and " a" both stay.
QStringList chartTags(const QStringList& given, const QString& formatTag)
{
    QStringList ordered;
    QSet<QString> seen;
    for (const QString& t : given + QStringList{formatTag}) {
        if (seen.contains(t))
            continue;
        seen.insert(t);
        ordered.append(t);
    }
    QStringList out;
    for (const QString& t : ordered)
        if (!FormatValueParser::trim(t).isEmpty())
            out.append(t);
    return out;
}

} // namespace

QString ImportedChartFactory::zoneAt(const ZoneLookup& zoneLookup, const GeoPosition& position)
{
    try {
        if (zoneLookup)
            return zoneLookup(position);
    } catch (const std::exception&) {
    }
    return QString::fromLatin1(kFallbackZone);
}

ImportedChart ImportedChartFactory::create(const Input& in, const ZoneLookup& zoneLookup)
{
    // These checks must come before the casts to int below: a month of 4294967297 would wrap to 1
    // and pass.
    if (!inRange(in.month, 1, 12) || !inRange(in.day, 1, 31) || !inRange(in.hour, 0, 23)
        || !inRange(in.minute, 0, 59) || !inRange(in.second, 0, 59))
        throw FormatError(QStringLiteral("Érvénytelen dátum vagy idő."));
    // There is no year 0, but negative years down to the bound are accepted.
    if (in.year == 0 || !inRange(in.year, -kMaxYear, kMaxYear))
        throw FormatError(QStringLiteral("Érvénytelen évszám."));
    const int year = int(in.year);
    const int month = int(in.month), day = int(in.day), hour = int(in.hour), minute = int(in.minute),
              second = int(in.second);
    // The day is judged in the calendar the file gives it in: 29 February 1500 is a Julian day.
    const ChartDateTime dateTime = [&] {
        // 31 April passes the range check above and is refused only by the constructor; its Error
        // becomes a FormatError, as for the other bad dates.
        try {
            return ChartDateTime(year, month, day, hour, minute, second, 0, in.calendarType, true);
        } catch (const Error&) {
            throw FormatError(QStringLiteral("Érvénytelen naptári dátum."));
        }
    }();

    const GeoPosition position = in.position.value_or(
        GeoPosition(angleOf(in.longitudeDegree, in.longitudeMinute, in.longitudeSecond),
                    angleOf(in.latitudeDegree, in.latitudeMinute, in.latitudeSecond), 0.0));

    bool importable = in.importable;
    std::optional<QString> problem = in.problem;
    // The first refusal wins: with both a bad coordinate and a bad offset the coordinate is
    // reported. A reason the reader gave with importable already false is kept, but one given with
    // importable true is replaced.
    auto refuse = [&](const QString& why) {
        if (importable || !problem)
            problem = why;
        importable = false;
    };

    QString zone;
    // An invalid position is not looked up, and a lookup that throws leaves the zone empty. Both
    // end in the fallback zone, which by itself does not make the chart unimportable.
    if (validPosition(position)) {
        try {
            if (zoneLookup)
                zone = zoneLookup(position);
        } catch (...) {
        }
    }
    if (zone.isEmpty())
        zone = QString::fromLatin1(kFallbackZone);

    // Built on a valid place first; a place the store refuses is kept as read for the list
    // and only marks the chart.
    GeoLocation location(FormatValueParser::trim(in.city), GeoPosition(), FormatValueParser::trim(in.country), zone, 0);
    location.position = position;
    if (!validPosition(position))
        refuse(QStringLiteral("Érvénytelen földrajzi koordináta."));
    if (inRange(in.zoneOffset, -kMaxOffsetSeconds, kMaxOffsetSeconds))
        location.timezoneOffset = int(in.zoneOffset);
    else
        refuse(QStringLiteral("Érvénytelen időzóna-eltolás."));

    QString name = FormatValueParser::trim(in.name);
    if (name.isEmpty())
        name = ImportFileUtils::baseNameWithoutExtension(in.sourcePath);

    // The store keys a chart's life events by second and houses; a second event on the same
    // key would fail the save of every selected chart, so the first one stays.
    QList<LifeEventPtr> events;
    QStringList notices;
    QSet<QString> keys;
    for (const LifeEventPtr& e : in.lifeEvents) {
        if (!e)
            continue;
        // The separator keeps the digits of the seconds from running into the text of the houses.
        const QString key = QString::number(HoroscopeStore::storedSecondsFloor(e->dateTime)) + QLatin1Char('|')
            + LifeEventDTO::analogiesText(e->analogies);
        if (keys.contains(key)) {
            // The text before ": " is what countProblems takes as the subject, so several events
            // left out of one chart count as one problem.
            notices.append(ImportFileUtils::baseName(in.sourcePath) + QStringLiteral(" · ") + name
                           + QStringLiteral(": a(z) „") + e->name
                           + QStringLiteral("” életesemény kimaradt, mert ugyanarra a másodpercre és "
                                            "ugyanazokra a házakra már van egy másik."));
            continue;
        }
        keys.insert(key);
        events.append(e);
    }

    RadixHoroscope::Options o;
    o.name = name;
    // Clamped in 64 bits before the cast: -1 becomes 0 and 7 becomes 2, and the chart is not
    // refused for it.
    o.genderId = int(std::clamp<qint64>(in.genderId, 0, 2));
    o.description = FormatValueParser::trim(in.description);
    o.note = QString();
    o.location = location;
    o.houseSystem = in.houseSystem;
    o.timeZoneType = in.timeZoneType;
    o.calendarType = in.calendarType;
    o.tags = chartTags(in.tags, in.formatTag);
    o.lifeEvents = events;
    o.isModified = false;
    // The reading of a repeated hour that the file's clock names.
    const ChartDateTime reading = HoroscopeStore::namedFold(dateTime, in.timeZoneType, location,
                                                            in.clockOffset.value_or(in.zoneOffset), in.daylightSaving);
    auto chart = std::make_shared<RadixHoroscope>(reading, o);

    ImportedChart out;
    out.horoscope = chart;
    out.sourcePath = in.sourcePath;
    // A chart that was refused is still returned with its horoscope. An importable one may also
    // carry a problem text, when the reader supplied it.
    out.importable = importable;
    out.problem = problem;
    out.notices = notices;
    return out;
}

} // namespace orvelle
