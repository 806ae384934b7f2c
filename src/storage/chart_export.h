#pragma once
// The upload of the chart synchronisation: every stored chart changed or opened after a moment,
// one compact ".hor" JSON file per chart in "export.zip".
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace orvelle {

class ChartExport {
public:
    // Writes "export.zip" in the run's private temporary folder, replacing an earlier one, and
    // returns its path. Without a moment every chart with a modified or last-opened stamp is
    // exported. Database and file failures are Errors.
    static QString write(const std::optional<QDateTime>& since = std::nullopt);
    // A chart holding life events that the program cannot read goes with them as stored, so the
    // service's copy keeps them. When one of them holds a value the chart file cannot carry as
    // stored (bytes that are no text, a text that is no UTF-8), the chart is left out of the
    // upload rather than sent without it. Each such chart is told.
    struct Unread {
        qint64 id = 0;
        QString name;
        bool leftOut = false;
    };
    using UnreadTold = std::function<void(const Unread& chart)>;
    // The same into a zip file at a path of the caller's choosing.
    static void write(const QString& zipPath, const std::optional<QDateTime>& since, const UnreadTold& unread = {});

    // The run's private temporary folder (created at first use, removed at exit).
    static QString temporaryFolder();
};

} // namespace orvelle
