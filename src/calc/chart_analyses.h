#pragma once
// The plain records of chart scoring and the chart analyses. The tables and the printed pages
// read them as they are; nothing in them needs recomputing.
#include "core/enums.h"
#include "core/ordered_map.h"
#include "core/chart/scoring_item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvelle {

// The 104 score buckets by key, always all of them, in the order of scoringKeys().
using ScoringMap = OrderedMap<QString, ScoringItem>;

// The bucket keys in their fixed order: element and modality with their totals, seasons,
// polarities, quarters and compass halves, life areas by house kind with their totals; every
// group followed by its "_2" twin.
const QStringList& scoringKeys();

// One styled piece of an explanation text.
struct TextRun {
    enum class Style {
        Glyph, // drawn in the chart glyph font: a letter shows as its body or sign
        Plain,
        Light, // font weight 300
    };
    QString text;
    Style style = Style::Plain;

    bool operator==(const TextRun&) const = default;
};

// The fate-type verdict of a chart.
struct FateTypeResult {
    QString label;
    // A glyph run and a plain run; a glyph, a plain and a light run; or one plain run.
    QList<TextRun> explanation;
    // The planets of the verdict's type: [Neptune], [Uranus], [Neptune, Uranus] or
    // [Uranus, Neptune].
    QList<Planet> planets;
};

struct InjuredModelResult {
    bool sunFavoured = false;
    bool moonFavoured = false;
    bool sunInjured = false;
    bool moonInjured = false;

    // "+A", "-A", "+B", "-B", two parts such as "+A -B", or empty; favour wins over injury.
    QString toString() const;
    bool operator==(const InjuredModelResult&) const = default;
};

// One leading pair of seasons and the sign it stands for.
struct SeasonalDivision {
    QString seasons; // the two season names in the current language, joined by " - "
    Zodiac zodiac;

    bool operator==(const SeasonalDivision&) const = default;
};

// House 1..12 in order to the house (horizon) or sign number (mundane) where its lord stands;
// none where the parity rule drops the lord.
using HouseLords = OrderedMap<int, std::optional<int>>;

// Calendar year to the planets activated in it, years ascending.
using Activations = OrderedMap<int, ActivationItem>;

} // namespace orvelle
