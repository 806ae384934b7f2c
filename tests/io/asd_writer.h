/*
 * Builds the bytes of an AstroSky collection for tests: plain structs hold the field values, with
 * defaults that fill a complete sheet, and AsdWriter turns them into nested records. Control runs
 * from collection through sheet and event down to the small value methods, which append to one
 * shared NrbfWriter. Nothing is sorted or patched afterwards, so the order in which the member
 * callbacks run is the order of the bytes. The constructor writes the header and collection writes
 * the end record, so one writer serves for one collection call.
 */
#pragma once
// AstroSky collections as MS-NRBF object graphs, the way a .NET list of data sheets serialises:
// objects as ClassWithMembers records whose members are records of their own.
#include "nrbf_writer.h"

#include <QList>
#include <functional>
#include <optional>
#include <utility>

namespace orvelle::test {

struct AsdDate {
    int year = 1961, month = 4, day = 12, hour = 9, minute = 7, second = 0;
    // An unset flag leaves its member out of the written class altogether, while false writes the
    // member with that value.
    std::optional<bool> bc;
    std::optional<bool> gregorian;
};

struct AsdEvent {
    int type = 2;
    AsdDate date{2001, 3, 4, 5, 6, 7};
    double lon = 18.23, lat = 46.07;
    QString notes;
};

struct AsdSheet {
    QString name = QStringLiteral("Anna");
    std::optional<int> gender = 1;
    std::optional<int> type = 0;
    AsdDate zone;
    // One hour behind the default zone time (08:07 against 09:07), which a reader taking the
    // difference sees as 3600 seconds. Change both dates together to keep that offset.
    AsdDate gmt{1961, 4, 12, 8, 7, 0};
    double lon = 19.04, lat = 47.5;
    QString locality = QStringLiteral("Budapest"), country = QStringLiteral("Magyarország");
    QString notes, address, email, telephone;
    // Unset still writes the timeZone object, but with no type member in it.
    std::optional<int> zoneType = 1;
    QList<AsdEvent> events;
    // When set, a string takes the place of the event list and events is not written.
    bool eventsMalformed = false;
};

// Writes objects as ClassWithMembers records whose members are records of their own.
class AsdWriter {
public:
    AsdWriter() { m_w.header().library(2, QStringLiteral("AstroSky")); }

    // A list object of _items, _size, _version; the items are written by the callback.
    void list(const QString& className, qint32 size, qint32 length, const std::function<void()>& items)
    {
        // _items is named first, so the array must follow the class record at once, with _size and
        // _version after the last element. The callback has to append exactly length elements: the
        // array carries a count and no end mark, so a wrong number shifts whatever follows.
        m_w.classWithMembers(id(), className, {"_items", "_size", "_version"});
        m_w.objectArray(id(), length);
        items();
        m_w.primitiveInt32(size).primitiveInt32(1);
    }
    void object(const QString& className, const QList<std::pair<QString, std::function<void()>>>& members)
    {
        // The class record carries the names before any value, and values are matched to names by
        // position. Hence two passes over the same list, in the same order.
        QStringList names;
        for (const auto& m : members)
            names << m.first;
        m_w.classWithMembers(id(), className, names);
        for (const auto& m : members)
            m.second();
    }
    void text(const QString& s) { m_w.objectString(id(), s); }
    void integer(qint32 v) { m_w.primitiveInt32(v); }
    void real(double v) { m_w.primitiveDouble(v); }
    // An enum is an object of its own around one integer, so it takes an id, which a bare integer
    // does not.
    void enumeration(int v) { object(QStringLiteral("ASTRO.Enum"), {{"value__", [=, this] { integer(v); }}}); }
    void null() { m_w.null(); }

    void date(const AsdDate& d)
    {
        // The lambdas capture d by value, and object runs them before it returns.
        QList<std::pair<QString, std::function<void()>>> m{{"year", [=, this] { integer(d.year); }},
                                                           {"month", [=, this] { integer(d.month); }},
                                                           {"day", [=, this] { integer(d.day); }},
                                                           {"hour", [=, this] { integer(d.hour); }},
                                                           {"min", [=, this] { integer(d.minute); }},
                                                           {"sec", [=, this] { integer(d.second); }}};
        if (d.bc)
            m.append({"bc", [=, this] { m_w.primitiveBool(*d.bc); }});
        if (d.gregorian)
            m.append({"gregorian", [=, this] { m_w.primitiveBool(*d.gregorian); }});
        object(QStringLiteral("ASTRO.DateTime"), m);
    }
    void geo(double lon, double lat, const QString& locality, const QString& country)
    {
        object(QStringLiteral("ASTRO.Geo"), {{"lonDec", [=, this] { real(lon); }},
                                             {"latDec", [=, this] { real(lat); }},
                                             {"locality", [=, this] { text(locality); }},
                                             {"country", [=, this] { text(country); }}});
    }
    void event(const AsdEvent& e)
    {
        object(QStringLiteral("ASTRO.EventItem"),
               {{"eventType", [=, this] { enumeration(e.type); }},
                {"notes", [=, this] { text(e.notes); }},
                {"spaceTime", [=, this] {
                     // An event carries zoneDateTime alone; a sheet's ASTRO.DT has gmtDateTime as
                     // well.
                     object(QStringLiteral("ASTRO.SpaceTime"),
                            {{"dateTime", [=, this] { object(QStringLiteral("ASTRO.DT"), {{"zoneDateTime", [=, this] { date(e.date); }}}); }},
                             {"geo", [=, this] { geo(e.lon, e.lat, QStringLiteral("Pécs"), QString()); }}});
                 }}});
    }
    void sheet(const AsdSheet& s)
    {
        object(QStringLiteral("ASTRO.DataSheet"),
               {{"person", [=, this] {
                     QList<std::pair<QString, std::function<void()>>> p{
                         {"name", [=, this] { text(s.name); }},
                         {"notes", [=, this] { text(s.notes); }},
                         {"address", [=, this] { text(s.address); }},
                         {"eMail", [=, this] { text(s.email); }},
                         {"telephoneNumber", [=, this] { text(s.telephone); }},
                         {"spaceTime", [=, this] {
                              QList<std::pair<QString, std::function<void()>>> st{
                                  {"dateTime", [=, this] {
                                       object(QStringLiteral("ASTRO.DT"), {{"zoneDateTime", [=, this] { date(s.zone); }},
                                                                           {"gmtDateTime", [=, this] { date(s.gmt); }}});
                                   }},
                                  {"geo", [=, this] { geo(s.lon, s.lat, s.locality, s.country); }},
                                  {"timeZone", [=, this] {
                                       if (s.zoneType)
                                           object(QStringLiteral("ASTRO.TZ"), {{"type", [=, this] { enumeration(*s.zoneType); }}});
                                       else
                                           object(QStringLiteral("ASTRO.TZ"), {});
                                   }}};
                              object(QStringLiteral("ASTRO.SpaceTime"), st);
                          }}};
                     // Gender and type are appended only when set, so an unset one is missing from
                     // the class's names and is not written as null.
                     if (s.gender)
                         p.append({"gender", [=, this] { enumeration(*s.gender); }});
                     if (s.type)
                         p.append({"type", [=, this] { enumeration(*s.type); }});
                     object(QStringLiteral("ASTRO.Person"), p);
                 }},
                {"events", [=, this] {
                     object(QStringLiteral("ASTRO.Events"), {{"eventList", [=, this] {
                                                                  // The wrong kind of value sits under the right
                                                                  // member name, so the graph stays readable as
                                                                  // records while the list is not a list.
                                                                  if (s.eventsMalformed) {
                                                                      text(QStringLiteral("not a list"));
                                                                      return;
                                                                  }
                                                                  list(QStringLiteral("System.Collections.Generic.List`1[[ASTRO.EventItem]]"),
                                                                       qint32(s.events.size()), qint32(s.events.size()), [=, this] {
                                                                           for (const AsdEvent& e : s.events)
                                                                               event(e);
                                                                       });
                                                              }}});
                 }}});
    }

    // The size argument changes the _size member alone; the array length stays the number of
    // sheets. One sheet with size 2 thus claims an element the array does not have. An empty
    // optional writes a null record that keeps its place in the array.
    QByteArray collection(const QList<std::optional<AsdSheet>>& sheets, std::optional<qint32> size = std::nullopt)
    {
        list(QStringLiteral("System.Collections.Generic.List`1[[ASTRO.DataSheet, AstroSky]]"),
             size.value_or(qint32(sheets.size())), qint32(sheets.size()), [&] {
                 for (const auto& s : sheets)
                     s ? sheet(*s) : null();
             });
        m_w.messageEnd();
        return m_w;
    }

private:
    // An object takes its id before its members are written, so ids rise in the order of the
    // records and none is given twice.
    qint32 id() { return m_next++; }
    NrbfWriter m_w;
    qint32 m_next = 1;
};

} // namespace orvelle::test
