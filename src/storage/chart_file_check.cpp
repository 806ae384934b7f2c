// The chart database's whole-file check, its record between runs, the account of the program's
// own writes that keeps it current, and the checkpoints of the file's write-ahead log.
#include "storage/chart_file_check.h"

#include "calc/threads.h"
#include "core/db.h"
#include "core/log.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace orvelle {

namespace {

// The chart database as it stands: its size, time and SQLite's change counter, and the size and
// time of its write-ahead log, which takes every commit until a checkpoint writes it into the
// file. An empty or missing log holds nothing.
struct FileStamp {
    QString path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    quint32 changes = 0; // the file header's change counter
    std::uintmax_t logSize = 0;
    std::filesystem::file_time_type logTime;
    bool operator==(const FileStamp&) const = default;
};

// What is known of the file. `head` is the file as last accounted for: as a check found it, or as
// the record had it, and after that as each of this program's own writes left it. `sound` says
// the head was found sound; while `checking`, the check reads the head.
struct FileAccount {
    std::mutex mutex;
    std::condition_variable checkEnded;
    std::optional<FileStamp> head;
    bool sound = false;
    bool checking = false;
    // Own writes under way that began on the head: meanwhile the file is theirs to change.
    int ownWrites = 0;
    // The file as the last check found it damaged, with the check's words.
    std::optional<std::pair<FileStamp, QString>> damaged;
};
FileAccount g_account;

std::mutex g_recordFileMutex;
QString g_recordFile;

// The fold of the log into the file beside the window: one at a time; one asked for while it runs
// makes it run once more. A fold that found the log held by a reader waits for the retry timer
// or the next write of the program's own.
struct LogFold {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    bool again = false;
    bool held = false;
    int retries = 0;
    // A fold writing now, and the replacements of the file under way, which no fold begins beside.
    bool folding = false;
    int replacing = 0;
};
LogFold g_fold;

// A log past this is written into the file beside the window.
constexpr std::uintmax_t kCheckpointLogBytes = 4u << 20;
// A file up to this size is checked within a frame.
constexpr qint64 kCheckAtOnceBytes = 2 << 20;

std::optional<std::filesystem::file_time_type> timeOf(const std::filesystem::path& p, std::uintmax_t* size)
{
    std::error_code error;
    *size = std::filesystem::file_size(p, error);
    if (error)
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(p, error);
    if (error)
        return std::nullopt;
    return time;
}

// The header of the file at this path, read through a descriptor this process keeps open for
// as long as the file stands there: closing any descriptor of a file drops every lock the process
// holds on it, and the lock each connection keeps tells other programs that the log is in use.
bool readHeader(const QString& path, unsigned char (&header)[28])
{
    static std::mutex mutex;
    static int fd = -1;
    static dev_t device = 0;
    static ino_t inode = 0;
    std::lock_guard lock(mutex);
    const QByteArray name = QFile::encodeName(path);
    struct stat now {};
    if (::stat(name.constData(), &now) != 0)
        return false;
    if (fd < 0 || now.st_dev != device || now.st_ino != inode) {
        // The file that stood here before has gone aside or away: its locks are no concern here.
        if (fd >= 0)
            ::close(fd);
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            ::close(fd);
            fd = -1;
            return false;
        }
        device = opened.st_dev;
        inode = opened.st_ino;
    }
    return ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
}

std::optional<FileStamp> fileStampOf(const QString& path)
{
    FileStamp s{path};
    const std::optional<std::filesystem::file_time_type> time =
        timeOf(std::filesystem::path(QFile::encodeName(path).toStdString()), &s.size);
    if (!time)
        return std::nullopt;
    s.time = *time;
    unsigned char header[28];
    if (!readHeader(path, header))
        return std::nullopt;
    const auto byte = [&](int i) { return quint32(header[i]); };
    s.changes = byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
    std::uintmax_t logSize = 0;
    const std::optional<std::filesystem::file_time_type> logTime =
        timeOf(std::filesystem::path(QFile::encodeName(path + QStringLiteral("-wal")).toStdString()), &logSize);
    if (logTime && logSize > 0) {
        s.logSize = logSize;
        s.logTime = *logTime;
    }
    return s;
}

QString chartFile() { return DB::path(DB::horoscopesFile); }

// Whether the file as it stands is the head, or being changed by an own write that began there.
// Under the account's lock.
bool accountedFor(const std::optional<FileStamp>& now)
{
    return g_account.head && (g_account.ownWrites > 0 || (now && *now == *g_account.head));
}

// One line: size, time (the file clock's ticks), change counter and path; then, for a log that
// holds anything, "log", its size and time. Renamed into place without waiting for the disk: a
// record lost to a power cut costs a check at the next start, no more.
void writeRecord(const std::optional<FileStamp>& stamp)
{
    std::lock_guard lock(g_recordFileMutex);
    if (g_recordFile.isEmpty() || !stamp)
        return;
    // The preferences' folder is made when they are first written, which may be later.
    QDir().mkpath(QFileInfo(g_recordFile).absolutePath());
    QByteArray text = QByteArray::number(quint64(stamp->size)) + ' '
                      + QByteArray::number(qint64(stamp->time.time_since_epoch().count())) + ' '
                      + QByteArray::number(stamp->changes) + ' ' + stamp->path.toUtf8() + '\n';
    if (stamp->logSize > 0)
        text += "log " + QByteArray::number(quint64(stamp->logSize)) + ' '
                + QByteArray::number(qint64(stamp->logTime.time_since_epoch().count())) + '\n';
    const QString part = g_recordFile + QStringLiteral(".part");
    QFile out(part);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() && out.flush()) {
        out.close();
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(g_recordFile).constData()) == 0)
            return;
    }
    QFile::remove(part);
    // Costs only a check at the next start.
    qCInfo(lcStorage).noquote() << QStringLiteral("Chart database check not recorded in ") + g_recordFile;
}

std::optional<FileStamp> readRecord()
{
    std::lock_guard lock(g_recordFileMutex);
    QFile in(g_recordFile);
    if (g_recordFile.isEmpty() || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = in.readLine(4096).trimmed();
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 4)
        return std::nullopt;
    bool sizeOk = false, timeOk = false, changesOk = false;
    FileStamp r;
    r.size = parts[0].toULongLong(&sizeOk);
    r.time = std::filesystem::file_time_type(std::filesystem::file_time_type::duration(parts[1].toLongLong(&timeOk)));
    r.changes = parts[2].toUInt(&changesOk);
    r.path = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3));
    if (!sizeOk || !timeOk || !changesOk)
        return std::nullopt;
    const QList<QByteArray> log = in.readLine(256).trimmed().split(' ');
    if (log.size() == 3 && log[0] == "log") {
        bool logSizeOk = false, logTimeOk = false;
        r.logSize = log[1].toULongLong(&logSizeOk);
        r.logTime = std::filesystem::file_time_type(std::filesystem::file_time_type::duration(log[2].toLongLong(&logTimeOk)));
        if (!logSizeOk || !logTimeOk)
            return std::nullopt;
    }
    return r;
}

// A job on a worker of its own, made on the window's thread, which goes once the job is done.
void runBeside(std::function<void()> job)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [job = std::move(job)] {
        auto* worker = new WorkerThread();
        QObject::connect(worker, &WorkerThread::message, worker, [worker](const WorkerMessage&) { worker->deleteLater(); });
        worker->post([job](const WorkerThread::Job& done) {
            job();
            done.send({QStringLiteral("done"), {}, 0});
        });
    }, Qt::QueuedConnection);
}

void askFold();

// The retry of a fold a reader kept from emptying the log: on the window's thread, each wait twice
// the last, up to a minute, so that a reader that stays does not cost a write per second.
void retryFoldLater()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [app] {
        auto* timer = app->findChild<QTimer*>(QString::fromLatin1(HoroscopeStore::logFoldTimerName),
                                              Qt::FindDirectChildrenOnly);
        if (!timer) {
            timer = new QTimer(app);
            timer->setObjectName(QString::fromLatin1(HoroscopeStore::logFoldTimerName));
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, timer, [] { askFold(); });
        }
        int retries = 0;
        {
            std::lock_guard lock(g_fold.mutex);
            if (!g_fold.held)
                return;
            retries = g_fold.retries++;
        }
        timer->start(std::min(1000 << std::min(retries, 6), 60000));
    }, Qt::QueuedConnection);
}

void askFold()
{
    if (!QCoreApplication::instance())
        return;
    {
        std::lock_guard lock(g_fold.mutex);
        if (g_fold.running) {
            g_fold.again = true;
            return;
        }
        g_fold.running = true;
    }
    runBeside([] {
        bool held = false;
        for (;;) {
            bool fold = false;
            {
                std::lock_guard lock(g_fold.mutex);
                g_fold.again = false;
                // The file put in place of one being replaced starts with a short log.
                fold = g_fold.replacing == 0;
                g_fold.folding = fold;
            }
            try {
                held = fold && !HoroscopeStore::foldLog();
            } catch (const std::exception& e) {
                // No reader's doing: the next long log asks again.
                qCInfo(lcStorage).noquote() << QStringLiteral("Chart database log not written into the file: ")
                                                   + QString::fromUtf8(e.what());
                held = false;
            }
            std::lock_guard lock(g_fold.mutex);
            g_fold.folding = false;
            g_fold.ended.notify_all();
            if (g_fold.again)
                continue;
            g_fold.running = false;
            g_fold.held = held;
            if (!held)
                g_fold.retries = 0;
            break;
        }
        if (held)
            retryFoldLater();
    });
}

// A write of the program's own left a long log, or a fold waits for a reader that may be gone by now.
void askFoldAfterOwnWrite(const std::optional<FileStamp>& now)
{
    bool held = false;
    {
        std::lock_guard lock(g_fold.mutex);
        held = g_fold.held;
    }
    if (held || (now && now->logSize > kCheckpointLogBytes))
        askFold();
}

} // namespace

HoroscopeStore::OwnWrite::OwnWrite(bool mayAskCheckpoint)
    : m_generation(Horoscopes::generation()), m_mayAskCheckpoint(mayAskCheckpoint)
{
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    std::lock_guard lock(g_account.mutex);
    m_began = accountedFor(now);
    if (m_began)
        ++g_account.ownWrites;
}

HoroscopeStore::OwnWrite::~OwnWrite()
{
    const QString file = chartFile();
    std::optional<FileStamp> record;
    std::optional<FileStamp> now;
    if (m_began) {
        now = fileStampOf(file);
        std::lock_guard lock(g_account.mutex);
        --g_account.ownWrites;
        // A file replaced meanwhile is not the one this write began on.
        if (g_account.head && Horoscopes::generation() == m_generation) {
            g_account.head = now;
            if (g_account.sound && !g_account.checking)
                record = now;
        }
    }
    writeRecord(record);
    if (!m_mayAskCheckpoint)
        return;
    if (!now)
        now = fileStampOf(file);
    askFoldAfterOwnWrite(now);
}

ChartFileCheck::NoFold::NoFold()
{
    std::unique_lock lock(g_fold.mutex);
    ++g_fold.replacing;
    g_fold.ended.wait(lock, [] { return !g_fold.folding; });
}

ChartFileCheck::NoFold::~NoFold()
{
    std::lock_guard lock(g_fold.mutex);
    --g_fold.replacing;
}

ChartFileCheck::Standing ChartFileCheck::standing(QString* damage)
{
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    std::lock_guard lock(g_account.mutex);
    if (g_account.checking)
        return Standing::checking;
    if (g_account.sound && accountedFor(now))
        return Standing::sound;
    if (g_account.damaged && now && *now == g_account.damaged->first) {
        if (damage)
            *damage = g_account.damaged->second;
        return Standing::damaged;
    }
    return Standing::unchecked;
}

bool ChartFileCheck::soundAfterCheck()
{
    std::unique_lock lock(g_account.mutex);
    g_account.checkEnded.wait(lock, [] { return !g_account.checking; });
    lock.unlock();
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    lock.lock();
    return g_account.sound && accountedFor(now);
}

void ChartFileCheck::markSound()
{
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    {
        std::lock_guard lock(g_account.mutex);
        g_account.head = now;
        g_account.sound = now.has_value();
        g_account.damaged.reset();
    }
    writeRecord(now);
    // A save of many charts (an import) leaves a long log behind it.
    askFoldAfterOwnWrite(now);
}

void ChartFileCheck::forget()
{
    std::lock_guard lock(g_account.mutex);
    g_account.head.reset();
    g_account.sound = false;
    g_account.damaged.reset();
}

bool ChartFileCheck::checking()
{
    std::lock_guard lock(g_account.mutex);
    return g_account.checking;
}

void ChartFileCheck::checkBeside()
{
    // Under way from now on: a save that comes before the worker does waits for it too.
    if (!beginCheck())
        return;
    if (QCoreApplication::instance())
        runBeside([] { runCheck(); });
    else
        runCheck();
}

bool ChartFileCheck::smallEnoughToCheckAtOnce(const QString& file)
{
    const QFileInfo info(file);
    return info.size() + QFileInfo(file + QStringLiteral("-wal")).size() <= kCheckAtOnceBytes;
}

void HoroscopeStore::setCheckRecord(const QString& path)
{
    std::lock_guard lock(g_recordFileMutex);
    g_recordFile = path;
}

bool HoroscopeStore::needsCheckAhead()
{
    if (DB::isReadOnly(DB::horoscopesFile))
        return false;
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    if (!now)
        return false; // nothing to read: the first save makes and checks it
    const std::optional<FileStamp> recorded = readRecord();
    if (!recorded || *recorded != *now)
        return true;
    std::lock_guard lock(g_account.mutex);
    g_account.head = now;
    g_account.sound = true;
    qCInfo(lcStorage).noquote() << QStringLiteral("Chart database unchanged since its last check");
    return false;
}

void HoroscopeStore::checkAhead()
{
    if (ChartFileCheck::beginCheck())
        ChartFileCheck::runCheck();
}

bool ChartFileCheck::beginCheck()
{
    const std::optional<FileStamp> now = fileStampOf(chartFile());
    std::lock_guard lock(g_account.mutex);
    if (g_account.checking)
        return false;
    g_account.checking = true;
    g_account.sound = false;
    g_account.head = now;
    return true;
}

void ChartFileCheck::runCheck()
{
    const QString file = chartFile();
    bool sound = false;
    std::optional<QString> damage;
    try {
        if (fileStampOf(file) && !DB::isReadOnly(DB::horoscopesFile)) {
            // One statement reads one state of the file: writes of this program meanwhile go to
            // its log and are accounted for as they end.
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            // The exit does not wait for a whole file's read.
            const auto stop = DB::stopOnEnding(db.getHandle());
            const std::string check = db.execAndGet("PRAGMA quick_check").getString();
            sound = check == "ok";
            if (!sound)
                damage = QString::fromStdString(check);
        }
    } catch (const std::exception& e) {
        // A busy file stays unchecked: the first save checks it itself.
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database not checked ahead: ") + QString::fromUtf8(e.what());
        if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e)) {
            const int code = sqlite->getErrorCode() & 0xff;
            if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
                damage = QString::fromUtf8(e.what());
        }
    }
    std::optional<FileStamp> record;
    {
        const std::optional<FileStamp> now = fileStampOf(file);
        std::lock_guard lock(g_account.mutex);
        // Only a file changed by nobody else through the whole check is vouched for.
        const bool stood = accountedFor(now);
        if (sound && stood) {
            g_account.sound = true;
            if (g_account.ownWrites == 0)
                g_account.head = now;
            record = g_account.head;
        } else if (damage && stood && g_account.ownWrites == 0 && now) {
            g_account.damaged = {{*now, *damage}};
        }
        if (!sound)
            g_account.head.reset();
        g_account.checking = false;
    }
    g_account.checkEnded.notify_all();
    writeRecord(record);
    runWaitingForTheFile();
}

bool HoroscopeStore::checkedSound()
{
    return ChartFileCheck::soundAfterCheck();
}

bool HoroscopeStore::vouchedNow()
{
    return ChartFileCheck::standing() == ChartFileCheck::Standing::sound;
}

void HoroscopeStore::vouchOwnWrite()
{
    ChartFileCheck::markSound();
}

namespace {

// SQLite's account of a checkpoint: whether a reader or writer kept it from the whole log, the
// pages in the log, and those written into the file (-1 for both when the file keeps no log).
struct Checkpointed {
    bool busy = false;
    int log = -1;
    int written = -1;
};

Checkpointed runCheckpoint(SQLite::Database& db, const char* sql)
{
    SQLite::Statement q(db, sql);
    if (!q.executeStep())
        return {};
    return {q.getColumn(0).getInt() != 0, q.getColumn(1).getInt(), q.getColumn(2).getInt()};
}

} // namespace

void HoroscopeStore::checkpoint(bool truncate)
{
    if (!DB::isWriteAhead(DB::horoscopesFile) || DB::isReadOnly(DB::horoscopesFile))
        return;
    const OwnWrite own(false);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    const Checkpointed done = runCheckpoint(db, truncate ? "PRAGMA wal_checkpoint(TRUNCATE)" : "PRAGMA wal_checkpoint(PASSIVE)");
    if (done.busy || done.written < done.log)
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database log written into the file in part: %1 of %2 pages%3")
                                           .arg(done.written)
                                           .arg(done.log)
                                           .arg(done.busy ? QStringLiteral(", the rest held by a reader") : QString());
}

bool HoroscopeStore::foldLog()
{
    if (!DB::isWriteAhead(DB::horoscopesFile) || DB::isReadOnly(DB::horoscopesFile))
        return true;
    // Like a save, the fold waits for a merge: the merge's end asks for it again.
    const std::shared_ptr<void> turn = turnBesideMerge([] { foldLogBeside(); });
    if (!turn)
        return true;
    const OwnWrite own(false);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // Nobody waits for the fold, nor the fold for anybody: the pages go into the file beside the
    // readers and writers (PASSIVE), and the log is emptied only when no reader is in it.
    db.setBusyTimeout(0);
    const Checkpointed written = runCheckpoint(db, "PRAGMA wal_checkpoint(PASSIVE)");
    if (written.log < 0)
        return true;
    if (written.busy || written.written < written.log) {
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database log written into the file in part (%1 of %2 pages): a reader holds the rest")
                                           .arg(written.written)
                                           .arg(written.log);
        return false;
    }
    const Checkpointed emptied = runCheckpoint(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (emptied.busy || emptied.log > 0) {
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database log written into the file and kept (%1 pages): a reader is in it")
                                           .arg(written.log);
        return false;
    }
    return true;
}

void HoroscopeStore::foldLogBeside()
{
    askFold();
}

void HoroscopeStore::closeFile()
{
    // The last connection's close writes the log into the file and removes it.
    const OwnWrite own(false);
    DB::closeKept(DB::horoscopesFile, true);
}

} // namespace orvelle
