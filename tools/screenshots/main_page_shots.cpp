// Whole main-page screens: three charts in the strip, the open-charts dialog and the frame menu,
// a frame at the first split and maximised, in both themes, both languages, wide and narrow.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/widgets/vertical_split_view.h"

#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class MainPageScreens : public MainPageWindow {
protected:
    void shot(const QString& name, QWidget* window = nullptr)
    {
        QTest::qWait(400); // the tab bar's blurred backdrop, the thumbnails, the dialog's fade
        EXPECT_TRUE(shots::save(window ? window : root.get(), name));
    }
    // Shoots the dialog the click opened, then closes it.
    void shootDialog(QWidget* button, const QString& name)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(root.get())) != nullptr; }));
        shot(name, dialog);
        dialog->closeWith();
        settle();
    }
};

TEST_F(MainPageScreens, ThreeChartsAFrameAtTheSplitAndMaximised)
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
        shot(QStringLiteral("%1_charts").arg(QLatin1String(c.name)));
        // Zoomed in, the wheel runs under the tab bar's blur.
        AstrogramController& wheel = AstrogramController::instance();
        wheel.scale(false, wheel.getFitScreenScaleFactor() * 2);
        shot(QStringLiteral("%1_zoomed").arg(QLatin1String(c.name)));
        wheel.fitScreenImmediately();
        auto* group = screen->rightMenuSlot()->findChild<FrameMenu*>();
        ASSERT_NE(group, nullptr);
        shootDialog(group->counter(), QStringLiteral("%1_open_charts").arg(QLatin1String(c.name)));
        if (!group->isWide())
            shootDialog(group->menuButton(), QStringLiteral("%1_frame_menu").arg(QLatin1String(c.name)));

        screen->mainController()->showFrame(QStringLiteral("transits"), c.language == QLatin1String("hu")
                                                                            ? QStringLiteral("Tranzitok")
                                                                            : QStringLiteral("Transits"));
        settle();
        FrameContainer* panel = page()->frameContainer();
        ASSERT_NE(panel, nullptr);
        page()->splitController()->setRatio(0.6);
        page()->splitView()->relayout();
        shot(QStringLiteral("%1_frame").arg(QLatin1String(c.name)));

        QTest::mouseClick(panel->maximizeButton(), Qt::LeftButton);
        settle();
        shot(QStringLiteral("%1_maximised").arg(QLatin1String(c.name)));

        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

} // namespace
