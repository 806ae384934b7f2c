#include "core/db.h"

#include "core/errors.h"
#include "core/log.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QStandardPaths>
#include <QUrl>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <map>
#include <optional>
#include <variant>

namespace orvelle {

QString DB::s_folder;

namespace {
// Set on the UI thread at start-up, read by every thread that opens a connection.
std::mutex g_readOnlyMutex;
QStringList g_readOnlyFiles;

std::mutex g_writeAheadMutex;
QStringList g_writeAheadFiles;
// The connections kept for the run, by file name.
std::mutex g_keptMutex;
std::map<QString, std::unique_ptr<SQLite::Database>> g_kept;

std::mutex g_holdMutex;
std::condition_variable g_released;
QStringList g_heldFiles;
std::atomic<int> g_holds{0};

void waitWhileHeld(const QString& fileName)
{
    if (g_holds.load(std::memory_order_acquire) == 0) [[likely]]
        return;
    std::unique_lock lock(g_holdMutex);
    g_released.wait(lock, [&] { return !g_heldFiles.contains(fileName); });
}
} // namespace

void DB::holdOpen(const QString& fileName)
{
    std::unique_lock lock(g_holdMutex);
    g_released.wait(lock, [&] { return !g_heldFiles.contains(fileName); });
    g_heldFiles << fileName;
    g_holds.fetch_add(1, std::memory_order_release);
}

void DB::releaseOpen(const QString& fileName)
{
    {
        std::lock_guard lock(g_holdMutex);
        if (g_heldFiles.removeOne(fileName))
            g_holds.fetch_sub(1, std::memory_order_release);
    }
    g_released.notify_all();
}

void DB::setReadOnly(const QString& fileName, bool readOnly)
{
    std::lock_guard lock(g_readOnlyMutex);
    g_readOnlyFiles.removeAll(fileName);
    if (readOnly)
        g_readOnlyFiles << fileName;
}

bool DB::isReadOnly(const QString& fileName)
{
    std::lock_guard lock(g_readOnlyMutex);
    return g_readOnlyFiles.contains(fileName);
}

void DB::setWriteAhead(const QString& fileName, bool writeAhead)
{
    std::lock_guard lock(g_writeAheadMutex);
    g_writeAheadFiles.removeAll(fileName);
    if (writeAhead)
        g_writeAheadFiles << fileName;
}

bool DB::isWriteAhead(const QString& fileName)
{
    std::lock_guard lock(g_writeAheadMutex);
    return g_writeAheadFiles.contains(fileName);
}

bool DB::writeAhead(SQLite::Database& db)
{
    const std::string mode = db.execAndGet("PRAGMA journal_mode = WAL").getString();
    if (mode == "wal")
        return true;
    qCWarning(lcCore).noquote() << QStringLiteral("%1 keeps the journal mode %2: no write-ahead log")
                                       .arg(QString::fromStdString(db.getFilename()), QString::fromStdString(mode));
    return false;
}

void DB::keepOpen(const QString& fileName)
{
    auto db = std::make_unique<SQLite::Database>(open(fileName));
    // The run's last connection: its close writes the log into the file and removes it.
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Its first read opens the log and takes the lock it keeps from then on, which tells any
    // other program's last connection that the log is still in use here.
    db->execAndGet("SELECT COUNT(*) FROM sqlite_master");
    std::unique_ptr<SQLite::Database> before;
    {
        std::lock_guard lock(g_keptMutex);
        before = std::exchange(g_kept[fileName], std::move(db));
    }
}

void DB::closeKept(const QString& fileName, bool checkpoint)
{
    std::unique_ptr<SQLite::Database> kept;
    {
        std::lock_guard lock(g_keptMutex);
        const auto it = g_kept.find(fileName);
        if (it == g_kept.end())
            return;
        kept = std::move(it->second);
        g_kept.erase(it);
    }
    if (kept && !checkpoint)
        sqlite3_db_config(kept->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

QStringList DB::companionSuffixes()
{
    return {QStringLiteral("-wal"), QStringLiteral("-shm")};
}

void DB::initPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        throw Error(QStringLiteral("No application-support folder"));
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    s_folder = folder;
}

QString DB::folder()
{
    return s_folder;
}

QString DB::path(const QString& fileName)
{
    if (s_folder.isEmpty())
        throw Error(QStringLiteral("The database folder is not known yet"));
    return QDir(s_folder).filePath(fileName);
}

namespace {

bool folderWritable(const QString& file)
{
    return QFileInfo(QFileInfo(file).absolutePath()).isWritable();
}

bool holdsAnything(const QString& companion)
{
    return QFileInfo(companion).size() > 0;
}

// SQLite's rule for a journal it plays back before a read ("hot"): one with something in it whose
// header is not zeroed, beside a file that holds pages. One that cannot be read is taken for hot,
// as SQLite cannot read the file past it either.
bool hotJournalBeside(const QString& file)
{
    QFile journal(file + QStringLiteral("-journal"));
    if (journal.size() <= 0 || QFileInfo(file).size() <= 0)
        return false;
    char first = 0;
    if (!journal.open(QIODevice::ReadOnly) || !journal.getChar(&first))
        return true;
    return first != 0;
}

} // namespace

QString DB::pendingRecovery(const QString& fileName)
{
    const QString file = path(fileName);
    const bool folder = folderWritable(file);
    if (folder && QFileInfo(file).isWritable())
        return {};
    if (hotJournalBeside(file))
        return Texts::pick(QStringLiteral("egy félbeszakadt írás naplója maradt mellette, amelyet olvasás előtt vissza kell "
                                          "játszani, különben soha el nem mentett adatok látszanának"),
                           QStringLiteral("a write that was cut off left its journal beside it, which must be played back "
                                          "before the file is read, or data never saved would show"));
    // SQLite reads a log through its index, which it makes beside the file unless it is there.
    const QString log = file + QStringLiteral("-wal");
    if (!folder && holdsAnything(log) && !QFileInfo(file + QStringLiteral("-shm")).isReadable())
        return Texts::pick(QStringLiteral("a naplójában mentett változások vannak, amelyek a napló indexe nélkül nem "
                                          "olvashatók, az indexet pedig a mappa nem fogadhatja be"),
                           QStringLiteral("its log holds saved changes that cannot be read without the log's index, "
                                          "which the folder cannot take"));
    return {};
}

SQLite::Database DB::open(const QString& fileName, int extraFlags)
{
    waitWhileHeld(fileName);
    const QString file = path(fileName);
    qCInfo(lcCore).noquote() << QStringLiteral("Open: ") + s_folder + QStringLiteral(" -> ") + fileName;
    if (isReadOnly(fileName))
        extraFlags = (extraFlags & ~(SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)) | SQLite::OPEN_READONLY;
    // A read-only connection creates nothing: a missing file stays missing.
    const int mode = (extraFlags & SQLite::OPEN_READONLY) ? 0 : SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    std::string name = file.toStdString();
    if (extraFlags & SQLite::OPEN_READONLY) {
        if (const QString why = pendingRecovery(fileName); !why.isEmpty())
            throw Error(Texts::pick(QStringLiteral("A(z) %1 fájl helyreállításra szorul, amit a csak olvasható mappa vagy "
                                                   "fájl nem enged: %2."),
                                    QStringLiteral("%1 needs a recovery that a read-only folder or file does not allow: %2."))
                            .arg(file, why));
        if (!folderWritable(file) && !holdsAnything(file + QStringLiteral("-wal"))) {
            // A file in write-ahead-log mode is read through the log's index, which a folder the
            // user may not write cannot hold. With no log beside it, and no journal to play back,
            // the file alone holds all that was committed, and is read as it stands.
            name = (QUrl::fromLocalFile(file).toEncoded() + "?immutable=1").toStdString();
            extraFlags |= SQLITE_OPEN_URI;
        }
    }
    SQLite::Database db(name, mode | extraFlags);
    registerFunctions(db.getHandle());
    // A sync merge and a save meet at the file: the later one waits instead of failing.
    db.setBusyTimeout(5000);
    if (isWriteAhead(fileName)) {
        // A closing connection that found itself the last one would write the log into the file
        // and remove the log by its name, which a file put in this one's place may own by then.
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!(extraFlags & SQLite::OPEN_READONLY)) {
            db.exec("PRAGMA synchronous = NORMAL");
            db.exec("PRAGMA wal_autocheckpoint = 0");
            // A log grown by a large transaction shrinks back once it is written into the file.
            db.exec("PRAGMA journal_size_limit = 4194304");
        }
    }
    return db;
}

void DB::remove()
{
    closeKept(horoscopesFile, false);
    const QString file = path(horoscopesFile);
    if (QFile::exists(file) && !QFile::remove(file))
        throw Error(QStringLiteral("Cannot delete %1").arg(file));
    for (const QString& suffix : companionSuffixes())
        QFile::remove(file + suffix);
}

namespace {

// The functions see every argument as text: a number's decimal form, a text as it stands,
// "null" for NULL.
QString textOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return QStringLiteral("null");
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

using Number = std::variant<qint64, double>;

// An integer when the text is one, else a real; anything else is an error of the statement.
Number numberOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default:
        break;
    }
    const QString text = textOf(value).trimmed();
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    if (ok)
        return i;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    throw Error(QStringLiteral("Not a number: %1").arg(textOf(value)));
}

double realOf(const Number& n)
{
    return std::holds_alternative<qint64>(n) ? double(std::get<qint64>(n)) : std::get<double>(n);
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

sqlite3_value* argument(int argc, sqlite3_value** argv, int index)
{
    if (index >= argc)
        throw Error(QStringLiteral("Missing argument %1").arg(index + 1));
    return argv[index];
}

// Wraps a function body so that an error becomes the statement's error text.
template <typename Body>
void guarded(sqlite3_context* context, Body body)
{
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void sqlCos(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { sqlite3_result_double(c, std::cos(realOf(numberOf(argument(argc, argv, 0))))); });
}

void sqlSin(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { sqlite3_result_double(c, std::sin(realOf(numberOf(argument(argc, argv, 0))))); });
}

void sqlSqrt(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { sqlite3_result_double(c, std::sqrt(realOf(numberOf(argument(argc, argv, 0))))); });
}

void sqlPow(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] {
        const Number base = numberOf(argument(argc, argv, 0));
        const Number exponent = numberOf(argument(argc, argv, 1));
        if (std::holds_alternative<qint64>(base) && std::holds_alternative<qint64>(exponent)
            && std::get<qint64>(exponent) >= 0) {
            // Repeated squaring in wrapping 64-bit arithmetic.
            quint64 b = quint64(std::get<qint64>(base));
            quint64 e = quint64(std::get<qint64>(exponent));
            quint64 result = 1;
            while (e) {
                if (e & 1)
                    result *= b;
                b *= b;
                e >>= 1;
            }
            sqlite3_result_int64(c, qint64(result));
        } else {
            sqlite3_result_double(c, std::pow(realOf(base), realOf(exponent)));
        }
    });
}

void sqlLower(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { resultText(c, textOf(argument(argc, argv, 0)).toLower()); });
}

void sqlUpper(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { resultText(c, textOf(argument(argc, argv, 0)).toUpper()); });
}

void sqlRemoveAccents(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    guarded(c, [&] { resultText(c, StringExtension::removeAccents(textOf(argument(argc, argv, 0)))); });
}

// A LIKE pattern over lower-cased texts: "%" any run, "_" one character, everything else
// literal, the whole text matched. Built once per statement; a search runs it on every row of
// the gazetteer, so an ASCII row is matched on its own bytes, without a text made for it.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern) : m_pattern(pattern.toLower())
    {
        m_ascii = std::all_of(m_pattern.cbegin(), m_pattern.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
        if (m_ascii)
            m_bytes = m_pattern.toLatin1();
    }

    bool matches(const char* utf8, int size) const
    {
        if (m_ascii && std::all_of(utf8, utf8 + size, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
            const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
            return glob(
                m_bytes.constData(), m_bytes.size(), size, [&](qsizetype i) { return lower(utf8[i]); },
                [](qsizetype) { return 1; });
        }
        const QString text = QString::fromUtf8(utf8, size).toLower();
        const QChar* units = text.constData();
        const qsizetype length = text.size();
        // "_" stands for one character, and a character beyond the BMP is two units.
        const auto width = [&](qsizetype i) {
            return units[i].isHighSurrogate() && i + 1 < length && units[i + 1].isLowSurrogate() ? 2 : 1;
        };
        return glob(
            m_pattern.constData(), m_pattern.size(), length, [&](qsizetype i) { return units[i]; }, width);
    }

private:
    // Backtracks only to the last "%": a later "%" can always take over what an earlier one
    // would have matched, so the work stays the pattern's length times the text's.
    template <class Ch, class At, class Width>
    static bool glob(const Ch* pattern, qsizetype patternSize, qsizetype size, At at, Width width)
    {
        qsizetype p = 0, i = 0, starP = -1, starI = 0;
        while (i < size) {
            if (p < patternSize && pattern[p] == Ch('%')) {
                starP = ++p;
                starI = i;
            } else if (p < patternSize && pattern[p] == Ch('_')) {
                ++p;
                i += width(i);
            } else if (p < patternSize && pattern[p] == at(i)) {
                ++p;
                ++i;
            } else if (starP >= 0) {
                p = starP;
                starI += width(starI);
                i = starI;
            } else {
                return false;
            }
        }
        while (p < patternSize && pattern[p] == Ch('%'))
            ++p;
        return p == patternSize;
    }

    QString m_pattern;
    QByteArray m_bytes;
    bool m_ascii = false;
};

void deletePattern(void* p)
{
    delete static_cast<LikePattern*>(p);
}

// The compiled pattern is kept for the statement's rows.
void sqlUlike(sqlite3_context* c, int, sqlite3_value** argv)
{
    guarded(c, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_int(c, 0);
            return;
        }
        auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(c, 1));
        std::optional<LikePattern> local;
        if (!pattern) {
            sqlite3_set_auxdata(c, 1, new LikePattern(textOf(argv[1])), deletePattern);
            // SQLite may drop the cached copy at once; then this call uses its own.
            pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(c, 1));
            if (!pattern)
                pattern = &local.emplace(textOf(argv[1]));
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        sqlite3_result_int(c, pattern->matches(text, sqlite3_value_bytes(argv[0])) ? 1 : 0);
    });
}

int localizedCollation(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    // Two ASCII texts order as their lower-case bytes: folding only puts a rank after each vowel,
    // at the same places in both up to their first difference, where the bases decide. The tag
    // conditions compare every tag row so, most of them ASCII.
    const auto* l = static_cast<const unsigned char*>(left);
    const auto* r = static_cast<const unsigned char*>(right);
    bool ascii = true;
    for (int i = 0; ascii && i < leftLength; ++i)
        ascii = l[i] < 0x80;
    for (int i = 0; ascii && i < rightLength; ++i)
        ascii = r[i] < 0x80;
    if (ascii) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
        for (int i = 0; i < std::min(leftLength, rightLength); ++i)
            if (const int a = lower(l[i]), b = lower(r[i]); a != b)
                return a < b ? -1 : 1;
        return leftLength < rightLength ? -1 : (leftLength > rightLength ? 1 : 0);
    }
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftLength).toLower();
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightLength).toLower();
    const int result = StringExtension::compareToLocalized(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace

std::unique_ptr<Ending::OnEnding> DB::stopOnEnding(sqlite3* handle)
{
    // A statement started after the interrupt is stopped by the progress handler.
    sqlite3_progress_handler(handle, 1000, [](void*) { return Ending::begun() ? 1 : 0; }, nullptr);
    return std::make_unique<Ending::OnEnding>([handle] { sqlite3_interrupt(handle); });
}

void DB::registerFunctions(sqlite3* handle)
{
    struct Function {
        const char* name;
        int arguments;
        void (*body)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Function functions[] = {
        {"COS", -1, sqlCos},
        {"SIN", -1, sqlSin},
        {"SQRT", -1, sqlSqrt},
        {"POW", -1, sqlPow},
        {"LLOWER", -1, sqlLower},
        {"LUPPER", -1, sqlUpper},
        {"REMOVE_ACCENTS", -1, sqlRemoveAccents},
        {"ULIKE", 2, sqlUlike},
    };
    for (const Function& f : functions) {
        const int rc = sqlite3_create_function_v2(handle, f.name, f.arguments,
                                                  SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, f.body,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("Cannot register %1: %2")
                            .arg(QString::fromUtf8(f.name), QString::fromUtf8(sqlite3_errmsg(handle))));
    }
    const int rc = sqlite3_create_collation_v2(handle, "LOCALIZED", SQLITE_UTF8, nullptr,
                                               localizedCollation, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("Cannot register LOCALIZED: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(handle))));
}



} // namespace orvelle
