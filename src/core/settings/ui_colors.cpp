/*
 * Builds the default colour table and converts it to and from JSON. Writing turns each map into an
 * object of codes and colour texts; reading goes the other way entry by entry, with a freshly
 * built default table standing in for what cannot be used, so a bad entry costs only itself. The
 * readers of groups and of single colours add the names of such entries to one shared list, which
 * ends up in a single warning.
 */
#include "core/settings/ui_colors.h"

#include "core/color_extension.h"
#include "core/json.h"
#include "core/log.h"

#include <optional>

namespace orvelle {

namespace {
// Takes 0xAARRGGBB and keeps the alpha byte, which QColor's own constructor from a QRgb ignores:
// 0xFF800080 gives alpha 255, red 128, green 0, blue 128.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

// Writes the entries in the map's own order, so an order taken over by readGroup survives the next
// save. `key` turns a member into its code and has to match the one used for reading.
template <typename E, typename Key>
Json colorGroup(const OrderedMap<E, QColor>& map, Key key)
{
    Json out = Json::object();
    for (const auto& [e, color] : map)
        out[toStd(key(e))] = toStd(colorToText(color));
    return out;
}

// A colour text as the table writes it; none for anything else.
std::optional<QColor> readColor(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    // colorFromText reports bad text by throwing; turning that into an empty result lets the
    // caller replace one colour and carry on with the rest.
    try {
        return colorFromText(fromStd(value.get<std::string>()));
    } catch (const Error&) {
        return std::nullopt;
    }
}

// A stored group in its stored order, then every default entry it lacks; an entry that is no code
// of the group or no colour text is left to its default. `fallbacks` collects what was left.
template <typename E, typename Key>
OrderedMap<E, QColor> readGroup(const Json& map, const char* key, const OrderedMap<E, QColor>& defaults, Key keyOf,
                                QStringList& fallbacks)
{
    const QString group = QString::fromUtf8(key);
    if (!json::has(map, key) || !map.at(key).is_object()) {
        fallbacks << group;
        return defaults;
    }
    OrderedMap<E, QColor> out;
    for (const auto& [code, value] : map.at(key).items()) {
        std::optional<E> element;
        // The enums are only asked for member to code here, so the reverse lookup scans the
        // default table. A code that matches nothing leaves `element` empty and the entry is
        // dropped.
        for (const auto& [e, color] : defaults)
            if (keyOf(e) == fromStd(code))
                element = e;
        const std::optional<QColor> color = readColor(value);
        if (!element || !color)
            fallbacks << group + QLatin1Char('.') + fromStd(code);
        // A known code with an unreadable colour still keeps its stored position, just with the
        // default colour. The loop below then finds it present and does not report it twice.
        if (element)
            out.insert(*element, color.value_or(defaults.value(*element)));
    }
    for (const auto& [e, color] : defaults)
        if (!out.contains(e)) {
            fallbacks << group + QLatin1Char('.') + keyOf(e);
            out.insert(e, color);
        }
    return out;
}
} // namespace

UIColors::UIColors(QColor fixedStars, QColor astrogramBackground)
    : aspects{{Aspect::CONJUNCTION, argb(0xFF800080)},  {Aspect::SEMISEXTILE, argb(0xFF7B68EE)},
              {Aspect::SEMISQUARE, argb(0xFFF44336)},   {Aspect::SEXTILE, argb(0xFF2196F3)},
              {Aspect::SQUARE, argb(0xFFF44336)},       {Aspect::TRINE, argb(0xFF2196F3)},
              {Aspect::QUINCUNX, argb(0xFFCD5C5C)},     {Aspect::SESQUISQUARE, argb(0xFFF44336)},
              {Aspect::OPPOSITION, argb(0xFFF44336)}},
      elements{{AstroElement::FIRE, argb(0xFFEF9A9A)},
               {AstroElement::EARTH, argb(0xFFA5D6A7)},
               {AstroElement::AIR, argb(0xFFFFF59D)},
               {AstroElement::WATER, argb(0xFF81D4FA)}},
      dignities{{DignityType::DOMICILE, argb(0xFF2196F3)},
                {DignityType::EXALTATION, argb(0xFFFFC107)},
                {DignityType::FALL, argb(0xFF9C27B0)},
                {DignityType::DETRIMENT, argb(0xFFF44336)}},
      fixedStars(fixedStars),
      astrogramBackground(astrogramBackground)
{
    // Planets share one starting colour and signs another, so both maps are filled from the enum's
    // own list, which also sets their default order.
    for (Planet p : Planet::values())
        planets.insert(p, argb(0xFF2E7D32));
    for (Zodiac z : Zodiac::values())
        zodiacs.insert(z, argb(0xFF000000));
}

Json UIColors::toMap() const
{
    Json out = Json::object();
    out["aspects"] = colorGroup(aspects, [](Aspect a) { return a.value(); });
    out["planets"] = colorGroup(planets, [](Planet p) { return p.value(); });
    out["zodiacs"] = colorGroup(zodiacs, [](Zodiac z) { return z.value(); });
    out["elements"] = colorGroup(elements, [](AstroElement e) { return e.value(); });
    out["fixedStars"] = toStd(colorToText(fixedStars));
    out["astrogramBackground"] = toStd(colorToText(astrogramBackground));
    // Dignities are keyed by name(), unlike the other groups, which use value(); fromMap has to
    // use the same choice.
    out["dignities"] = colorGroup(dignities, [](DignityType d) { return d.name(); });
    return out;
}

UIColors UIColors::fromMap(const Json& map)
{
    const UIColors defaults;
    UIColors colors;
    QStringList fallbacks;
    colors.aspects = readGroup(map, "aspects", defaults.aspects, [](Aspect a) { return a.value(); }, fallbacks);
    colors.planets = readGroup(map, "planets", defaults.planets, [](Planet p) { return p.value(); }, fallbacks);
    colors.zodiacs = readGroup(map, "zodiacs", defaults.zodiacs, [](Zodiac z) { return z.value(); }, fallbacks);
    colors.elements =
        readGroup(map, "elements", defaults.elements, [](AstroElement e) { return e.value(); }, fallbacks);
    // A missing key gives the default silently; only a value that is present but unreadable is
    // reported.
    auto single = [&](const char* key, const QColor& absent) {
        if (!json::has(map, key))
            return absent;
        const std::optional<QColor> color = readColor(map.at(key));
        if (!color)
            fallbacks << QString::fromUtf8(key);
        return color.value_or(absent);
    };
    colors.fixedStars = single("fixedStars", defaults.fixedStars);
    colors.astrogramBackground = single("astrogramBackground", defaults.astrogramBackground);
    // `colors` already holds the default dignities, so a table without this group keeps them and
    // logs nothing, whereas readGroup reports any of the other four groups when missing.
    if (json::has(map, "dignities"))
        colors.dignities =
            readGroup(map, "dignities", defaults.dignities, [](DignityType d) { return d.name(); }, fallbacks);
    if (!fallbacks.isEmpty())
        qCWarning(lcCore).noquote() << QStringLiteral("Settings: \"colors\" entries missing or unreadable, defaults used: %1")
                    .arg(fallbacks.join(QStringLiteral(", ")));
    return colors;
}

} // namespace orvelle
