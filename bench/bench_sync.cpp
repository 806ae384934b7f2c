// The merge of a synchronisation reply: 1,000 charts into a database of 1,000 (target: under 1 s);
// a reply of about 1 MB holding one entry of 1,000 MiB of zeros, and replies of one entry of a
// costly shape, refused with the process's peak memory over the refusal (target: under 300 MB);
// a first sync of 3,000 charts into the running window, with the window thread's longest turn
// meanwhile (target: under 16 ms); 10,000 charts merged with their rows, beside an import of as
// many; Ctrl+S after a sync at 50,000 charts (target: its longest turn under 16 ms); the notice of
// a reply's refused charts, built on the window's thread (target: within a frame, in bounded memory).
#include "window_session.h"
#include "app/composition_root.h"
#include "core/app.h"
#include "core/db.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "online/user.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"
#include "support/fake_http_server.h"
#include "support/zip_archive.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/window/app_drawer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPushButton>
#include <QThread>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>

using namespace orvelle;

namespace {

constexpr int kMergeCharts = 1000;

Json place()
{
    return Json::parse(R"({"city":"Szeged","country":"HU","longitude":{"degree":20,"minute":9,"second":0},
                           "latitude":{"degree":46,"minute":15,"second":0}})");
}

// kMergeCharts charts, linked to the local rows of the same ids; unlinked, as many as asked.
QByteArray replyZip(int charts = kMergeCharts, bool linked = true)
{
    QList<std::pair<QString, QByteArray>> entries;
    for (int i = 1; i <= charts; ++i) {
        Json c = Json::object();
        if (linked)
            c["localId"] = i;
        c["id"] = 10000 + i;
        c["name"] = "Chart " + std::to_string(i);
        c["genderId"] = i % 3;
        c["location"] = place();
        c["calendar"] = "g";
        c["dateTime"] = 2450000.5 + i;
        c["DST"] = 0;
        c["timezoneType"] = 0;
        c["timezone"] = 3600;
        c["modifiedOn"] = 1700000000 + i;
        c["lastOpenedOn"] = 1700000000;
        c["houseSystem"] = "P";
        c["description"] = "";
        c["note"] = "";
        c["tags"] = Json::array({"család", "munka"});
        Json event = Json::object();
        event["event"] = "Költözés";
        event["analogies"] = Json::array({4});
        event["priority"] = 1;
        event["determining"] = "d";
        event["approaching"] = 0;
        event["dateTime"] = 2451000 + i;
        event["location"] = place();
        c["lifeEvents"] = Json::array({event});
        // The planets under the program's own letters, as the rows our upload sent come back.
        Json planets = Json::array();
        for (int p = 0; p < 12; ++p)
            planets.push_back({{"planet", std::string(1, char('A' + p))}, {"position", p * 30.5},
                               {"zodiac", "a"}, {"decade", "b"}, {"house", p + 1}});
        c["planetPositions"] = planets;
        entries.append({QString::number(i) + QStringLiteral(".hor"), QByteArray::fromStdString(c.dump())});
    }
    return test::zipOf(entries);
}

void BM_SyncMerge(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Transaction t(db);
        SQLite::Statement st(db, "INSERT INTO horoscopes (id, name, date_time) VALUES (?, 'local', 2450000.5)");
        for (int i = 1; i <= kMergeCharts; ++i) {
            st.bind(1, i);
            st.exec();
            st.reset();
        }
        t.commit();
    }
    const QByteArray zip = replyZip();
    for (auto _ : state) {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        if (!Sync::merge(db, zip))
            state.SkipWithError("the merge rolled back");
    }
}
BENCHMARK(BM_SyncMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

// A first sync's merge of 10,000 charts into a new chart database, each with the rows a save
// computes for it, beside bench_import's BM_ImportTenThousandChartsWithTheirRows (target: no
// slower than that import). Counters: the charts stored, those with the computed house lords a
// save writes, and charts per second.
void BM_SyncMergeTenThousandChartsWithTheirRows(benchmark::State& state)
{
    constexpr int kCharts = 10000;
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    if (!App::hasSettings())
        App::setSettings(Settings());
    DB::initPath();
    const QByteArray zip = replyZip(kCharts, false);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(DB::path(DB::horoscopesFile));
        Horoscopes::init();
        state.ResumeTiming();
        {
            SQLite::Database db = DB::open(DB::horoscopesFile);
            if (!Sync::merge(db, zip))
                state.SkipWithError("the merge rolled back");
        }
        state.PauseTiming();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        state.counters["charts"] = db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
        state.counters["withRows"] =
            db.execAndGet("SELECT COUNT(DISTINCT horoscope_id) FROM house_lord_positions WHERE lord_type = 'H'").getInt();
        state.ResumeTiming();
    }
    state.counters["charts_per_s"] = benchmark::Counter(double(kCharts) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_SyncMergeTenThousandChartsWithTheirRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// A libzip source of `size` zero bytes, made as they are read.
struct Zeros {
    zip_uint64_t size;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

zip_int64_t zerosSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* z = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        z->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(length, z->size - z->offset);
        std::memset(data, 0, n);
        z->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&z->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&z->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

QByteArray zeroEntryZip(zip_uint64_t size)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    Zeros zeros{size};
    zip_source_t* entry = zip_source_function(archive, zerosSource, &zeros);
    const zip_int64_t index = zip_file_add(archive, "1.hor", entry, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    zip_close(archive);
    return test::bytesOf(out);
}

// The process's peak resident memory since the last reset, in MB (Linux).
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// The process's resident memory now, in MiB (Linux).
double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_SyncReplyOfOneHugeEntry(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    const QByteArray zip = zeroEntryZip(1000ULL * 1024 * 1024);
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        bool refused = false;
        try {
            Sync::merge(db, zip);
        } catch (const std::exception&) {
            refused = true;
        }
        peak = std::max(peak, peakMegabytes());
        if (!refused)
            state.SkipWithError("the reply was taken");
    }
    state.counters["reply_MB"] = double(zip.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peak;
    if (peak >= 300)
        state.SkipWithError("peak memory at 300 MB or above");
}
BENCHMARK(BM_SyncReplyOfOneHugeEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

// One entry as large as a chart may be, of a shape that is costly to hold: nested lists or objects
// level upon level, or a flat list of empty lists or of empty objects (target: every shape under
// 300 MB).
QByteArray costlyEntry(int shape)
{
    const qsizetype size = qsizetype(Sync::maxChartBytes);
    static const char* const pieces[] = {"[", "{\"a\":", "[],", "{},"};
    const bool flat = shape >= 2;
    QByteArray entry = flat ? QByteArray("[") : QByteArray();
    while (entry.size() < size - 4)
        entry += pieces[shape];
    if (flat)
        entry += shape == 2 ? "[]]" : "{}]";
    return entry;
}

void BM_SyncReplyOfOneCostlyShape(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    const QByteArray entry = costlyEntry(int(state.range(0)));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_file_add(archive, "1.hor", zip_source_buffer(archive, entry.constData(), zip_uint64_t(entry.size()), 0), 0);
    zip_close(archive);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    QByteArray zip(qsizetype(zip_source_tell(out)), Qt::Uninitialized);
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, zip.data(), zip_uint64_t(zip.size()));
    zip_source_close(out);
    zip_source_free(out);
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        const bool taken = Sync::merge(db, zip);
        peak = std::max(peak, peakMegabytes());
        if (taken)
            state.SkipWithError("the reply was taken");
    }
    state.counters["reply_KB"] = double(zip.size()) / 1024.0;
    state.counters["peak_rss_MB"] = peak;
    if (peak >= 300)
        state.SkipWithError("peak memory at 300 MB or above");
}
BENCHMARK(BM_SyncReplyOfOneCostlyShape)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

constexpr int kFirstSyncCharts = 3000;

// An account signed in to our own service, never synchronised before; signed out at its end.
struct SignedIn {
    explicit SignedIn(const test::FakeHttpServer& server)
    {
        App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
        App::keyStorage().remove(Sync::lastKey);
        User::id = 7;
        User::token = QStringLiteral("t");
    }
    ~SignedIn()
    {
        User::id = 0;
        User::token.clear();
        App::keyStorage().remove(OrvelApiConfig::hostKey);
        App::keyStorage().remove(Sync::lastKey);
    }
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;
};

// Our service on a thread of its own: writing its reply is no turn of the window's thread.
class ServerOnItsThread {
public:
    explicit ServerOnItsThread(const test::FakeHttpServer::Reply& reply)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_server = std::make_unique<test::FakeHttpServer>();
                m_server->setReply(reply);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerOnItsThread()
    {
        QMetaObject::invokeMethod(&m_context, [&] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerOnItsThread(const ServerOnItsThread&) = delete;
    ServerOnItsThread& operator=(const ServerOnItsThread&) = delete;
    const test::FakeHttpServer& server() const { return *m_server; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<test::FakeHttpServer> m_server;
};

// The program starts once in a process: the window benchmarks share the start and make their own
// windows. It ends before the application object does.
CompositionRoot& startedRoot()
{
    static CompositionRoot* root = [] {
        auto* r = new CompositionRoot;
        r->start();
        bench::beforeAppEnds().push_back([r] { delete r; });
        return r;
    }();
    return *root;
}

// A first sync on a new device, asked from the running window: the reply of a server of our own
// on 127.0.0.1 merged, every chart's derived rows computed, while a watchdog ticks on the window's
// thread. Counters: that thread's longest turn (CPU ms) and its gaps above 16 ms from the request
// to the outcome, the milliseconds until the outcome, and the resident memory before the sync and
// once it is over (what the merge freed is given back as it ends).
void BM_FirstSyncIntoTheWindow(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    const QByteArray zip = replyZip(kFirstSyncCharts, false);
    for (auto _ : state) {
        DB::initPath();
        QFile::remove(DB::path(DB::horoscopesFile));
        const ServerOnItsThread service({200, zip, "application/zip"});
        Watchdog dog;
        Session session(dog);
        CompositionRoot& root = startedRoot();
        // A start made for another benchmark: the new device's empty database as a start makes it.
        Horoscopes::init();
        std::unique_ptr<MyApp> window = root.createWindow();
        window->resize(1600, 1000);
        const SignedIn account(service.server());
        dog.start();
        session.step(QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); }, 600);
        std::optional<std::optional<QString>> outcome;
        const double before = residentMiB();
        const double ms = session.step(
            QStringLiteral("sync"),
            [&] { Sync::horoscopes([&](const std::optional<QString>& error) { outcome = error; }); },
            [&] { return outcome.has_value(); });
        if (!outcome || *outcome)
            state.SkipWithError(outcome && *outcome ? qPrintable(**outcome) : "the sync never ended");
        int stalls = 0;
        for (const Stall& s : dog.stalls())
            stalls += s.step == QStringLiteral("sync");
        state.counters["charts"] = kFirstSyncCharts;
        state.counters["sync_ms"] = ms;
        state.counters["sync_longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("sync"));
        state.counters["sync_stalls_over_16ms"] = stalls;
        state.counters["rss_before_mib"] = before;
        state.counters["rss_after_mib"] = residentMiB();
        window.reset();
    }
}
BENCHMARK(BM_FirstSyncIntoTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

namespace {

// Ctrl+S on a chart of a profile of 50,000 after a start-up sync that brought 10 charts, and once
// more after that save's own sync (target: the window thread's longest turn under 16 ms of CPU in
// either, as a save costs without an account). Counters: that turn in each save, and the gaps
// above 16 ms.
void BM_SaveAfterASyncAtFiftyThousand(benchmark::State& state)
{
    const QByteArray zip = replyZip(10, false);
    for (auto _ : state) {
        if (!useChartProfile())
            return state.SkipWithError("the chart profile could not be made");
        CompositionRoot& root = startedRoot();
        // The open charts and the recent list of the profile, not of a benchmark before.
        HoroscopeManager::reset();
        HoroscopeManager::init();
        test::FakeHttpServer server;
        server.setReply({200, zip, "application/zip"});
        Watchdog dog;
        Session session(dog);
        std::unique_ptr<MyApp> window = root.createWindow();
        window->resize(1600, 1000);
        const SignedIn account(server);
        int syncs = 0;
        Subscription ready = Events::on([&syncs](const Event& e) {
            if (e.name == QStringLiteral("sync.ready"))
                ++syncs;
        });
        auto synced = [&](int runs) { return [&syncs, runs] { return syncs >= runs && !Sync::inProgress(); }; };
        dog.start();
        session.step(QStringLiteral("start and its sync"), [&] { window->show(); }, synced(1), 600);
        session.step(QStringLiteral("open a chart"), [] { HoroscopeManager::openStored(1); },
                     [] { return HoroscopeManager::current() != nullptr; });
        if (auto* screen = window->findChild<HomeScreen*>())
            screen->setFocus();
        auto save = [&] { QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier); };
        session.step(QStringLiteral("save after the sync"), save, synced(2));
        session.step(QStringLiteral("save after the save's sync"), save, synced(3));
        int stalls = 0;
        for (const Stall& s : dog.stalls())
            stalls += s.step.startsWith(QStringLiteral("save"));
        if (session.unfinished() > 0)
            state.SkipWithError("a step never reached its end");
        state.counters["save_after_sync_longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("save after the sync"));
        state.counters["save_after_its_sync_longest_turn_ms"] =
            longestTurnMs(dog, QStringLiteral("save after the save's"));
        state.counters["save_stalls_over_16ms"] = stalls;
        ready.cancel();
        HoroscopeManager::reset();
        window.reset();
    }
}
BENCHMARK(BM_SaveAfterASyncAtFiftyThousand)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

namespace {

// A reply of charts the program cannot read (each cast for the year 0, which it has not): `count`
// of them, each named with `nameLength` characters.
QByteArray refusedReplyZip(int count, int nameLength)
{
    QList<std::pair<QString, QByteArray>> entries;
    for (int i = 1; i <= count; ++i) {
        Json c = Json::object();
        c["id"] = 20000 + i;
        std::string name = "Chart " + std::to_string(i) + " ";
        while (int(name.size()) < nameLength)
            name += "Kovacs Anna ";
        name.resize(size_t(nameLength));
        c["name"] = name;
        c["genderId"] = 1;
        c["location"] = place();
        c["calendar"] = "g";
        c["dateTime"] = -62154043200.0; // 0-06-01 12:00
        c["DST"] = 0;
        c["timezoneType"] = 0;
        c["timezone"] = 3600;
        c["modifiedOn"] = 1700000000;
        c["lastOpenedOn"] = 1700000000;
        c["description"] = "";
        c["note"] = "";
        c["tags"] = Json::array();
        c["lifeEvents"] = Json::array();
        entries.append({QString::number(i) + QStringLiteral(".hor"), QByteArray::fromStdString(c.dump())});
    }
    return test::zipOf(entries);
}

// Drawer → Synchronize in the running window against a reply whose charts are all refused: the
// notice of the refused charts is built and shown while a watchdog ticks on the window's thread.
// Arguments: the charts refused and the length of each name (20 of 1,000,000 characters; 5,000 of
// a few). Targets: the window thread's longest turn under 16 ms of CPU, and the process's peak
// over the sync a few MB above what it held before. Counters: that turn, the gaps above 16 ms, the
// peak's growth, and the characters of the notice shown.
void BM_RefusedChartsNoticeInTheWindow(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    const QByteArray zip = refusedReplyZip(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        DB::initPath();
        QFile::remove(DB::path(DB::horoscopesFile));
        test::FakeHttpServer server;
        server.setReply({200, zip, "application/zip"});
        Watchdog dog;
        Session session(dog);
        CompositionRoot& root = startedRoot();
        Horoscopes::init();
        std::unique_ptr<MyApp> window = root.createWindow();
        window->resize(1600, 1000);
        dog.start();
        session.step(QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); }, 600);
        auto* screen = window->findChild<HomeScreen*>();
        const SignedIn account(server);
        session.step(QStringLiteral("open the drawer"), [&] { QTest::mouseClick(screen->menuButton(), Qt::LeftButton); },
                     [&] { return screen->drawer() && screen->drawer()->entry(QStringLiteral("sync")); });
        QPushButton* entry = screen->drawer() ? screen->drawer()->entry(QStringLiteral("sync")) : nullptr;
        if (!entry || !entry->isEnabled()) {
            state.SkipWithError("the drawer offers no synchronisation");
            break;
        }
        const auto notice = [&]() -> Toast* {
            for (Toast* t : window->findChildren<Toast*>())
                if (!t->isClosing() && t->type() == ToastType::error)
                    return t;
            return nullptr;
        };
        const double before = residentMiB();
        resetPeak();
        session.step(QStringLiteral("sync with its notice"), [&] { QTest::mouseClick(entry, Qt::LeftButton); },
                     [&] { return notice() != nullptr && !Sync::inProgress(); });
        const double peak = peakMegabytes();
        if (session.unfinished() > 0)
            state.SkipWithError("a step never reached its end");
        int stalls = 0;
        for (const Stall& s : dog.stalls())
            stalls += s.step == QStringLiteral("sync with its notice");
        state.counters["notice_longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("sync with its notice"));
        state.counters["notice_stalls_over_16ms"] = stalls;
        state.counters["peak_growth_MB"] = peak - before;
        state.counters["notice_chars"] = notice() ? double(notice()->title().size()) : 0;
        window.reset();
    }
}
BENCHMARK(BM_RefusedChartsNoticeInTheWindow)
    ->Args({20, 1000000})
    ->Args({5000, 12})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
