#pragma once
// What the chart store needs from the layers above it, and its small conversions.
#include "core/time/chart_date_time.h"
#include "core/places/geo_location.h"
#include "core/places/geo_position.h"
#include "core/enums.h"
#include "core/errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SQLite {
class Column;
class Database;
class Statement;
}

namespace orvelle {

struct CalculationResult;
class LifeEvent;
class RadixHoroscope;

// A save or a read met damage and the chart database was kept aside (or had been by another's
// read meanwhile): nothing of the old file is to be shown any longer. The text names the kept
// file, as the notice of the keep-aside does; the kept file's name is empty when another's
// keep-aside moved it.
class ChartDatabaseKeptAside : public Error {
public:
    ChartDatabaseKeptAside(const QString& message, const QString& keptName) : Error(message), m_keptName(keptName) {}
    const QString& keptName() const { return m_keptName; }

private:
    QString m_keptName;
};

// A save made on the window's thread while the sync's merge holds the chart database: nothing
// was written and nothing waited for the merge; the text says so and that the chart stays unsaved.
class SaveDuringMerge : public Error {
public:
    using Error::Error;
};

// A save made on the window's thread while the chart database's whole-file check, which the save
// needs first, is under way beside the window: nothing was written and nothing waited for the
// check. afterMerge runs its caller's next try once the check has ended; the text says so.
class SaveDuringCheck : public SaveDuringMerge {
public:
    SaveDuringCheck();
    // What a save that waits for the check says at the press; "Saved!" follows when it is made.
    static QString waitNotice();
};

class HoroscopeStore {
public:
    // Started after every committed save and not waited for: the online layer's chart
    // synchronisation, set by the composition root alone. Its failure is not a failure of the
    // save.
    static void setAfterSave(std::function<void()> starter);
    static void runAfterSave();
    // Told of each keep-aside of a damaged chart database that a save or a read met, with the
    // text that names the kept file in full: set by the composition root alone, which shows it
    // until the user has read it. Called on the thread that met the damage.
    static void setOnKeptAside(std::function<void(const QString& notice)> tell);

    // The sync's merge and the saves take turns at the chart database, so that neither fails on
    // SQLite's lock and the window's thread never waits for a merge of thousands of charts. A
    // merge holds its turn for its whole transaction, which stays all or nothing; it waits for a
    // save under way, or until `cancelled` says so (then it holds nothing). A save on the
    // window's thread that finds the turn held fails at once with SaveDuringMerge; a save on
    // another thread (an import) waits for it.
    class MergeTurn {
    public:
        explicit MergeTurn(const std::function<bool()>& cancelled = {});
        ~MergeTurn();
        MergeTurn(const MergeTurn&) = delete;
        MergeTurn& operator=(const MergeTurn&) = delete;
        bool held() const { return m_held; }

    private:
        bool m_held = false;
    };
    // Runs `then` on the window's thread once no merge holds the chart database and its whole-file
    // check is not under way: queued, at once when neither is, else when the last of them ends.
    static void afterMerge(std::function<void()> then);
    // A small write of the program's own beside the saves (a chart's opened stamp): a save's turn
    // while the result lives; none while a merge holds the chart database, and `again` runs once
    // it has let go (a failure then goes to the log).
    static std::shared_ptr<void> turnBesideMerge(std::function<void()> again);

    // The saves of this run of the program, counted: a writer that read the charts before (the
    // sync's upload) takes the mark, and learns later which charts were saved after it.
    static quint64 saveMark();
    static bool savedAfter(quint64 mark, qint64 id);

    // The file that keeps, between runs, the chart database as this program last found it
    // sound (its size, time and SQLite's change counter): the composition root puts it beside
    // the preferences. Without one, every run checks the file again.
    static void setCheckRecord(const QString& path);
    // Start-up: whether checkAhead must read the file. A file as the record has it is vouched
    // for at once and read by nobody; a changed or unrecorded one needs its check.
    static bool needsCheckAhead();
    // Reads the whole chart database through SQLite's check, off the UI thread (the start-up's
    // threads run it): a save needs the file found sound, and on a large file the check took
    // most of a second in the first save. A file found damaged, or changed during the check,
    // is left to the first save to check itself. A save that comes while this runs waits for
    // it; the exit does not (Ending).
    static void checkAhead();
    // Whether the file is as this program last found it sound (after a check ahead under way).
    static bool checkedSound();
    // For a write of this program outside the saves (a chart's opened stamp): whether the file
    // is vouched for as it stands, not waiting for a check under way; and, after the write of
    // a file that was, the file as written vouched for again.
    static bool vouchedNow();
    static void vouchOwnWrite();
    // A write of this program's own outside the saves (a chart's opened stamp, a life-event
    // scheme, a checkpoint), while it lives: a file vouched for before it stays so as it leaves
    // it, and a write during the check ahead is not taken for a change by other hands. Made
    // before the write's connection, let go after it. A write that leaves a long log asks for a
    // checkpoint beside the window, unless mayAskCheckpoint is false.
    class OwnWrite {
    public:
        explicit OwnWrite(bool mayAskCheckpoint = true);
        ~OwnWrite();
        OwnWrite(const OwnWrite&) = delete;
        OwnWrite& operator=(const OwnWrite&) = delete;

    private:
        bool m_began = false;
        quint64 m_generation = 0;
        bool m_mayAskCheckpoint = true;
    };
    // Writes the chart database's write-ahead log into the file (an own write): as far as no
    // reader still needs it, or, with truncate, all of it, waiting for readers, and then empties
    // the log. Never on the window's thread but for a short log.
    static void checkpoint(bool truncate);
    // Writes the whole log into the file and empties it, without waiting for anyone: false, the
    // log kept, when a reader still needs part of it, or is in it. None while a merge holds the
    // file (its end asks again). Never on the window's thread but for a short log.
    static bool foldLog();
    // The fold on a worker of its own beside the window, after a merge and once a write left a
    // long log. One kept by a reader is tried again by the next write of the program's own and by
    // a timer of the application's named logFoldTimerName.
    static void foldLogBeside();
    static constexpr const char* logFoldTimerName = "chartLogFold";
    // At exit, once every worker has ended: closes the connection kept for the run, whose close
    // writes the log into the file and removes the log and its index, the file staying vouched
    // for when it was.
    static void closeFile();

    // A read of the chart database. The check record cannot see every damage (a failing disk
    // changes a page and keeps the file's size, time and change counter), so damage a read meets
    // (SQLite's word, confirmed by the file's check) is dealt with as a save's: the file is kept
    // aside, a new one made, the open charts read from it marked unsaved, the keep-aside told
    // (setOnKeptAside), and the read fails with ChartDatabaseKeptAside. Other failures pass as
    // they are. Any thread.
    template <class Read>
    static auto checkedRead(Read&& read) -> decltype(read())
    {
        const quint64 file = fileInUse();
        try {
            return read();
        } catch (const std::exception& e) {
            readFailed(e, file);
            throw;
        }
    }
    // Which chart database file a read began on (Horoscopes::generation).
    static quint64 fileInUse();
    // The damage handling of checkedRead: returns when the failure is no damage of the file the
    // read began on (the caller passes it on), else throws ChartDatabaseKeptAside.
    static void readFailed(const std::exception& failure, quint64 fileInUse);

    // A reading's fields as whole UTC seconds since 1970 (halves away from zero), read in the
    // proleptic Gregorian calendar whatever the chart's calendar, as the stored charts hold them.
    // A 29 February that calendar lacks is the 28th's seconds and half a second away from zero.
    static double storedSeconds(const ChartDateTime& reading);
    // The same, the fraction of a second dropped towards the past.
    static qint64 storedSecondsFloor(const ChartDateTime& reading);
    // A life event's datetime: its reading cut to whole seconds, in the chart's form above (the
    // mark of a 29 February included), so that it reads back through storedReading as the chart does.
    static double storedEventSeconds(const ChartDateTime& reading);
    // The reading back from stored seconds, flagged with the chart's calendar; an Error for
    // seconds beyond the years a reading holds.
    static ChartDateTime reading(qint64 seconds, CalendarType calendar = CalendarType::Gregorian);
    // The same from the chart table's date_time (a real), cut to whole seconds (a half second
    // after a 28 February marks the 29th, see storedSeconds); an Error when it is not a number or
    // out of range.
    static ChartDateTime storedReading(double seconds, CalendarType calendar = CalendarType::Gregorian);
    // The stored reading as every read of a stored chart takes it (open, the lists and their
    // tiles, the fill of the search's rows, the sync's merge): under zone time, a reading the
    // zone repeats carries the fold of the clock stored with it (time_zone_offset, and dst's hour
    // of saving). Any thread.
    static ChartDateTime storedFold(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place,
                                    int storedOffset, bool storedDst);
    // The same for a clock named otherwise (an imported file's): under zone time, the reading of a
    // repeated hour whose clock showed clockOffset (seconds east of UTC), else the one whose
    // daylight saving is the given flag, else the earlier, as the zone database takes it.
    static ChartDateTime namedFold(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place,
                                   qint64 clockOffset, std::optional<bool> daylightSaving);
    // The terms of an ORDER BY (two, comma-separated) that put a column of stored seconds in the
    // order of its readings: a marked 29 February after every moment of its 28th and before
    // 1 March, in clock order within its own day. The column's name is a constant of the caller.
    static std::string storedOrderSql(const char* column);
    // Whether the column holds a marked 29 February, as an SQL expression (1 or 0).
    static std::string storedLeapDaySql(const char* column);
    // The same order as one number, for a sort in memory: a and b stored, storedOrderKey(a) <
    // storedOrderKey(b) when the ORDER BY puts a first.
    static qint64 storedOrderKey(double seconds);
    // The chart table's time_zone_type; an Error for a number that names no rule.
    static TimeZoneType storedTimeZoneType(qint64 value);

    // A stamp as stored: seconds since the epoch, rounded to the nearest second.
    static qint64 stampSeconds(const QDateTime& stamp);

    // The lord_type of the house-lord rows a save writes: the horizon houses' lords as
    // Calc::houseLords gives them. Rows of any other type come from the sync.
    static constexpr const char* horizonLordType = "H";

    // The rows a save derives from a computed result (houses, planets, house lords, aspects,
    // patterns), written for the stored chart `id` on `db` inside the caller's transaction, as a
    // save writes them; with houseLordsOnly the house-lord rows alone.
    struct DerivedRowsOf {
        qint64 id = 0;
        QString name;
        const CalculationResult* result = nullptr;
        bool houseLordsOnly = false;
    };
    static void writeDerivedRows(SQLite::Database& db, const QList<DerivedRowsOf>& charts);

    // The columns of the chart table that read makes a chart of, in its order; a statement that
    // yields them (a SELECT, or a write's RETURNING) gives storedChart its row.
    static const char* const storedChartColumns;
    // The chart a row of storedChartColumns stands for, read as open reads it, with `tags`.
    // An Error for a row no chart can be made of.
    static std::shared_ptr<RadixHoroscope> storedChart(const SQLite::Statement& row, QStringList tags);
    // The same for a life event: the columns of the event table that open reads, in its order, and
    // the event a row of them stands for in its chart's calendar. An Error for a row no event can
    // be made of, which open leaves out of its chart.
    static const char* const storedLifeEventColumns;
    static std::shared_ptr<LifeEvent> storedLifeEvent(const SQLite::Statement& row, CalendarType calendar);
    // Whether open would make an event of the row, without the zone search of its place.
    static bool readsAsLifeEvent(const SQLite::Statement& row, CalendarType calendar);

    // A stored text; NULL reads as the null text.
    static QString columnText(const SQLite::Column& column);
    // The position stored as longitude and latitude degrees, minutes and seconds in the
    // columns from longitudeFirst and latitudeFirst; NULL fields read as 0.
    static GeoPosition storedPosition(const SQLite::Statement& row, int longitudeFirst, int latitudeFirst);
};

} // namespace orvelle
