#pragma once
#include "core/chart/astro_object.h"

#include <QList>
#include <variant>

namespace orvelle {

// A point that scores: a planet, or the ascendant or midheaven axis.
using ScorePoint = std::variant<Planet, Axes>;

// One score bucket of the chart scoring.
struct ScoringItem {
    QList<ScorePoint> objects; // in order of contribution
    int score = 0;             // sum of the main weights
    int score2 = 0;            // sum of the side weights
};

// Totals of a row or column of the scoring tables.
struct AstroObjectScore {
    int score = 0;
    int score2 = 0;
};

// The bodies activated at one age.
struct ActivationItem {
    int age = 0; // whole years
    QList<PlanetInfoPtr> planets;
};

} // namespace orvelle
