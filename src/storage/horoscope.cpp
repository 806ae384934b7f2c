/*
 * Builds, copies, names and serialises a single chart and a pair of charts. A single chart is made
 * from a date-time and a set of options; copying fills such a set from an existing chart, then
 * sets by hand the fields the options do not carry. A pair holds two charts copied this way and
 * works out its own name from theirs. The JSON map is the base both of the exported text and of
 * the state used to compare charts.
 */
#include "storage/horoscope.h"

#include "calc/calc.h"
#include "core/json.h"
#include "core/text/texts.h"
#include "storage/horoscopes.h"

namespace orvelle {

// --- SynastryPaintMode ---

const QList<SynastryPaintMode>& SynastryPaintMode::values()
{
    static const QList<SynastryPaintMode> all{innerOuter, outerInner, separated};
    return all;
}

SynastryPaintMode SynastryPaintMode::fromIndex(int index)
{
    // QList checks an index by no more than a debug assertion, so the range is tested first: with
    // three modes, 0 to 2 pass.
    if (index < 0 || index >= values().size())
        throwNoElement();
    return values()[index];
}

QString SynastryPaintMode::name() const
{
    switch (m_v) {
    case innerOuter: return QStringLiteral("innerOuter");
    case outerInner: return QStringLiteral("outerInner");
    case separated: return QStringLiteral("separated");
    }
    return {};
}

QString SynastryPaintMode::toString() const
{
    return QStringLiteral("SynastryPaintMode.") + name();
}

// --- RadixHoroscope ---

GeoLocation RadixHoroscope::defaultLocation()
{
    return GeoLocation(QString(), GeoPosition(0.0, 0.0, 0.0), QString(), QStringLiteral("GMT"), 0);
}

RadixHoroscope::RadixHoroscope(const ChartDateTime& dateTime)
    : RadixHoroscope(dateTime, Options{})
{
}

// The options come by value, so moving out of them empties only this constructor's own copy. A
// chart with an id is stamped with the present generation, which hasCurrentId later compares; one
// without an id gets 0. originalDateTime starts equal to dateTime.
RadixHoroscope::RadixHoroscope(const ChartDateTime& dateTime, Options o)
    : Horoscope(std::move(o.name), std::move(o.type), o.isModified)
    , id(o.id)
    , storedIn(o.id ? Horoscopes::generation() : 0)
    , remoteId(o.remoteId)
    , genderId(o.genderId)
    , description(std::move(o.description))
    , note(std::move(o.note))
    , location(o.location ? std::move(*o.location) : defaultLocation())
    , dateTime(dateTime)
    , originalDateTime(dateTime)
    , houseSystem(o.houseSystem)
    , timeZoneType(o.timeZoneType)
    , calendarType(o.calendarType)
    , result(std::move(o.result))
    , tags(std::move(o.tags))
    , lifeEvents(std::move(o.lifeEvents))
    , created(o.created)
    , lastModified(o.lastModified)
    , lastOpened(o.lastOpened)
{
}

RadixChartFields RadixHoroscope::chartFields() const
{
    return {dateTime, timeZoneType, location, calendarType == CalendarType::Julian ? 0 : 1, houseSystem};
}

RadixHoroscope RadixHoroscope::copyWith() const
{
    return copyWith(CopyOptions{});
}

// The description, the note and the modified flag are not carried over; a caller that needs them
// sets them on the copy. The copy's originalDateTime is the date-time it is built with, not the
// original one of this chart.
RadixHoroscope RadixHoroscope::copyWith(const CopyOptions& c) const
{
    Options o;
    o.id = id;
    o.remoteId = remoteId;
    o.name = c.name ? *c.name : name();
    o.genderId = genderId;
    o.location = c.location ? *c.location : location.copyWith();
    o.houseSystem = houseSystem;
    o.timeZoneType = timeZoneType;
    o.calendarType = calendarType;
    // Nothing is recomputed here: a new date-time or location passed without a result leaves the
    // copy with the result of the old ones.
    if (c.result)
        o.result = c.result;
    else if (result)
        o.result = result->copyWith();
    o.tags = QStringList(tags);
    // The list is separate but its entries point to the same events, so a change inside an event
    // shows in both charts.
    o.lifeEvents = QList<LifeEventPtr>(lifeEvents);
    o.created = created;
    o.lastModified = lastModified;
    o.lastOpened = lastOpened;
    o.type = type;
    RadixHoroscope copy(c.dateTime ? *c.dateTime : dateTime, std::move(o));
    // The constructor stamped the copy with the present generation, though its id may come from an
    // earlier one. Carrying the old stamp over keeps an outdated id from passing as current.
    copy.storedIn = storedIn;
    copy.unreadLifeEvents = unreadLifeEvents;
    return copy;
}

bool RadixHoroscope::hasCurrentId() const
{
    // An id stamped 2 stops being current once the generation is 3. A stamp of 0 is accepted, so a
    // chart built without an id counts as current if it is given one later and the stamp is left
    // alone.
    return id && (storedIn == 0 || storedIn == Horoscopes::generation());
}

QString RadixHoroscope::toJson() const { return jsonText(toMap()); }

Json RadixHoroscope::toMap() const
{
    const auto stamp = [](const std::optional<QDateTime>& t) -> Json {
        return t ? Json(toStd(isoText(*t))) : Json(nullptr);
    };
    Json events = Json::array();
    for (const LifeEventPtr& e : lifeEvents)
        events.push_back(e->toMap());
    Json tagList = Json::array();
    for (const QString& t : tags)
        tagList.push_back(toStd(t));

    Json map = Json::object();
    map["id"] = id ? Json(*id) : Json(nullptr);
    map["remoteId"] = remoteId ? Json(*remoteId) : Json(nullptr);
    map["name"] = toStd(name());
    map["genderId"] = genderId;
    map["location"] = location.toMap();
    map["createdOn"] = stamp(created);
    map["modifiedOn"] = stamp(lastModified);
    map["lastOpenedOn"] = stamp(lastOpened);
    map["dateTime"] = toStd(dateTime.toIsoString());
    map["type"] = toStd(type);
    map["houseSystem"] = houseSystem;
    map["timeZoneType"] = timeZoneType.value();
    map["calendarType"] = calendarType == CalendarType::Julian ? 0 : 1;
    map["lifeEvents"] = events;
    map["tags"] = tagList;
    return map;
}

Json RadixHoroscope::stateForComparison() const
{
    // The map lacks these two texts, so a change to the note alone would go unnoticed if only the
    // maps were compared.
    Json state = toMap();
    state["description"] = toStd(description);
    state["note"] = toStd(note);
    return state;
}

RadixHoroscopePtr RadixHoroscope::inUse(const HoroscopePtr& current, SynastryPaintMode mode)
{
    if (!current)
        return nullptr;
    if (auto radix = std::dynamic_pointer_cast<RadixHoroscope>(current))
        return radix;
    // The outer chart is the one in use both for outerInner and for separated. A missing chart or
    // one of another kind gives null.
    if (auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current))
        return mode == SynastryPaintMode::innerOuter ? pair->inner : pair->outer;
    return nullptr;
}

// --- SynastryHoroscope ---

SynastryHoroscope::SynastryHoroscope(const RadixHoroscope& first, const RadixHoroscope& second)
    : Horoscope(QString(), QString(), false)
    , inner(std::make_shared<RadixHoroscope>(first.copyWith()))
    , outer(std::make_shared<RadixHoroscope>(second.copyWith()))
{
    // A half of a pair is saved as the chart it copies: without its description and note that
    // save would blank them in the database.
    inner->description = first.description;
    inner->note = first.note;
    outer->description = second.description;
    outer->note = second.note;
}

// Worked out at each call, so it follows a renamed half and a changed paint mode. Inner "Anna" and
// a nameless outer give "Anna - Unnamed" in English; outerInner swaps the two, while separated
// keeps the inner one first.
QString SynastryHoroscope::name() const
{
    const auto shown = [](const RadixHoroscopePtr& chart) {
        const QString n = chart ? chart->name() : QString();
        return n.isEmpty() ? Texts::pick(QStringLiteral("Névtelen"), QStringLiteral("Unnamed")) : n;
    };
    const QString first = shown(inner);
    const QString second = shown(outer);
    return paintMode == SynastryPaintMode::outerInner ? second + QStringLiteral(" - ") + first
                                                      : first + QStringLiteral(" - ") + second;
}

// The format carries no zone, so UTC is marked by hand: 5 March 2024, 07:08:09 UTC becomes
// "2024-03-05T07:08:09.000Z". Any other time is written in its own clock fields, without an
// offset.
QString isoText(const QDateTime& stamp)
{
    const QString fields = stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return stamp.timeSpec() == Qt::UTC ? fields + QLatin1Char('Z') : fields;
}

} // namespace orvelle
