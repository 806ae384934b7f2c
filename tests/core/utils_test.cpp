/*
 * Checks the small helpers: groups of matching signs, houses and planets, solar years, house
 * system names, list utilities and the number field formatter. The tests are independent of each
 * other and mostly compare results with fixed tables of cases.
 */
#include "core/utils.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(Utils, IdentityGroups)
{
    const QList<Analogy> first = {Zodiac(Zodiac::ARIES), 1, Planet(Planet::MARS), Zodiac(Zodiac::SCORPIO), 8,
                                  Planet(Planet::PLUTO)};
    // Any member leads to the whole group in the same fixed order, whether the question is a sign,
    // a house number or a planet. Values outside the groups, such as a node or house 13, give an
    // empty list.
    EXPECT_EQ(Utils::identityConverter(Zodiac(Zodiac::SCORPIO)), first);
    EXPECT_EQ(Utils::identityConverter(8), first);
    EXPECT_EQ(Utils::identityConverter(Planet(Planet::PLUTO)), first);
    EXPECT_TRUE(Utils::identityConverter(Planet(Planet::MOON_ASC_NODE)).isEmpty());
    EXPECT_TRUE(Utils::identityConverter(13).isEmpty());
    const QList<Analogy> leo = {Zodiac(Zodiac::LEO), 5, Planet(Planet::SUN)};
    // The groups are joined once per input without removing repeats, so two members of one group
    // give it twice.
    EXPECT_EQ(Utils::identityConverterAll({Zodiac(Zodiac::LEO), 5}), leo + leo);

    // Every sign, house and body but the nodes is in exactly one group.
    QList<Analogy> all;
    for (Zodiac z : Zodiac::values())
        all << z;
    for (int h = 1; h <= 12; ++h)
        all << h;
    for (int p = Planet::SUN; p <= Planet::PLUTO; ++p)
        all << Planet::fromIndex(p);
    for (const Analogy& a : all)
        EXPECT_FALSE(Utils::identityConverter(a).isEmpty());
}

TEST(Utils, SolarYearAndHouseSystemNames)
{
    const ChartDateTime birth(1980, 3, 15, 23, 50);
    struct Case {
        int y, m, d, expected;
    };
    // The birthday itself already opens the new solar year, and the hour is ignored: 00:05 on 15
    // March counts although the birth was at 23:50.
    for (const Case& c : {Case{2024, 3, 15, 2024}, Case{2024, 3, 14, 2023}, Case{2024, 1, 1, 2023},
                          Case{2024, 12, 31, 2024}}) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(Utils::whichSolarYear(birth, ChartDateTime(c.y, c.m, c.d, 0, 5)), c.expected);
    }
    // Before the birthday in AD 1 the solar year is 1 BC.
    EXPECT_EQ(Utils::whichSolarYear(ChartDateTime(-44, 3, 15), ChartDateTime(1, 1, 10)), -1);
    // Away from the change of era the previous year is plain subtraction: -40 gives -41.
    EXPECT_EQ(Utils::whichSolarYear(ChartDateTime(-44, 3, 15), ChartDateTime(-40, 1, 10)), -41);
    EXPECT_EQ(Utils::intToHouseSystem(80), QStringLiteral("Placidus"));
    EXPECT_EQ(Utils::intToHouseSystem(58), QStringLiteral("Axiális"));
    EXPECT_EQ(Utils::intToHouseSystem(3), QStringLiteral("Napház (I. ház közepe)"));
    // A code without a name gives this text, Hungarian for unknown, rather than an error.
    EXPECT_EQ(Utils::intToHouseSystem(88), QStringLiteral("Ismeretlen"));
}

TEST(Utils, ListHelpers)
{
    QList<int> numbers = {1, 2, 1, 3, 2};
    // Comparing addresses shows that the list is changed in place and returned by reference, not
    // copied.
    EXPECT_EQ(&ListExtensions::unique(numbers), &numbers);
    EXPECT_EQ(numbers, QList<int>({1, 2, 3}));

    QStringList words = {"Ab", "Ac", "Bd", "Ae"};
    // Items count as equal when their keys are, and the first one stays: Ac and Ae share the key A
    // with Ab and go.
    ListExtensions::unique(words, [](const QString& w) { return w.left(1).toStdString(); });
    EXPECT_EQ(words, QStringList({"Ab", "Bd"}));

    const char* a = "A";
    const char* b = "B";
    const char* box = "box";
    auto makeBox = [&](double, double) { return box; };
    // A null entry marks where a spacer goes and is replaced by what makeBox returns, also at the
    // start of the list. The lists hold pointers, so equality here means the same address.
    EXPECT_EQ(ListSpaceBetweenExtension::withSpaceBetween(QList<const char*>{a, nullptr, b}, makeBox),
              (QList<const char*>{a, box, b}));
    EXPECT_EQ(ListSpaceBetweenExtension::withSpaceBetween(QList<const char*>{nullptr, a}, makeBox),
              (QList<const char*>{box, a}));
    EXPECT_TRUE(BuildContextExtension::isDesktop());
}

TEST(Utils, NumericRangeFormatterKeepsTheRange)
{
    const NumericRangeFormatter month(1, 12);
    const TextEditingValue old{QStringLiteral("1"), 1, 1};
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"0", "1"}, Case{"13", "1"}, Case{"", ""}, Case{"12", "12"},
                          Case{"99999999999999999999999", "1"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(month.formatEditUpdate(old, {QString::fromLatin1(c.typed), 2, 2}).text, QString::fromLatin1(c.shown));
    }
    // The table above cannot tell a clamp from a refusal, as the minimum and the old text are both
    // 1. Too small a number becomes the minimum with selection base -1, while too large a one
    // returns the old value whole, selection included.
    const TextEditingValue clamped = month.formatEditUpdate(old, {QStringLiteral("0"), 1, 1});
    EXPECT_EQ(clamped.selectionBase, -1);
    EXPECT_EQ(month.formatEditUpdate(old, {QStringLiteral("13"), 2, 2}), old);
}
