/*
 * Checks the colour arithmetic, the saving and loading of the interface colours, and the built-in
 * orb and fixed star tables. Colours are compared as eight-digit AARRGGBB text or as QColor
 * values. The loading tests start from the map that a default UIColors writes, damage or trim it,
 * and expect fromMap to fill the gaps with defaults, logging what it had to replace. Order matters
 * in several checks, since the colour groups and the orb table keep a fixed sequence of keys.
 */
#include "core/color_extension.h"
#include "core/json.h"
#include "core/settings/orbis_defaults.h"
#include "core/settings/ui_colors.h"
#include "core/settings/orbis_defaults.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "core/settings/ui_colors.h"

#include <optional>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {
QString text(const QColor& c)
{
    return colorToText(c);
}
// fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it and make
// every colour opaque.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}
} // namespace

TEST(ColorExtension, DarkenAndLighten)
{
    struct Case {
        quint32 color;
        int percent;
        bool darken;
        const char* expected;
    };
    // Darkening scales each channel towards 0 and lightening moves it towards 255, with halves
    // rounded up and the alpha untouched. Lightening 2E (46) by 50 adds half of the remaining 209,
    // giving 150.5, which becomes 151 or 97 in hexadecimal.
    const Case cases[] = {
        {0xFFF44336, 50, true, "FF7A221B"}, // 33.5 rounds up to 34
        {0xFF2E7D32, 50, false, "FF97BE99"},
        {0x80F44336, 0, true, "80F44336"},
        {0x80F44336, 0, false, "80F44336"},
        {0x40123456, 100, false, "40FFFFFF"},
        {0xFF646464, 10, true, "FF5A5A5A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const QColor out = c.darken ? ColorExtension::darken(argb(c.color), c.percent)
                                    : ColorExtension::lighten(argb(c.color), c.percent);
        EXPECT_EQ(text(out), QString::fromLatin1(c.expected));
    }
    // Pins the default amount at 10 percent.
    EXPECT_EQ(ColorExtension::darken(argb(0xFF646464)), ColorExtension::darken(argb(0xFF646464), 10));
}

TEST(ColorExtension, SwatchDropsTheAlphaAndGrowsItsShades)
{
    const MaterialSwatch swatch = CustomMaterialColor::fromHex(0x02000000);
    EXPECT_EQ(text(swatch.primary), QStringLiteral("FF000000"));
    EXPECT_EQ(swatch.shades.size(), 10u);
    // The shades differ from the primary in alpha: 153 is 60 percent of 255, and 26 is 10 percent,
    // rounded up from 25.5. Shade 900 is the opaque primary itself.
    EXPECT_EQ(swatch[500].alpha(), 153);
    EXPECT_EQ(swatch[50].alpha(), 26);
    EXPECT_EQ(swatch[900], swatch.primary);
    EXPECT_EQ(ColorExtension::toMaterialColor(argb(0x802196F3)).primary, argb(0xFF2196F3));
}

TEST(UIColors, MapRoundTripKeepsColoursAndOrder)
{
    UIColors colors;
    colors.aspects.insert(Aspect::TRINE, argb(0x11223344));
    // Removing the entry first makes the insertion append it, so the round trip has an order other
    // than the default to preserve.
    colors.planets.remove(Planet::SUN);
    colors.planets.insert(Planet::SUN, argb(0xFFABCDEF)); // now last
    colors.dignities.insert(DignityType::FALL, argb(0x01020304));
    colors.astrogramBackground = argb(0x0A0B0C0D);

    const Json map = colors.toMap();
    QStringList keys;
    for (const auto& [k, v] : map.items())
        keys << fromStd(k);
    // This is the order of writing, not of the alphabet; a Json type that sorted its keys would
    // put astrogramBackground second.
    EXPECT_EQ(keys, QStringList({"aspects", "planets", "zodiacs", "elements", "fixedStars", "astrogramBackground",
                                 "dignities"}));
    EXPECT_EQ(map["astrogramBackground"], "0A0B0C0D");
    EXPECT_EQ(map["aspects"].begin().key(), "M");
    EXPECT_EQ(map["dignities"].begin().key(), "DOMICILE");

    // Going through text rather than handing the map straight back also checks that order and
    // values survive writing and parsing.
    const UIColors read = UIColors::fromMap(parseJson(jsonText(map)));
    EXPECT_EQ(read, colors);
    EXPECT_EQ(read.planets.keys().back(), Planet(Planet::SUN));
    EXPECT_EQ(UIColors().aspects.keys().at(6), Aspect(Aspect::QUINCUNX));
}

TEST(UIColors, OlderAndLowerCaseTextsLoad)
{
    Json map = UIColors().toMap();
    map.erase("dignities");
    map.erase("astrogramBackground");
    // A null counts as absent here, just like the two erased keys: the default colour is used.
    map["fixedStars"] = nullptr;
    map["planets"]["A"] = "ff2e7d33";
    const UIColors read = UIColors::fromMap(map);
    EXPECT_EQ(read.dignities, UIColors().dignities);
    EXPECT_EQ(text(read.fixedStars), QStringLiteral("FF2E7D32"));
    EXPECT_EQ(text(read.astrogramBackground), QStringLiteral("02000000"));
    EXPECT_EQ(text(read.planets.at(Planet::SUN)), QStringLiteral("FF2E7D33"));
}

TEST(UIColors, BadGroupsAndEntriesKeepTheirDefaultsWithOneLogLine)
{
    const Json good = UIColors().toMap();
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"missing group", [](Json& m) { m.erase("zodiacs"); }, "defaults used: zodiacs"},
        {"group not a map", [](Json& m) { m["elements"] = "fire"; }, "defaults used: elements"},
        {"not hexadecimal", [](Json& m) { m["aspects"]["M"] = "purple"; }, "defaults used: aspects.M"},
        {"unknown code", [](Json& m) { m["planets"]["Z"] = "FF000000"; }, "defaults used: planets.Z"},
        {"unknown dignity", [](Json& m) { m["dignities"]["domicile"] = "FF000000"; }, "defaults used: dignities.domicile"},
        {"missing entry", [](Json& m) { m["planets"].erase("B"); }, "defaults used: planets.B"},
    };
    QStringList lines;
    // The capture fills lines, so it is declared after it and is destroyed first, even when
    // ASSERT_EQ leaves the test early.
    std::optional<test::LogCapture> capture(std::in_place, lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage from adding up, which would log more than
        // one line.
        Json m = good;
        c.spoil(m);
        lines.clear();
        const UIColors read = UIColors::fromMap(m), defaults;
        // Every colour the default one; an entry that was missing comes last.
        auto same = [](const auto& a, const auto& b) {
            // With equal sizes, a match for every default key also rules out extra entries, so an
            // unknown code that was kept, such as planets.Z, would fail here. Order is left out of
            // the comparison.
            if (a.size() != b.size())
                return false;
            for (const auto& [key, colour] : b)
                if (a.value(key) != colour)
                    return false;
            return true;
        };
        EXPECT_TRUE(same(read.aspects, defaults.aspects) && same(read.planets, defaults.planets)
                    && same(read.zodiacs, defaults.zodiacs) && same(read.elements, defaults.elements)
                    && same(read.dignities, defaults.dignities));
        // Must stop the test on failure, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.logged))) << lines[0].toStdString();
    }
    capture.reset();
}

TEST(OrbisDefaults, FourteenPointsByNineAspects)
{
    const Orbises& o = OrbisDefaults();
    ASSERT_EQ(o.planets.size(), 14);
    for (const auto& [code, row] : o.planets) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(row.size(), 9);
        EXPECT_FALSE(row.contains(Aspect::NONE));
    }
    EXPECT_EQ(o.planets.keys().front(), QStringLiteral("n"));
    EXPECT_EQ(o.planets.keys().back(), QStringLiteral("L"));
    EXPECT_EQ(o.planetOrb(QStringLiteral("A"), Aspect::CONJUNCTION), 15);
    EXPECT_EQ(o.planetOrb(QStringLiteral("A"), Aspect::OPPOSITION), 15);
    EXPECT_EQ(o.planetOrb(QStringLiteral("A"), Aspect::TRINE), 10);
    EXPECT_EQ(o.planetOrb(QStringLiteral("B"), Aspect::CONJUNCTION), 12);
    EXPECT_EQ(o.planetOrb(QStringLiteral("B"), Aspect::TRINE), 8);
    // For these two points an orb of 0 is a regular table value, unlike the code p below, which is
    // answered with an exception.
    for (Aspect a : {Aspect::SEMISEXTILE, Aspect::SEMISQUARE, Aspect::SESQUISQUARE, Aspect::QUINCUNX}) {
        EXPECT_EQ(o.planetOrb(QStringLiteral("n"), a), 0);
        EXPECT_EQ(o.planetOrb(QStringLiteral("o"), a), 0);
    }
    EXPECT_THROW(o.planetOrb(QStringLiteral("p"), Aspect::TRINE), Error);

    const QStringList& stars = FixedStarsDefaults();
    EXPECT_EQ(stars.size(), 96);
    // The leading comma belongs to the stored name, so tidying the text would change the entry.
    EXPECT_EQ(stars.at(25), QStringLiteral(", xi-2Sgr"));
    // The list is not strictly alphabetical: Porrima comes right after Praesepe, and sorting would
    // swap them.
    EXPECT_EQ(stars.indexOf(QStringLiteral("Porrima")), stars.indexOf(QStringLiteral("Praesepe")) + 1);
    EXPECT_EQ(stars.last(), QStringLiteral("Yed Prior"));
}
