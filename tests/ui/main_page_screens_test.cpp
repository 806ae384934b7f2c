// Whole main-page screens: three charts in the strip, a frame at the first split and
// maximised, in both themes, both languages, wide and narrow. Each screen checks where its
// parts stand; with ORVELLE_SCREENSHOT set to a folder it also writes the window as a PNG to
// look at (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real fonts).
#include "open_charts_support.h"

#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/vertical_split_view.h"

#include <QDir>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Screens : public MainPageWindow {
protected:
    void shot(const QString& name, QWidget* window = nullptr)
    {
        const QString folder = qEnvironmentVariable("ORVELLE_SCREENSHOT");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(400); // the tab bar's blurred backdrop, the thumbnails, the dialog's fade
        QWidget* shown = window ? window : root.get();
        EXPECT_TRUE(shown->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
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
        shot(QStringLiteral("%1_charts").arg(QLatin1String(c.name)));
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
        const double usable = page()->splitController()->maxWidth();
        EXPECT_NEAR(panel->width(), usable * 0.4, 1.0);
        shot(QStringLiteral("%1_frame").arg(QLatin1String(c.name)));

        QTest::mouseClick(panel->maximizeButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(page()->isFrameMaximized());
        EXPECT_NEAR(panel->width(), usable, 1.0);
        shot(QStringLiteral("%1_maximised").arg(QLatin1String(c.name)));

        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

} // namespace
