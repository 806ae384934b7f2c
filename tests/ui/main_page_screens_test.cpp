// Whole main-page screens: each screen checks where its parts stand (tools/screenshots writes the
// same screens as pictures to look at).
#include "main_page_screens.h"

#include "ui/open_charts/open_charts_strip.h"

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Screens = MainPageScreensFixture;

// Walks each screen case through one sequence: open three charts, check the strip and the tab bar
// against the case's width, go through the menus, show the transits frame at the split, maximise
// it and close the window.
TEST_F(Screens, ThreeChartsAFrameAtTheSplitAndMaximisedInEveryThemeLanguageAndWidth)
{
    registerFrame(QStringLiteral("transits"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openThreeCharts(c);
        ASSERT_NE(page(), nullptr);
        const bool wide = c.width >= 1000;
        EXPECT_EQ(page()->isStripShown(), wide);
        if (wide) {
            EXPECT_EQ(page()->stripColumn()->width(), 110);
            EXPECT_EQ(page()->strip()->displayed().size(), 3);
        }
        const QRect bar = page()->tabBar()->geometry();
        EXPECT_EQ(bar.height(), 48);
        EXPECT_EQ(bar.top(), c.width >= 700 ? 8 : 0);
        throughTheMenus();

        FrameContainer* panel = showFrameAtTheSplit(c);
        ASSERT_NE(panel, nullptr);
        const double usable = page()->splitController()->maxWidth();
        // The frame gets 0.4 of the usable width and the wheel the other 0.6: of 1000 usable
        // pixels the panel takes 400, give or take one for rounding.
        EXPECT_NEAR(panel->width(), usable * 0.4, 1.0);

        maximise(panel);
        EXPECT_TRUE(page()->isFrameMaximized());
        EXPECT_NEAR(panel->width(), usable, 1.0);

        closeWindow();
    }
}

} // namespace
