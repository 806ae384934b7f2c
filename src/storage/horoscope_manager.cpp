#include "storage/horoscope_manager.h"
#include "core/json.h"
#include "storage/horoscopes.h"

#include "core/text/texts.h"

#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/db.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "storage/chart_export.h"
#include "storage/chart_list_query.h"
#include "storage/chart_list_reader.h"
#include "storage/close_manager.h"
#include "storage/horoscope_store.h"

#include <QHash>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace orvelle {

namespace {

struct State {
    QList<HoroscopePtr> horoscopes;
    HoroscopePtr current;
    QList<RadixHoroscopePtr> recent;
    Subscription bus;
    // Open charts whose results predate the last settings change; recomputed when switched to.
    QSet<const Horoscope*> stale;
    // The opened stamps (seconds) this window wrote to rows of the database in use, as long as
    // nothing else has written them since: a save that writes a row's stamp unchanged leaves the
    // recent list's order as it was.
    QHash<qint64, qint64> ownStamps;
    quint64 ownStampsIn = 0;
};

State& state()
{
    static State s;
    return s;
}

const QString kNoChartTitle = QStringLiteral("Orvelle");

CalculationResult compute(const RadixHoroscope& h) { return Calc::radixFromHoroscope(h.chartFields()); }

void recomputeIfStale(const HoroscopePtr& chart)
{
    State& s = state();
    if (!s.stale.remove(chart.get()))
        return;
    if (auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart)) {
        radix->result = compute(*radix);
    } else if (auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart)) {
        for (const RadixHoroscopePtr& half : {pair->inner, pair->outer})
            if (half && half->result)
                half->result = compute(*half);
    }
}

qsizetype indexOf(const HoroscopePtr& chart)
{
    const auto& list = state().horoscopes;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].get() == chart.get())
            return i;
    return -1;
}

// Every radix chart open on its own or as a pair's half, with the open chart that holds it.
template <class Visit>
void eachOpenRadix(Visit&& visit)
{
    for (const HoroscopePtr& h : state().horoscopes) {
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h)) {
            visit(h, radix);
        } else if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(h)) {
            for (const RadixHoroscopePtr& half : {pair->inner, pair->outer})
                if (half)
                    visit(h, half);
        }
    }
}

// A chart saved through another road (the browser's editor, another open copy) replaces the open
// copies of its row, so that no copy keeps the old form and later writes it back. A copy with unsaved
// changes keeps them: those are the user's own work.
void takeSaved(const RadixHoroscopePtr& saved)
{
    if (!saved || !saved->hasCurrentId())
        return;
    QList<HoroscopePtr> changed;
    eachOpenRadix([&](const HoroscopePtr& holder, const RadixHoroscopePtr& copy) {
        // The same id in a file kept aside since names another chart.
        if (copy.get() == saved.get() || copy->id != saved->id || !copy->hasCurrentId())
            return;
        if (copy->isModified) {
            qCInfo(lcStorage).noquote()
                << QStringLiteral("An open copy of chart %1 keeps its unsaved changes").arg(*saved->id);
            return;
        }
        const std::optional<QDateTime> opened = copy->lastOpened;
        *copy = *saved;
        copy->lastOpened = opened;
        if (!changed.contains(holder))
            changed << holder;
    });
    for (const HoroscopePtr& h : changed) {
        if (h.get() == state().current.get())
            App::setTitle(h->name());
        HoroscopeManager::triggerChanged(h);
    }
}

// An import announces tens of thousands of charts at once: only those whose row is open are
// taken, found by their ids, without a handle made of every one.
void takeSavedMany(const SavedCharts& many)
{
    QSet<qint64> open;
    eachOpenRadix([&](const HoroscopePtr&, const RadixHoroscopePtr& copy) {
        if (copy->hasCurrentId())
            open.insert(*copy->id);
    });
    if (open.isEmpty())
        return;
    for (const HoroscopePtr& each : many) {
        const auto* radix = dynamic_cast<const RadixHoroscope*>(each.get());
        if (radix && radix->id && open.contains(*radix->id))
            takeSaved(std::static_pointer_cast<RadixHoroscope>(each));
    }
}

void rememberOwnStamp(qint64 id, const QDateTime& opened)
{
    State& s = state();
    if (s.ownStampsIn != Horoscopes::generation()) {
        s.ownStamps.clear();
        s.ownStampsIn = Horoscopes::generation();
    }
    s.ownStamps.insert(id, HoroscopeStore::stampSeconds(opened));
}

// The record the recent list would read back for a saved chart: a light one, as the list reads.
RadixHoroscopePtr listRecord(const RadixHoroscope& saved)
{
    auto record = std::make_shared<RadixHoroscope>(saved);
    record->result.reset();
    record->lifeEvents.clear();
    record->primaryCorrectionSearch.reset();
    record->otherKindOfSearch.reset();
    record->stateBeforeAdoption.reset();
    record->isModified = false;
    return record;
}

// A saved chart that the recent list holds, stored with the opened stamp its row had, leaves the
// list's order as it is: its record takes its entry without the list being read again.
bool recentTakesSaved(const RadixHoroscopePtr& chart)
{
    State& s = state();
    if (!chart || !chart->id || !chart->hasCurrentId() || !chart->lastOpened || s.ownStampsIn != Horoscopes::generation())
        return false;
    const auto own = s.ownStamps.constFind(*chart->id);
    if (own == s.ownStamps.constEnd() || *own != HoroscopeStore::stampSeconds(*chart->lastOpened))
        return false;
    QList<RadixHoroscopePtr> recent = s.recent;
    const auto at =
        std::find_if(recent.begin(), recent.end(), [&](const RadixHoroscopePtr& r) { return r && r->id == chart->id; });
    if (at == recent.end())
        return false;
    *at = listRecord(*chart);
    HoroscopeManager::showRecent(recent);
    return true;
}

} // namespace

namespace {

// Read as the chart list reads them, so that a chart it leaves out (and open refuses) is not
// offered here either; the list is read at every start and a damaged row must not stop it.
QList<RadixHoroscopePtr> recentRead()
{
    SqlText query = ChartListQuery::select(Json::object());
    query.sql += QStringLiteral(" ORDER BY h.last_opened_on DESC LIMIT 5");
    return ChartListReader::read(query, QStringLiteral("Recent list"), ChartListReader::Order::asSelected);
}

} // namespace

void HoroscopeManager::init(const std::function<bool(const QString& file, const QString& reason)>& askKeepAside)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("HoroscopeManager init");
    // The first reads of every page of the charts a start makes: the start-up check of the whole
    // file runs only when the file changed, and the damage of a failing disk changes neither its
    // size, its time nor its change counter.
    const auto firstReads = [] {
        if (!Horoscopes::isReadOnly()) {
            // The recent list sorts by this column; the index is an addition older files accept.
            SQLite::Database db = DB::open(DB::horoscopesFile);
            db.exec("CREATE INDEX IF NOT EXISTS horoscopes_last_opened_idx ON horoscopes (last_opened_on)");
        }
        return recentRead();
    };
    QList<RadixHoroscopePtr> recent;
    try {
        // A file that awaits a recovery it cannot have here (start-up told so) lists nothing; the
        // lists say why as they meet it.
        if (!Horoscopes::isReadOnly() || DB::pendingRecovery(DB::horoscopesFile).isEmpty())
            recent = firstReads();
    } catch (const std::exception& e) {
        if (!Horoscopes::replaceDamaged(e, askKeepAside))
            throw;
        recent = firstReads();
    }
    State& s = state();
    s.recent = std::move(recent);
    s.bus.cancel();
    s.bus = Events::on([](const Event& e) {
        if (e.name == QLatin1String("settings.changed")) {
            for (const HoroscopePtr& h : state().horoscopes)
                state().stale.insert(h.get());
            const HoroscopePtr current = state().current;
            if (std::dynamic_pointer_cast<RadixHoroscope>(current)) {
                reCalculate();
            } else if (current) {
                // A pair on screen is recomputed now too, not only when switched to again.
                recomputeIfStale(current);
                triggerChanged(current);
            }
        } else if (e.name == QLatin1String("sync.ready")) {
            // The merge may have written the stamps of any row.
            state().ownStamps.clear();
            reloadRecent();
        } else if (e.name == QLatin1String("horoscope.saved")) {
            if (const SavedCharts* many = e.as<SavedCharts>()) {
                // An import's new charts hold no stamp of ours: the list is read again.
                takeSavedMany(*many);
                reloadRecent();
                return;
            }
            const HoroscopePtr* one = e.as<HoroscopePtr>();
            const RadixHoroscopePtr saved = one ? std::dynamic_pointer_cast<RadixHoroscope>(*one) : nullptr;
            takeSaved(saved);
            if (!recentTakesSaved(saved)) {
                // A save may have written a stamp of its own over one of ours.
                if (saved && saved->id)
                    state().ownStamps.remove(*saved->id);
                reloadRecent();
            }
        }
    });
    onRecentListRefreshed().add(true);
}

void HoroscopeManager::takeSavedVersion(const RadixHoroscopePtr& saved)
{
    takeSaved(saved);
}

void HoroscopeManager::reloadRecent()
{
    showRecent(getRecentList());
}

void HoroscopeManager::open(const RadixHoroscopePtr& chart)
{
    chart->result = compute(*chart);
    openCalculated(chart);
}

RadixHoroscopePtr HoroscopeManager::calculate(RadixHoroscope edited, const RadixHoroscopePtr& chart)
{
    edited.result = compute(edited);
    if (edited.timeZoneType != TimeZoneType::MANUAL) {
        const CalculationResult& r = *edited.result;
        edited.location.timezoneOffset =
            int((r.dateTime.toMSecsSinceEpoch() - r.gmt.time.toMSecsSinceEpoch()) / 1000);
    }
    if (!chart)
        return std::make_shared<RadixHoroscope>(std::move(edited));
    *chart = std::move(edited);
    state().stale.remove(chart.get());
    return chart;
}

namespace {

// A chart never stored (a new transit) has no row to stamp; a read-only database is not written.
// True when the stamp is written now.
bool writeOpenedStamp(std::optional<qint64> id, const QDateTime& opened)
{
    if (!id || Horoscopes::isReadOnly())
        return false;
    // The window does not wait for a sync's merge of thousands of charts: the stamp follows it.
    const std::shared_ptr<void> turn = HoroscopeStore::turnBesideMerge([id, opened] {
        // The recent list was read without this stamp meanwhile: it is read again with it.
        if (writeOpenedStamp(id, opened))
            HoroscopeManager::showRecent(HoroscopeManager::getRecentList());
    });
    if (!turn)
        return false;
    // A file vouched for stays so through this write of ours: the next start need not read it.
    const HoroscopeStore::OwnWrite own;
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement update(db, "UPDATE horoscopes SET last_opened_on = ? WHERE id = ?");
    update.bind(1, static_cast<int64_t>(HoroscopeStore::stampSeconds(opened)));
    update.bind(2, static_cast<int64_t>(*id));
    update.exec();
    return true;
}

} // namespace

void HoroscopeManager::openCalculated(const RadixHoroscopePtr& chart)
{
    state().stale.remove(chart.get());
    chart->lastOpened = QDateTime::currentDateTime();
    add(chart);
    if (writeOpenedStamp(chart->id, *chart->lastOpened) && chart->hasCurrentId())
        rememberOwnStamp(*chart->id, *chart->lastOpened);
    reloadRecent();
}

RadixHoroscopePtr HoroscopeManager::openStored(qint64 id, const std::function<void(const RadixHoroscopePtr&)>& before)
{
    // A second copy would take edits of its own, and a save of either would lose the other's.
    if (const RadixHoroscopePtr open = openCopyOf(id)) {
        if (before)
            before(open);
        if (open != state().current)
            switchTo(open);
        return open;
    }
    const RadixHoroscopePtr chart = RadixHoroscope::open(id);
    if (before)
        before(chart);
    HoroscopeManager::open(chart);
    return chart;
}

HoroscopeManager::OpenStamp HoroscopeManager::stampOpened(std::optional<qint64> id, const QDateTime& opened)
{
    OpenStamp stamp{opened, std::nullopt};
    stamp.written = writeOpenedStamp(id, stamp.opened);
    stamp.recent = getRecentList();
    return stamp;
}

void HoroscopeManager::showRecent(const QList<RadixHoroscopePtr>& recent)
{
    state().recent = recent;
    onRecentListRefreshed().add(true);
}

void HoroscopeManager::openCalculated(const RadixHoroscopePtr& chart, const OpenStamp& stamp)
{
    state().stale.remove(chart.get());
    chart->lastOpened = stamp.opened;
    add(chart);
    if (stamp.written && stamp.recent && chart->id && chart->hasCurrentId())
        rememberOwnStamp(*chart->id, stamp.opened);
    if (stamp.recent)
        showRecent(*stamp.recent);
}

void HoroscopeManager::add(const HoroscopePtr& chart, std::optional<qsizetype> index, bool silent)
{
    auto& list = state().horoscopes;
    if (!index)
        list.append(chart);
    else
        list.insert(std::clamp<qsizetype>(*index, 0, list.size()), chart);

    const HoroscopeOpenEvent event{chart, silent};
    onOpen().add(event);
    Events::trigger(QStringLiteral("horoscope.opened"), event);
    if (!silent)
        switchTo(chart, state().current);
}

void HoroscopeManager::switchTo(const HoroscopePtr& chart, const HoroscopePtr& previous)
{
    State& s = state();
    const HoroscopePtr before = previous ? previous : s.current;
    // A chart left in the background while the settings changed must not show old results.
    recomputeIfStale(chart);
    s.current = chart;
    App::setTitle(chart->name());
    onSwitch().add(SwitchEvent{chart, before});
    onChange().add(chart);
    Events::trigger(QStringLiteral("horoscope.switched"), chart);
}

void HoroscopeManager::reorder(qsizetype from, qsizetype to)
{
    auto& list = state().horoscopes;
    if (list.isEmpty())
        return;
    const HoroscopePtr moved = list.takeAt(std::clamp<qsizetype>(from, 0, list.size() - 1));
    list.insert(std::clamp<qsizetype>(to, 0, list.size()), moved);
}

void HoroscopeManager::newTransit(const std::optional<ChartDateTime>& dateTime,
                                  const std::optional<GeoLocation>& location, const InstantClock& clock)
{
    RadixHoroscope::Options o;
    const GeoLocation place = location ? *location : App::settings().defaultLocation;
    o.location = place;
    ChartDateTime moment;
    if (dateTime) {
        moment = *dateTime;
    } else {
        // The instant as the clock of the chart's place under the chart's own rule, so that the
        // chart computes back to this very instant.
        moment = ChartClock::present(o.timeZoneType, place.position, place.timezone, place.timezoneOffset, clock);
    }
    o.name = Texts::pick(QStringLiteral("Tranzit - "), QStringLiteral("Transit - ")) + DateTimeExtension::YYMMDD(moment);
    o.isModified = true;
    open(std::make_shared<RadixHoroscope>(moment, std::move(o)));
}

void HoroscopeManager::reCalculate()
{
    auto radix = std::dynamic_pointer_cast<RadixHoroscope>(state().current);
    if (!radix)
        return;
    radix->result = compute(*radix);
    state().stale.remove(radix.get());
    onChange().add(radix);
    Events::trigger(QStringLiteral("horoscope.changed"), HoroscopePtr(radix));
}

void HoroscopeManager::triggerChanged(const HoroscopePtr& chart)
{
    const HoroscopePtr h = chart ? chart : state().current;
    if (!h)
        return;
    onChange().add(h);
    Events::trigger(QStringLiteral("horoscope.changed"), h);
}

RadixHoroscopePtr HoroscopeManager::openCopyOf(std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    const auto isCopy = [&](const RadixHoroscopePtr& r) { return r && r->id == id && r->hasCurrentId(); };
    const auto current = std::dynamic_pointer_cast<RadixHoroscope>(state().current);
    if (isCopy(current))
        return current;
    for (const HoroscopePtr& h : state().horoscopes)
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h); isCopy(radix))
            return radix;
    return nullptr;
}

void HoroscopeManager::triggerChangedHolding(const RadixHoroscopePtr& chart)
{
    QList<HoroscopePtr> holders;
    eachOpenRadix([&](const HoroscopePtr& holder, const RadixHoroscopePtr& r) {
        if (r.get() == chart.get() && !holders.contains(holder))
            holders << holder;
    });
    for (const HoroscopePtr& h : holders) {
        if (h.get() == state().current.get())
            App::setTitle(h->name());
        triggerChanged(h);
    }
}

void HoroscopeManager::close(const HoroscopePtr& chart, bool force)
{
    const HoroscopePtr h = chart ? chart : state().current;
    // A close asked for twice (a second click while the first was under way) finds nothing.
    if (!h || indexOf(h) < 0)
        return;
    auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h);
    if (!radix || force)
        _close(h);
    else
        CloseManager::tryClose(radix);
}

void HoroscopeManager::_close(const HoroscopePtr& chart)
{
    State& s = state();
    const qsizetype i = indexOf(chart);
    if (i < 0)
        return;
    const qsizetype n = s.horoscopes.size();
    s.horoscopes.removeAt(i);
    s.stale.remove(chart.get());
    if (s.horoscopes.isEmpty()) {
        s.current = nullptr;
        App::setTitle(kNoChartTitle);
    } else if (s.current.get() == chart.get()) {
        switchTo(s.horoscopes.at(std::min(i, n - 2)), chart);
    }
    onClose().add(chart);
    Events::trigger(QStringLiteral("horoscope.closed"), chart);
}

void HoroscopeManager::closeAll()
{
    State& s = state();
    for (const HoroscopePtr& h : s.horoscopes)
        onClose().add(h);
    s.horoscopes.clear();
    s.stale.clear();
    s.current = nullptr;
    App::setTitle(kNoChartTitle);
}

QList<HoroscopePtr> HoroscopeManager::holdingStoredExcept(const QList<qint64>& keep)
{
    QList<HoroscopePtr> out;
    eachOpenRadix([&](const HoroscopePtr& holder, const RadixHoroscopePtr& r) {
        if (r->id && !keep.contains(*r->id) && !out.contains(holder))
            out << holder;
    });
    return out;
}

void HoroscopeManager::closeStoredExcept(const QList<qint64>& keep)
{
    for (const HoroscopePtr& h : holdingStoredExcept(keep))
        close(h, true);
    // The list named rows of the file set aside: a click would open another chart of the new one.
    try {
        reloadRecent();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Recent list not read: ") + QString::fromUtf8(e.what());
        state().recent.clear();
        onRecentListRefreshed().add(true);
    }
    onDatabaseReplaced().add(true);
}

bool HoroscopeManager::databaseReplaced()
{
    QList<HoroscopePtr> changed;
    eachOpenRadix([&](const HoroscopePtr& holder, const RadixHoroscopePtr& r) {
        if (!r->id || r->storedIn == Horoscopes::generation())
            return;
        qCInfo(lcStorage).noquote()
            << QStringLiteral("Open chart %1 is not in the new chart database: marked unsaved").arg(*r->id);
        r->id.reset();
        r->storedIn = 0;
        r->isModified = true;
        if (!changed.contains(holder))
            changed << holder;
    });
    for (const HoroscopePtr& h : changed)
        triggerChanged(h);
    try {
        reloadRecent();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Recent list not read: ") + QString::fromUtf8(e.what());
    }
    onDatabaseReplaced().add(true);
    return !changed.isEmpty();
}

QList<HoroscopePtr> HoroscopeManager::modifiedStored()
{
    QList<HoroscopePtr> out;
    eachOpenRadix([&](const HoroscopePtr& holder, const RadixHoroscopePtr& r) {
        if (r->id && (r->isModified || holder->isModified) && !out.contains(holder))
            out << holder;
    });
    return out;
}

namespace {

// An OR of terms is read as up to four statements side by side, as many as the whole table's
// runs, also on two or three cores: the terms cost very differently (a tag's few rows against
// a scan of every planet row), and split no further than the cores, the heaviest shared its
// statement and set the time. On one core, where they would only take turns, as one.
qsizetype sideBySide() { return usableCores() > 1 ? 4 : 1; }

// A statement for each clause of an OR's, made by `select`.
QList<SqlText> statementsOf(const QList<SqlText>& clauses, SqlText (*select)(const SqlText&))
{
    QList<SqlText> queries;
    for (const SqlText& clause : clauses)
        queries.append(select(clause));
    return queries;
}

} // namespace

QList<RadixHoroscopePtr> HoroscopeManager::all(const Json& filter)
{
    // Reading the filter comes first: a filter that cannot be read runs no SQL.
    const QList<SqlText> clauses = ChartListQuery::alternatives(filter, sideBySide());
    return HoroscopeStore::checkedRead([&clauses] {
        if (clauses.size() > 1)
            return ChartListReader::readAny(statementsOf(clauses, &ChartListQuery::selectWhere));
        const bool whole = clauses.front().isEmpty();
        return ChartListReader::read(ChartListQuery::selectWhere(clauses.front()), QStringLiteral("Chart list"),
                                     ChartListReader::Order::byName,
                                     whole ? ChartListReader::Span::wholeTable : ChartListReader::Span::filtered);
    });
}

QList<RadixHoroscopePtr> HoroscopeManager::all() { return all(Json::object()); }

ChartListOrder HoroscopeManager::allOrder(const Json& filter)
{
    const QList<SqlText> clauses = ChartListQuery::alternatives(filter, sideBySide());
    return HoroscopeStore::checkedRead([&clauses] {
        if (clauses.size() > 1)
            return ChartListReader::readOrderAny(statementsOf(clauses, &ChartListQuery::selectOrderWhere));
        const bool whole = clauses.front().isEmpty();
        return ChartListReader::readOrder(ChartListQuery::selectOrderWhere(clauses.front()),
                                          whole ? ChartListReader::Span::wholeTable : ChartListReader::Span::filtered);
    });
}

ChartListOrder HoroscopeManager::allOrder() { return allOrder(Json::object()); }

QList<RadixHoroscopePtr> HoroscopeManager::records(const QList<qint64>& ids)
{
    return HoroscopeStore::checkedRead([&ids] { return ChartListReader::readIds(ids); });
}

QString HoroscopeManager::exportChanges(const std::optional<QDateTime>& since) { return ChartExport::write(since); }

QList<RadixHoroscopePtr> HoroscopeManager::getRecentList()
{
    return HoroscopeStore::checkedRead([] { return recentRead(); });
}

const QList<HoroscopePtr>& HoroscopeManager::horoscopes() { return state().horoscopes; }
HoroscopePtr HoroscopeManager::current() { return state().current; }
const QList<RadixHoroscopePtr>& HoroscopeManager::recent() { return state().recent; }
bool HoroscopeManager::isEmpty() { return state().horoscopes.isEmpty(); }

Stream<HoroscopeOpenEvent>& HoroscopeManager::onOpen()
{
    static Stream<HoroscopeOpenEvent> s;
    return s;
}
Stream<SwitchEvent>& HoroscopeManager::onSwitch()
{
    static Stream<SwitchEvent> s;
    return s;
}
Stream<HoroscopePtr>& HoroscopeManager::onChange()
{
    static Stream<HoroscopePtr> s;
    return s;
}
Stream<HoroscopePtr>& HoroscopeManager::onClose()
{
    static Stream<HoroscopePtr> s;
    return s;
}
Stream<bool>& HoroscopeManager::onRecentListRefreshed()
{
    static Stream<bool> s;
    return s;
}

Stream<bool>& HoroscopeManager::onDatabaseReplaced()
{
    static Stream<bool> s;
    return s;
}

void HoroscopeManager::reset()
{
    State& s = state();
    s.bus.cancel();
    s.bus = Subscription();
    s.horoscopes.clear();
    s.current = nullptr;
    s.recent.clear();
    s.stale.clear();
    s.ownStamps.clear();
}

} // namespace orvelle
