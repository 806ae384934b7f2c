#pragma once
// The application-wide bus of named events, and the records the open-chart manager and the
// close manager publish on their own streams.
#include "storage/stream.h"

#include <QList>
#include <QString>
#include <any>
#include <memory>

namespace orvelle {

class Horoscope;
class RadixHoroscope;
using HoroscopePtr = std::shared_ptr<Horoscope>;
using RadixHoroscopePtr = std::shared_ptr<RadixHoroscope>;

// One message of the bus. The payload's type depends on the name (a chart travels as
// HoroscopePtr, a year as int, the transits frame's flag map as Json).
struct Event {
    QString name;
    std::any data;

    bool hasData() const { return data.has_value(); }
    // The payload as T, or nullptr when it is absent or of another type.
    template <class T>
    const T* as() const
    {
        return std::any_cast<T>(&data);
    }
};

// Raise by name from anywhere on the UI thread; every subscriber sees every event and picks
// the names it handles. Delivery follows the rules of Stream: never inside trigger, in the
// order raised, and only to subscriptions that existed when the event was raised.
class Events {
public:
    static void trigger(const QString& name, std::any data = {});
    static Subscription on(std::function<void(const Event&)> listener);

private:
    static Stream<Event>& bus();
};

// The payload of one "horoscope.saved" for many charts stored at once (an import): they are
// announced as one change, so the recent list and what shows it are read and built once.
using SavedCharts = QList<HoroscopePtr>;

// Published when a chart joins the open charts; `silent` when it did not become current.
struct HoroscopeOpenEvent {
    HoroscopePtr horoscope;
    bool silent = false;
};

// Published when another chart becomes current; `previous` is null when none was current.
struct SwitchEvent {
    HoroscopePtr horoscope;
    HoroscopePtr previous;
};

// Published before a radix chart is closed. Listeners share one record and set `cancel`
// to keep the chart, so it travels as a shared pointer.
struct BeforeCloseEvent {
    bool cancel = false;
    RadixHoroscopePtr horoscope;
};
using BeforeCloseEventPtr = std::shared_ptr<BeforeCloseEvent>;

} // namespace orvelle
