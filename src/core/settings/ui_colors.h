#pragma once
// The colour table of the settings: one colour per aspect, element, planet, sign and dignity,
// the fixed-star colour and the wheel background. Stored inside the settings JSON ("colors").
#include "core/json_fwd.h"
#include "core/ordered_map.h"
#include "core/enums.h"

#include <QColor>

namespace orvelle {

class UIColors {
public:
    // Every map starts as a fresh copy of the default table.
    explicit UIColors(QColor fixedStars = QColor::fromRgba(0xFF2E7D32),
                      QColor astrogramBackground = QColor::fromRgba(0x02000000));

    OrderedMap<Aspect, QColor> aspects;
    OrderedMap<AstroElement, QColor> elements;
    OrderedMap<Planet, QColor> planets;
    OrderedMap<Zodiac, QColor> zodiacs;
    OrderedMap<DignityType, QColor> dignities;
    QColor fixedStars;
    QColor astrogramBackground;

    // Keys "aspects", "planets", "zodiacs", "elements", "fixedStars", "astrogramBackground",
    // "dignities"; colours as "AARRGGBB".
    Json toMap() const;
    // Each group in its stored order. A missing or unreadable group or entry (a code of no member,
    // a colour that is not hexadecimal) keeps its default, with one log line for the table.
    static UIColors fromMap(const Json& map);

    UIColors copyWith() const { return *this; }

    bool operator==(const UIColors& other) const = default;
};

} // namespace orvelle
