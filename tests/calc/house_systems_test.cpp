/*
 * Pins the house system table: 25 unique codes paired with 25 unique letters, lookups in both
 * directions that give an empty optional for an unknown key, and the Sun-based test, which accepts
 * code 3 although no letter belongs to it.
 */
#include "calc/house_systems.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(HouseSystems, OneTableOfCodesAndLetters)
{
    const auto& all = HouseSystems::all();
    ASSERT_EQ(all.size(), 25);
    QSet<int> codes;
    QSet<char> letters;
    for (const auto& s : all) {
        codes.insert(s.code);
        letters.insert(s.letter);
        // X and Y sit under 58 and 59, so a plain cast between letter and code is wrong for these
        // two.
        if (s.letter != 'X' && s.letter != 'Y') {
            EXPECT_EQ(s.code, int(s.letter)) << s.letter;
        }
    }
    EXPECT_EQ(codes.size(), 25);
    EXPECT_EQ(letters.size(), 25);

    EXPECT_EQ(HouseSystems::letterOf(80), 'P');
    EXPECT_EQ(HouseSystems::letterOf(58), 'X');
    EXPECT_EQ(HouseSystems::letterOf(59), 'Y');
    EXPECT_EQ(HouseSystems::letterOf(105), 'i');
    EXPECT_EQ(HouseSystems::codeOf('X'), 58);
    EXPECT_EQ(HouseSystems::codeOf('Y'), 59);
    EXPECT_EQ(HouseSystems::byCode(80)->label, QStringLiteral("Placidus"));
    for (int code : {0, 1, 2, 3, 88, 89}) // 88 and 89 are the character codes of "X" and "Y"
        EXPECT_FALSE(HouseSystems::letterOf(code).has_value()) << code;
    EXPECT_FALSE(HouseSystems::codeOf('Z').has_value());
    EXPECT_TRUE(HouseSystems::isSunBased(3));
    EXPECT_FALSE(HouseSystems::isSunBased(80));
}
