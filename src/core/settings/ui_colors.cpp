#include "core/settings/ui_colors.h"

#include "core/color_extension.h"

namespace orvelle {

namespace {
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

template <typename E, typename Key>
Json colorGroup(const OrderedMap<E, QColor>& map, Key key)
{
    Json out = Json::object();
    for (const auto& [e, color] : map)
        out[toStd(key(e))] = toStd(colorToText(color));
    return out;
}

QColor readColor(const Json& value, const char* key)
{
    if (!value.is_string())
        throw Error(QStringLiteral("\"%1\": expected a colour text, found %2")
                        .arg(QString::fromUtf8(key), QString::fromUtf8(value.type_name())));
    return colorFromText(fromStd(value.get<std::string>()));
}

template <typename E, typename Lookup>
OrderedMap<E, QColor> readGroup(const Json& map, const char* key, Lookup lookup)
{
    OrderedMap<E, QColor> out;
    for (const auto& [code, value] : json::object(map, key).items())
        out.insert(lookup(fromStd(code)), readColor(value, key));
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
    out["dignities"] = colorGroup(dignities, [](DignityType d) { return d.name(); });
    return out;
}

UIColors UIColors::fromMap(const Json& map)
{
    UIColors colors;
    colors.aspects = readGroup<Aspect>(map, "aspects", [](const QString& c) { return Aspect::fromValue(c); });
    colors.planets = readGroup<Planet>(map, "planets", [](const QString& c) { return Planet::fromValue(c); });
    colors.zodiacs = readGroup<Zodiac>(map, "zodiacs", [](const QString& c) { return Zodiac::fromValue(c); });
    colors.elements =
        readGroup<AstroElement>(map, "elements", [](const QString& c) { return AstroElement::fromValue(c); });
    colors.fixedStars = json::has(map, "fixedStars") ? readColor(map.at("fixedStars"), "fixedStars")
                                                     : argb(0xFF2E7D32);
    colors.astrogramBackground = json::has(map, "astrogramBackground")
                                     ? readColor(map.at("astrogramBackground"), "astrogramBackground")
                                     : argb(0x02000000);
    if (json::has(map, "dignities"))
        colors.dignities =
            readGroup<DignityType>(map, "dignities", [](const QString& c) { return DignityType::fromName(c); });
    return colors;
}

} // namespace orvelle
