#pragma once
// The two-way synchronisation of "horoscopes.db" with the signed-in account's charts: the
// charts changed since the last import go up, the service's zip of charts is merged back in one
// transaction.
#include "online/orvel_api_provider.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace SQLite {
class Database;
}

namespace orvelle {

class Sync {
public:
    // No text: the run ended well (or nothing came back). A text: it failed, a rolled-back merge
    // included, so a caller that reports the outcome never calls a rollback a success.
    using Done = std::function<void(const std::optional<QString>& error)>;

    // Told on the merge's thread before each chart of the reply (`merged`: the charts merged so
    // far, inside the merge's one transaction) and once more, with -1, when the merge has ended
    // and let go of the file, before the window's thread learns its outcome.
    using MergeStep = std::function<void(qsizetype merged)>;

    static inline const QString lastKey = QStringLiteral("sync.horoscopes.last");

    // One run; "sync.started" and "sync.ready" around it. Runs never overlap: a request while
    // one is under way queues one further run, which every such caller waits for. The exchange
    // fails when it moves no byte for `timeout`, and when it has not ended
    // OrvelApiConfig::exchangeLimit after it began. Without a signed-in account there is nothing
    // to synchronise: it fails at once, before any event. timers: those of the exchange's bounds
    // (none: Qt's). The merge leaves every chart saved here after the run took its upload (the
    // save goes with the next run), but for the chart's link to the service, which it writes.
    static void horoscopes(Done done = {}, std::chrono::milliseconds timeout = OrvelApiConfig::transferTimeout,
                           ReplyTimers timers = {}, MergeStep step = {});
    // Ends the run under way and drops the one queued behind it and those still waiting for the
    // account token: their callers learn it as the failure `cancelled`, after the call returns,
    // and nothing of theirs is sent. Nothing while no run is asked for.
    static void cancel();
    static bool inProgress();
    // While a run's callers are told: the reason of its failure as the user reads it, which is
    // then the text they get: what they can act on (a full disk, a damaged chart database kept
    // aside, an unread token, charts refused, no answer) in the current language, else the
    // failure's own text without secrets; empty for a cancel, a success and at any other time.
    static QString failureReason();
    // While a run's callers are told: whether its reason names charts of the reply that were
    // refused while the rest were stored, a notice to read to its end rather than an error.
    static bool partlyStored();
    // The moment of the last committed import, or none.
    static std::optional<QDateTime> lastHoroscopeSync();
    // The stored charts the account on the service does not hold as they are: never linked to
    // it, or changed after the last committed import (what the next run would still send).
    static QList<qint64> unheldCharts();

    // The charts of a reply that a merge refused: how many, and the first few by name, each name
    // cut to a line, so that a reply of any number and length of names makes a notice of a few
    // lines and holds no whole name.
    struct Refused {
        static constexpr int named = 5;
        // Characters of a name as told, the ellipsis included.
        static constexpr int nameLength = 30;
        int count = 0;
        QStringList names;
        // Counts a chart and keeps its name, on one line and cut, while fewer than `named` are kept.
        void add(QStringView name);
        bool isEmpty() const { return count == 0; }
    };
    // A name on one line (line breaks and runs of white space as one space) of at most
    // Refused::nameLength characters, cut with an ellipsis; reads no more of the name than that.
    static QString oneLine(QStringView name);

    // The merge of a reply zip into an open connection: throws (before any change) when the
    // archive cannot be read or exceeds the caps, or when BEGIN fails; returns false when the
    // import was rolled back, with the reason in `reason`.
    // Every chart is read from its row as stored, as the program reads a stored chart (its clock
    // under its time rule and each of its life events included), and its rows for the detailed
    // search computed as a save writes them (the service's rows stay where no computed row takes
    // their place); a chart that cannot be read so is not stored, and goes to `refused` (the rest
    // are merged). Damage of the chart database passes as SQLite's exception, after the rollback.
    static bool merge(SQLite::Database& db, const QByteArray& zip, QString* reason = nullptr,
                      Refused* refused = nullptr);
    // The same for a reply saved to a file, read from there as it goes. A run merges on a worker
    // of its own and links the open charts on the window's thread once committed; these two link
    // them on the calling thread, which must be the window's.
    static bool mergeFile(SQLite::Database& db, const QString& zipFile, QString* reason = nullptr,
                          Refused* refused = nullptr);

    // Caps on a reply and what it may unpack to: a chart file, notes and all, stays far below
    // 8 MiB, and 100,000 charts of some 10 KiB below 1 GiB.
    static constexpr qint64 maxReplyBytes = OrvelApiProvider::maxExchangeBytes;
    static constexpr qint64 maxEntries = 100000;
    static constexpr qint64 maxChartBytes = 8LL * 1024 * 1024;
    static constexpr qint64 maxUnpackedBytes = 1024LL * 1024 * 1024;

    // The failure of a run whose account has no token to send: the secret store did not give it.
    static QString tokenUnread();
    // The failure of a run that stored `stored` charts of the reply and left out the `refused`,
    // which cannot be read: how many when more than it names, and the names it keeps.
    static QString refusedCharts(int stored, const Refused& refused);
    // The charts an upload left out, since a life event of theirs cannot be sent as stored
    // (ChartExport::LeftOut): how many when more than it names, and the names it keeps.
    static QString leftOutOfUpload(const Refused& leftOut);

    static inline const QString signedOut = QStringLiteral("No account is signed in");
    static inline const QString cancelled = QStringLiteral("The synchronisation was cancelled");
};

} // namespace orvelle
