#pragma once
// The upload of the chart synchronisation: every stored chart changed or opened after a moment,
// one compact ".hor" JSON file per chart in "export.zip".
#include <QDateTime>
#include <QString>
#include <optional>

namespace orvelle {

class ChartExport {
public:
    // Writes "export.zip" in the run's private temporary folder, replacing an earlier one, and
    // returns its path. Without a moment every chart with a modified or last-opened stamp is
    // exported. Database and file failures are Errors.
    static QString write(const std::optional<QDateTime>& since = std::nullopt);
    // The same into a zip file at a path of the caller's choosing.
    static void write(const QString& zipPath, const std::optional<QDateTime>& since);

    // The run's private temporary folder (created at first use, removed at exit).
    static QString temporaryFolder();
};

} // namespace orvelle
