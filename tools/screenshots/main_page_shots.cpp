// Whole main-page screens: three charts in the strip, the open-charts dialog and the frame menu,
// a frame at the first split and maximised, in both themes, both languages, wide and narrow.
#include "shots.h"

#include "main_page_screens.h"

using namespace orvelle;
using namespace orvelle::test;

namespace {

class MainPageScreens : public MainPageScreensFixture {
protected:
    void shot(const QString& name, QWidget* window = nullptr)
    {
        QTest::qWait(400); // the tab bar's blurred backdrop, the thumbnails, the dialog's fade
        EXPECT_TRUE(shots::save(window ? window : root.get(), name));
    }
};

TEST_F(MainPageScreens, ThreeChartsAFrameAtTheSplitAndMaximised)
{
    registerFrame(QStringLiteral("transits"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        openThreeCharts(c);
        ASSERT_NE(page(), nullptr);
        shot(name + QStringLiteral("_charts"));
        // Zoomed in, the wheel runs under the tab bar's blur.
        AstrogramController& wheel = AstrogramController::instance();
        wheel.scale(false, wheel.getFitScreenScaleFactor() * 2);
        shot(name + QStringLiteral("_zoomed"));
        wheel.fitScreenImmediately();
        throughTheMenus([&](AppDialog* dialog, const QString& which) { shot(name + QLatin1Char('_') + which, dialog); });

        FrameContainer* panel = showFrameAtTheSplit(c);
        ASSERT_NE(panel, nullptr);
        shot(name + QStringLiteral("_frame"));

        maximise(panel);
        shot(name + QStringLiteral("_maximised"));

        closeWindow();
    }
}

} // namespace
