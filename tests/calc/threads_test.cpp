// The thread model: every thread but the UI thread computes with the engine context of the thread
// that started it.
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/fixed_stars.h"
#include "core/settings.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orvelle;

namespace {

// What a chart shows of the settings and the star selection: the stars with their names, the
// aspects of the chart and the aspects of the stars.
struct Summary {
    QStringList stars;
    QStringList aspects;
    int starAspects = 0;
    bool operator==(const Summary&) const = default;
};

Summary compute()
{
    const double jd = 2451545.25;
    const CalculationResult r = Calc::radix(GeoPosition(19.05, 47.5), 80, jd);
    Summary s;
    for (const auto& star : r.fixedStars)
        s.stars << QStringList{star->name, star->aliases.join(QLatin1Char('/'))}.join(QLatin1Char(':'));
    for (const auto& a : r.aspects)
        s.aspects << a->object1->glyph + a->aspectType.value() + a->object2->glyph;
    for (const auto& [star, aspects] : Calc::fixedStarsAspects(r.planets, jd, r.ASC->longitude, r.MC->longitude))
        s.starAspects += int(aspects.size());
    return s;
}

Summary onNewThread(const std::optional<EngineContext>& context)
{
    Summary s;
    std::thread worker([&] {
        if (context)
            context->install();
        else
            App::setSettings(Settings());
        s = compute();
    });
    worker.join();
    return s;
}

class UserChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three stars, one of them with an alias of the user's; wide star orbs; no orb between planets.
        Settings user;
        user.orbises.fixedStars = 8;
        for (auto& [point, row] : user.orbises.planets)
            for (auto& [aspect, orb] : row)
                orb = 0;
        App::setSettings(user);
        FixedStars::setCurrent({{QStringLiteral("Regulus"), {QStringLiteral("Regulus"), QStringLiteral("Cor Leonis")}},
                                {QStringLiteral("Spica"), {QStringLiteral("Spica")}},
                                {QStringLiteral("Algol"), {QStringLiteral("Algol")}}});
    }
    void TearDown() override
    {
        FixedStars::reset();
        App::setSettings(Settings());
    }
};

} // namespace

TEST_F(UserChoices, AWorkerComputesWithTheUsersStarSelectionAndOrbs)
{
    const Summary here = compute();
    ASSERT_EQ(here.stars, (QStringList{"Regulus:Cor Leonis", "Spica:", "Algol:"}));
    EXPECT_TRUE(here.aspects.isEmpty()) << here.aspects.join(' ').toStdString();
    EXPECT_GT(here.starAspects, 0);

    const Summary worker = onNewThread(EngineContext::capture());
    EXPECT_EQ(worker.stars, here.stars);
    EXPECT_EQ(worker.aspects, here.aspects);
    EXPECT_EQ(worker.starAspects, here.starAspects);

    // A thread left to itself has the built-in stars and the default orbs: the test above would
    // see the difference.
    const Summary bare = onNewThread(std::nullopt);
    EXPECT_EQ(bare.stars.size(), 96);
    EXPECT_FALSE(bare.aspects.isEmpty());
}

TEST_F(UserChoices, InstallingTwiceOrOnTheCapturingThreadChangesNothing)
{
    const EngineContext context = EngineContext::capture();
    const Settings* own = &App::settings();
    const quint64 revision = FixedStars::revision();
    context.install();
    EXPECT_EQ(&App::settings(), own) << "references to the thread's settings stay valid";
    EXPECT_EQ(FixedStars::revision(), revision);
    EXPECT_EQ(EngineContext::capture().fixedStars(), context.fixedStars());

    // A change on the thread makes the next capture a new one.
    App::settings().orbises.fixedStars = 2;
    EXPECT_EQ(EngineContext::capture().settings()->orbises.fixedStars, 2);
    EXPECT_EQ(context.settings()->orbises.fixedStars, 8) << "a capture is a copy";

    std::thread([&] {
        context.install();
        const Settings* first = &App::settings();
        context.install();
        EXPECT_EQ(&App::settings(), first);
        EXPECT_EQ(App::settings().orbises.fixedStars, 8);
        EXPECT_EQ(eph::threadDataPath(), context.ephemerisPath());
    }).join();
}
