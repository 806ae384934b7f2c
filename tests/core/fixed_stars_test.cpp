/*
 * Checks a fixed catalogue of stars and the current selection made from it. Each thread has its
 * own selection, starting from the catalogue, and revision() grows when it changes. Entries are
 * found by key or by one of their names, and their order is kept. The tests in this thread share
 * one selection, so what one leaves behind is what the next one starts with.
 */
#include "core/chart/fixed_stars.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orvelle;

TEST(FixedStars, BuiltInCatalogue)
{
    const auto& stars = FixedStars::builtIn();
    ASSERT_EQ(stars.size(), 96);
    // The key need not be what the user sees: here the display name comes from the entry's names,
    // and it does not count as an alias.
    EXPECT_EQ(stars[25].key, QStringLiteral(", xi-2Sgr"));
    EXPECT_EQ(stars[25].displayName(), QStringLiteral("Caput Sagittarii"));
    EXPECT_TRUE(stars[25].aliases().isEmpty());
    EXPECT_EQ(stars[58].key, QStringLiteral("Ras Elased Australis"));
    EXPECT_EQ(stars[58].aliases(), (QStringList{"Al Gemibi", "Algenubi"}));
    EXPECT_EQ(stars[0].names, QStringList{"Achernar"});
    EXPECT_EQ(stars.last().key, QStringLiteral("Yed Prior"));
    QStringList keys;
    for (const auto& s : stars)
        keys << s.key;
    // removeDuplicates() returns how many entries it removed, so 0 means that every key is unique.
    // Switching by key relies on that.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    // Plain alphabetical order would put Porrima first, so this fails if the catalogue is ever
    // sorted.
    EXPECT_LT(keys.indexOf("Praesepe"), keys.indexOf("Porrima"));
}

TEST(FixedStars, SwitchingAndRestoring)
{
    ASSERT_EQ(FixedStars::current().size(), 96);
    const quint64 before = FixedStars::revision();

    // Switching on a present key keeps its place and drops its aliases.
    FixedStars::switchOn(QStringLiteral("Acrux"));
    EXPECT_EQ(FixedStars::current()[1].names, QStringList{"Acrux"});
    // This key is not in the selection, so it goes to the end with the key itself as its display
    // name.
    FixedStars::switchOn(QStringLiteral(", alTau"));
    EXPECT_EQ(FixedStars::current().last().displayName(), QStringLiteral(", alTau"));
    EXPECT_GT(FixedStars::revision(), before);

    // Another thread keeps the built-in selection.
    qsizetype workerSize = 0;
    QString workerAcrux;
    std::thread([&] {
        workerSize = FixedStars::current().size();
        // value(0) gives an empty text when there are no aliases, where an index would be out of
        // range.
        workerAcrux = FixedStars::current()[1].aliases().value(0);
    }).join();
    EXPECT_EQ(workerSize, 96);
    EXPECT_EQ(workerAcrux, QStringLiteral("Macula Magelanica"));

    // Runs over the catalogue and not over current(), which switchOff() changes during the loop.
    for (const auto& s : FixedStars::builtIn())
        FixedStars::switchOff(s.key);
    // This star is not in the catalogue, so the loop above did not reach it.
    FixedStars::switchOff(QStringLiteral(", alTau"));
    EXPECT_TRUE(FixedStars::current().isEmpty());

    QStringList defaults;
    for (const auto& s : FixedStars::builtIn())
        defaults << s.key;
    // Only keys are handed over, so the other names are lost: entry 25 now shows its key and no
    // longer "Caput Sagittarii".
    FixedStars::restore(defaults);
    ASSERT_EQ(FixedStars::current().size(), 96);
    EXPECT_EQ(FixedStars::current()[25].displayName(), QStringLiteral(", xi-2Sgr"));
    for (const auto& s : FixedStars::current())
        EXPECT_EQ(s.names, QStringList{s.key});
}

TEST(FixedStars, SwitchingStarsByTheirNames)
{
    // Put back at the end, because the selection outlives the test.
    const QList<FixedStarEntry> saved = FixedStars::current();
    FixedStars::setCurrent({{"Algol", {"Algol"}}, {"Acrux", {"Acrux", "Macula Magelanica"}}, {"Caput", {"Caput"}}});
    const quint64 before = FixedStars::revision();
    auto keys = [] {
        QStringList k;
        for (const auto& e : FixedStars::current())
            k << e.key + QLatin1Char('=') + e.names.join(QLatin1Char('/'));
        return k;
    };

    // Chosen under an alias: left as it is. Present: keeps its place and drops its aliases. New: last.
    FixedStars::switchStars({{"Gorgon", {"Caput"}}, {"Acrux", {}}, {"Vega", {"Wega"}}}, true);
    EXPECT_EQ(keys(), (QStringList{"Algol=Algol", "Acrux=Acrux", "Caput=Caput", "Vega=Vega"}));
    EXPECT_GT(FixedStars::revision(), before);

    // Off: the key and every alias, in one change.
    FixedStars::switchStars({{"Gorgon", {"Caput", "Algol"}}, {"Vega", {}}}, false);
    // Algol and Caput went as aliases of Gorgon and Vega by its own key, although Gorgon itself
    // was never selected.
    EXPECT_EQ(keys(), QStringList{"Acrux=Acrux"});
    FixedStars::switchStars({{"Acrux", {}}}, false);
    EXPECT_TRUE(FixedStars::current().isEmpty());
    FixedStars::setCurrent(saved);
}
