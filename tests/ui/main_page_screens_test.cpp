// Whole main-page screens: three charts in the strip, a frame at the first split and
// maximised, in both themes, both languages, wide and narrow; each screen checks where its
// parts stand (tools/screenshots writes the same screens as pictures to look at).
#include "open_charts_support.h"

#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/vertical_split_view.h"

#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Screens : public MainPageWindow {
protected:
    // The click opens a dialog, which then closes.
    void openAndClose(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(root.get())) != nullptr; }));
        dialog->closeWith();
        settle();
    }
};

TEST_F(Screens, ThreeChartsAFrameAtTheSplitAndMaximisedInEveryThemeLanguageAndWidth)
{
    struct Case {
        const char* name;
        ThemeMode theme;
        const char* language;
        int width;
    };
    const Case cases[] = {
        {"light_hu_wide", ThemeMode::light, "hu", 1600},
        {"dark_en_wide", ThemeMode::dark, "en", 1600},
        {"light_en_narrow", ThemeMode::light, "en", 640},
        {"dark_hu_narrow", ThemeMode::dark, "hu", 640},
    };
    registerFrame(QStringLiteral("transits"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLanguage(QLatin1String(c.language));
        MyAppOptions o;
        o.checkForUpdates = false;
        root = std::make_unique<MyApp>(c.theme, std::move(o));
        root->resize(c.width, 1000);
        root->show();
        settle();
        screen = root->findChild<HomeScreen*>();
        openChart(QStringLiteral("Anna"), 3);
        openChart(QStringLiteral("Béla"), 14, true);
        openChart(QString(), 25);
        settle();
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
        auto* group = screen->rightMenuSlot()->findChild<FrameMenu*>();
        ASSERT_NE(group, nullptr);
        openAndClose(group->counter());
        if (!group->isWide())
            openAndClose(group->menuButton());

        screen->mainController()->showFrame(QStringLiteral("transits"), c.language == QLatin1String("hu")
                                                                            ? QStringLiteral("Tranzitok")
                                                                            : QStringLiteral("Transits"));
        settle();
        FrameContainer* panel = page()->frameContainer();
        ASSERT_NE(panel, nullptr);
        page()->splitController()->setRatio(0.6);
        page()->splitView()->relayout();
        const double usable = page()->splitController()->maxWidth();
        EXPECT_NEAR(panel->width(), usable * 0.4, 1.0);

        QTest::mouseClick(panel->maximizeButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(page()->isFrameMaximized());
        EXPECT_NEAR(panel->width(), usable, 1.0);

        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

} // namespace
