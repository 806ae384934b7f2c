#pragma once
// The whole main-page screens, in both themes, both languages, wide and narrow: three charts in
// the strip, the open-charts dialog and the frame menu, a frame at the first split and maximised.
// The tests check where the parts stand; tools/screenshots shoots the same screens as pictures.
#include "open_charts_support.h"

#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/widgets/controls/vertical_split_view.h"

#include <QToolButton>
#include <functional>

namespace orvelle::test {

class MainPageScreensFixture : public MainPageWindow {
protected:
    struct Case {
        const char* name;
        ThemeMode theme;
        const char* language;
        int width;
    };
    static constexpr Case cases[] = {
        {"light_hu_wide", ThemeMode::light, "hu", 1600},
        {"dark_en_wide", ThemeMode::dark, "en", 1600},
        {"light_en_narrow", ThemeMode::light, "en", 640},
        {"dark_hu_narrow", ThemeMode::dark, "hu", 640},
    };

    // The window of the case with three charts open, one of them a synastry and one unnamed.
    void openThreeCharts(const Case& c)
    {
        useLanguage(QLatin1String(c.language));
        MyAppOptions o;
        o.checkForUpdates = false;
        o.windowServices = std::make_unique<QuietWindowServices>();
        root = std::make_unique<MyApp>(c.theme, std::move(o));
        root->resize(c.width, 1000);
        root->show();
        settle();
        screen = root->findChild<HomeScreen*>();
        openChart(QStringLiteral("Anna"), 3);
        openChart(QStringLiteral("Béla"), 14, true);
        openChart(QString(), 25);
        settle();
    }

    // The click opens a dialog, which is handed to whileOpen and then closed.
    void throughDialog(QWidget* button, const std::function<void(AppDialog*)>& whileOpen = {})
    {
        QTest::mouseClick(button, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(root.get())) != nullptr; }));
        if (whileOpen)
            whileOpen(dialog);
        dialog->closeWith();
        settle();
    }

    // The open-charts dialog, then the frame menu where it is a button of its own.
    void throughTheMenus(const std::function<void(AppDialog*, const QString& which)>& whileOpen = {})
    {
        auto* group = screen->rightMenuSlot()->findChild<FrameMenu*>();
        ASSERT_NE(group, nullptr);
        const std::pair<QWidget*, QString> menus[] = {
            {group->counter(), QStringLiteral("open_charts")},
            {group->isWide() ? nullptr : group->menuButton(), QStringLiteral("frame_menu")},
        };
        for (const auto& menu : menus)
            if (menu.first)
                throughDialog(menu.first, [&](AppDialog* dialog) {
                    if (whileOpen)
                        whileOpen(dialog, menu.second);
                });
    }

    // The transits frame beside the wheel at 60:40.
    FrameContainer* showFrameAtTheSplit(const Case& c)
    {
        screen->mainController()->showFrame(QStringLiteral("transits"), c.language == QLatin1String("hu")
                                                                            ? QStringLiteral("Tranzitok")
                                                                            : QStringLiteral("Transits"));
        settle();
        FrameContainer* panel = page()->frameContainer();
        if (!panel)
            return nullptr;
        page()->splitController()->setRatio(0.6);
        page()->splitView()->relayout();
        return panel;
    }

    void maximise(FrameContainer* panel)
    {
        QTest::mouseClick(panel->maximizeButton(), Qt::LeftButton);
        settle();
    }

    // Closes the case's window and starts the next with no chart open.
    void closeWindow()
    {
        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
};

} // namespace orvelle::test
