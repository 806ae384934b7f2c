#pragma once
// Named aspect configurations of a chart. The keys are stored with saved charts (table
// "aspect_patterns") and used by the detailed search, so they are kept exactly as they stand.
#include "core/chart/aspect_info.h"
#include "core/enums.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvelle {

struct AspectPattern {
    QString name;          // one of the keys below
    QList<Planet> planets; // no repeats, Sun .. Pluto order, never a node; three or more

    bool operator==(const AspectPattern&) const = default;
};

namespace AspectPatternKeys {
inline const QString nevelooppozicio = QStringLiteral("nevelooppozicio");
inline const QString oldottoppozicio = QStringLiteral("oldottoppozicio");
inline const QString oldottkvadrat1 = QStringLiteral("oldottkvadrat1");
inline const QString oldottkvadrat2 = QStringLiteral("oldottkvadrat2");
inline const QString tkvadrat = QStringLiteral("tkvadrat");
inline const QString gyertyatarto = QStringLiteral("gyertyatarto");
inline const QString nagytrigon = QStringLiteral("nagytrigon");
inline const QString keresztkvadrat = QStringLiteral("keresztkvadrat");
inline const QString sarkany = QStringLiteral("sarkany");
inline const QString stellium = QStringLiteral("stellium");
// All ten, in the order the searches run.
const QStringList& all();
} // namespace AspectPatternKeys

// The patterns made by a chart's aspects (as the aspect computation lists them: a pair's first end is
// the planet earlier in the planet list) and planets (with houses). Every member is widened by the
// planets conjunct it; a pattern whose planets repeat an earlier one's, under any key, is dropped. The
// ascendant, the midheaven and the nodes never take part. Sorted by key, stable. Reads no settings.
QList<AspectPattern> getAspectPatterns(const QList<AspectInfoPtr>& aspects, const QList<PlanetInfoPtr>& planets);

} // namespace orvelle
