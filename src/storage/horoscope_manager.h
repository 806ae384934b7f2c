#pragma once
// The open charts: display order, the current chart, the recent list, and the streams that
// announce every change. UI thread only; every stream delivers after the publishing call.
#include "core/time/chart_date_time.h"
#include "core/places/geo_location.h"
#include "core/json_fwd.h"
#include "storage/chart_list_reader.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/stream.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace orvelle {

class HoroscopeManager {
public:
    // Start-up: logs "HoroscopeManager init", listens to the bus for the run ("settings.changed"
    // recomputes, "sync.ready" and "horoscope.saved" reload the recent list; a saved chart, or
    // each chart of a SavedCharts payload, also replaces the other open copies of its row that
    // hold no unsaved change), loads the recent list and announces it. Damage its first reads meet
    // goes to the question of the chart database's own start-up (Horoscopes::init): kept aside,
    // and the manager starts on the new file; without a question, an Error.
    static void init(const std::function<bool(const QString& file, const QString& reason)>& askKeepAside = {});
    // The other open copies of a saved version's row that hold no unsaved change take it now. For
    // a version that is not the chart itself (a copy saved later than asked for): the bus delivers
    // later, when a newer save of the row may have landed, and must not carry it over that.
    static void takeSavedVersion(const RadixHoroscopePtr& saved);

    // Computes the chart, stamps it as opened now, appends it as the current chart, stores the
    // stamp and reloads the recent list. A failing computation changes nothing.
    static void open(const RadixHoroscopePtr& chart);
    // Computes an edited chart (the editor's form written over a copy of the chart, or over a
    // new one) and only then makes it the chart: the given one changed in place, or a new one
    // when none is given. The offset of a chart on a zone or local time is the one the
    // computation found. A moment the engine cannot compute throws and changes nothing.
    static RadixHoroscopePtr calculate(RadixHoroscope edited, const RadixHoroscopePtr& chart = nullptr);
    // open() of a chart calculate() has just computed: stamped, appended and made current.
    static void openCalculated(const RadixHoroscopePtr& chart);
    // Opens the stored chart with this id, as every way of opening a chart by its id does: a
    // chart is open once, so its open copy (openCopyOf) is made current when there is one, else
    // its full record is read and opened. `before` is told of the chart first. An id with no row
    // is an Error, and nothing changes.
    static RadixHoroscopePtr openStored(qint64 id, const std::function<void(const RadixHoroscopePtr&)>& before = {});
    // What opening a stored chart writes and reads: its row stamped as opened at a moment, and
    // the recent list read after that (none when the write failed).
    struct OpenStamp {
        QDateTime opened;
        std::optional<QList<RadixHoroscopePtr>> recent;
        // The stamp was written then, not left to follow a merge.
        bool written = false;
    };
    // Writes the stamp of the chart's row as opened at `opened` (none without a row, or on a
    // read-only database) and reads the recent list, on connections of its own: callable from
    // any thread.
    static OpenStamp stampOpened(std::optional<qint64> id, const QDateTime& opened = QDateTime::currentDateTime());
    // The recent list as read after a stamp written apart (stampOpened), announced.
    static void showRecent(const QList<RadixHoroscopePtr>& recent);
    // openCalculated() of a chart whose stamp stampOpened() has written.
    static void openCalculated(const RadixHoroscopePtr& chart, const OpenStamp& stamp);
    // Puts a chart among the open ones (appended, or at the index, clamped to the list) and,
    // unless silent, makes it current.
    static void add(const HoroscopePtr& chart, std::optional<qsizetype> index = std::nullopt, bool silent = false);
    // Makes a chart current; previous defaults to the chart current now.
    static void switchTo(const HoroscopePtr& chart, const HoroscopePtr& previous = nullptr);
    // Moves an open chart; indexes are clamped to the list. Publishes nothing.
    static void reorder(qsizetype from, qsizetype to);
    // Opens a new, unsaved chart of a moment ("Tranzit - <date>"): now and the default place
    // unless given. Now is the present instant (from clock, else the computer's) read as the
    // place's civil time.
    static void newTransit(const std::optional<ChartDateTime>& dateTime = std::nullopt,
                           const std::optional<GeoLocation>& location = std::nullopt,
                           const InstantClock& clock = {});
    // Recomputes the current chart when it is a radix chart, and announces it.
    static void reCalculate();
    // Announces a change of the chart (default: the current one) without recomputing it.
    static void triggerChanged(const HoroscopePtr& chart = nullptr);
    // The open chart that is the stored chart with this id in the chart database in use (the
    // current one first, then in display order; a pair's halves are copies and not offered), or
    // none.
    static RadixHoroscopePtr openCopyOf(std::optional<qint64> id);
    // Announces a change of every open chart that is or holds this chart object.
    static void triggerChangedHolding(const RadixHoroscopePtr& chart);

    // Closes a chart (default: the current one). A radix chart closed without force goes
    // through the before-close handshake; a chart that is no longer open is left alone.
    static void close(const HoroscopePtr& chart = nullptr, bool force = false);
    // Closes every open chart at once, without the handshake.
    static void closeAll();
    // The open charts that are or hold a stored chart whose id is not in `keep`: what
    // closeStoredExcept closes, for the question asked before it.
    static QList<HoroscopePtr> holdingStoredExcept(const QList<qint64>& keep);
    // Closes, without the handshake, every open chart that is or holds a stored chart whose id is
    // not in `keep`: the charts of a chart database that was replaced. Unsaved charts stay open.
    // The recent list is read again from the database now in use, and the replacement announced.
    static void closeStoredExcept(const QList<qint64>& keep);
    // The chart database was replaced by a new one that holds none of its charts: every open
    // chart read from the old file (a pair's halves too) loses its id and is marked unsaved,
    // its holder is announced as changed, the recent list is read again, and the replacement
    // announced. Whether an open chart lost its id.
    static bool databaseReplaced();
    // The open charts that are or hold a stored chart with changes not yet saved.
    static QList<HoroscopePtr> modifiedStored();

    // The stored charts the filter map selects, as light records (no house system, life events
    // or result), ordered by trimmed name, date-time and id. A filter it cannot read is an
    // Error raised before any SQL runs.
    static QList<RadixHoroscopePtr> all(const Json& filter);
    static QList<RadixHoroscopePtr> all();
    // The order all(filter) gives, without the records: for a long list, its first rows can be
    // shown long before every record is made. Callable from any thread.
    static ChartListOrder allOrder(const Json& filter);
    static ChartListOrder allOrder();
    // The light records of these stored charts, each at its id's place (null where all() would
    // list none). Callable from any thread.
    static QList<RadixHoroscopePtr> records(const QList<qint64>& ids);
    // Writes "export.zip" of the charts changed or opened after the moment; returns its path.
    static QString exportChanges(const std::optional<QDateTime>& since = std::nullopt);

    // The five most recently opened stored charts as light records, read from the database; a
    // damaged row is left out with one log line.
    static QList<RadixHoroscopePtr> getRecentList();

    static const QList<HoroscopePtr>& horoscopes();
    static HoroscopePtr current();
    static const QList<RadixHoroscopePtr>& recent();
    static bool isEmpty();
    static bool isNotEmpty() { return !isEmpty(); }

    static Stream<HoroscopeOpenEvent>& onOpen();
    static Stream<SwitchEvent>& onSwitch();
    static Stream<HoroscopePtr>& onChange();
    static Stream<HoroscopePtr>& onClose();
    static Stream<bool>& onRecentListRefreshed();
    // Once each time the chart database in use is replaced (kept aside as damaged, set aside by a
    // sign-in or sign-out), after the open charts and the recent list follow it: the ids any list
    // holds may name no chart, or another, of the file now in use.
    static Stream<bool>& onDatabaseReplaced();

    // Closes everything silently and forgets the recent list and the bus subscription (tests).
    static void reset();

private:
    static void _close(const HoroscopePtr& chart);
    static void reloadRecent();
};

} // namespace orvelle
