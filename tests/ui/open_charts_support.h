#pragma once
// What the main page, strip and frame-menu tests share: computed charts opened through the
// manager, the real window with the main page, and mouse drags made of press, move, release.
#include "ui_support.h"

#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/navigation/app_router.h"
#include "ui/window/chart_sync.h"
#include "ui/frames/frame_controller.h"
#include "ui/window/home_screen.h"
#include "ui/window/main_page.h"
#include "ui/window/my_app.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/views/tables/table_support.h"
#include "wheel/astrogram_controller.h"
#include "wheel_reset.h"

#include <QTest>

namespace orvelle::test {

class QuietWindowServices : public WindowServices {
public:
    static inline bool prevent = false;
    void setBrightness(Brightness) override {}
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}
};

// An unsaved chart at Budapest, opened (computed) by the manager.
inline RadixHoroscopePtr openChart(const QString& name, int day = 1, bool modified = false)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, day, 12, 0), o);
    HoroscopeManager::open(chart);
    chart->isModified = modified;
    return chart;
}

inline QStringList openNames()
{
    QStringList names;
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
        names << h->name();
    return names;
}

inline QPoint centerOf(const QWidget* w)
{
    return w->rect().center();
}

// Mouse events of a drag go to the widget the press landed on (the window system's implicit
// grab), at the point of another widget.
inline QPoint pointOn(QWidget* grabber, QWidget* over, std::optional<QPoint> at = std::nullopt)
{
    return grabber->mapFromGlobal(over->mapToGlobal(at.value_or(centerOf(over))));
}
inline void dragMove(QWidget* grabber, QWidget* over, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseMove(grabber, pointOn(grabber, over, at));
}
inline void dragRelease(QWidget* grabber, QWidget* over, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseRelease(grabber, Qt::LeftButton, {}, pointOn(grabber, over, at));
}

// A drag with the left button: pressed on `from`, moved past the drag distance, then to the
// point of `to`, and released there.
inline void dragTo(QWidget* from, QWidget* to, std::optional<QPoint> at = std::nullopt, bool release = true)
{
    const QPoint start = centerOf(from);
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(0, 15));
    dragMove(from, to, at);
    if (release)
        dragRelease(from, to, at);
}

// The real window: the home screen with the main page, charts opened through the manager.
class MainPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
        QuietWindowServices::prevent = false;
        // The composition root's main page.
        HomeScreen::registerPage({.mainPage = &MainPage::build});
        registerTables();
        AstrogramController::instance().viewportSize.reset();
        resetWheel();
    }
    void TearDown() override
    {
        root.reset();
        for (const QString& id : registered)
            FrameController::unregisterPage(id);
        HoroscopeManager::reset();
        AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
        useLanguage(QStringLiteral("hu"));
    }
    HomeScreen* start(int width = 1200, int height = 800)
    {
        MyAppOptions o;
        o.checkForUpdates = false;
        o.windowServices = std::make_unique<QuietWindowServices>();
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        root->resize(width, height);
        root->show();
        QApplication::setActiveWindow(root.get());
        settle();
        screen = root->findChild<HomeScreen*>();
        waitFor([&] { return QuietWindowServices::prevent; });
        // The window's first frame may wait for its picture to be paged in: a test that counts
        // paints starts once it has come.
        EXPECT_TRUE(waitFor([&] { return root->testAttribute(Qt::WA_Mapped); })) << "the window's first frame";
        return screen;
    }
    MainPage* page() const { return screen ? qobject_cast<MainPage*>(screen->mainPage()) : nullptr; }
    // A frame page for the id that counts its shows.
    void registerFrame(const QString& id)
    {
        FrameController::registerPage(id, [](const FramePageContext&) { return new FrameWidget(); });
        registered << id;
    }

    std::unique_ptr<MyApp> root;
    HomeScreen* screen = nullptr;
    QStringList registered;
};

} // namespace orvelle::test
