#pragma once
// Which event-type file (.etd) of a scan belongs to a Placidus chart file.
#include <QString>
#include <QStringList>
#include <optional>

namespace orvelle {

class PlacidusEventTypeFiles {
public:
    // "PLACEVTYP.ETD" beside the chart first, then the only .etd beside it, then the only
    // "PLACEVTYP.ETD" of the scan, then the only .etd of the scan; else none.
    static std::optional<QString> find(const QStringList& allFiles, const QString& chartFile);
};

} // namespace orvelle
