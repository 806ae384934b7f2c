// Every technique frame beside the wheel in windows of 1600, 700 and 600 pixels, in both themes:
// a table wider than its frame scrolls sideways, and the last column is shown scrolled to.
#include "shots.h"

#include "main_page_screens.h"
#include "ui/rectification/rectification_pages.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/returns/returns_pages.h"
#include "ui/transits/transit_pages.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Builds a whole application window for each of the six theme and width pairs, opens the same
// chart in it and shows twelve frames one after another. Each frame is saved once, and a second
// time with the suffix _right when something in it can scroll sideways. Frames are registered
// once, before the loops, because the windows look them up by id. The window, its home screen and
// the list of registered ids are kept in the fixture's members.
class NarrowFrames : public MainPageScreensFixture {
protected:
    void shot(const QString& name)
    {
        QTest::qWait(400);
        EXPECT_TRUE(shots::save(root.get(), name));
    }
};

TEST_F(NarrowFrames, EveryFrameAtEachWidth)
{
    registerTransitPages();
    registerReturnPages();
    registerRectificationPages();
    PrimaryCorrectionPage::registerFrame();
    // Comes after the four register calls so that the ids of each are in the list.
    for (const QString& id : FrameController::frameIds())
        registered << id;
    const QStringList frames = {QStringLiteral("royal-transit"),     QStringLiteral("primary-directions"),
                                QStringLiteral("transits"),          QStringLiteral("revolutions"),
                                QStringLiteral("solar-ingress"),     QStringLiteral("synodic-lunations"),
                                QStringLiteral("personars"),         QStringLiteral("tertiary-directions"),
                                QStringLiteral("glahn-directions"),  QStringLiteral("primary-correction"),
                                QStringLiteral("mundane-correction"), QStringLiteral("aspect-patterns")};
    for (const ThemeMode theme : {ThemeMode::light, ThemeMode::dark})
        for (const int width : {1600, 700, 600}) {
            useLanguage(QStringLiteral("hu"));
            MyAppOptions o;
            o.checkForUpdates = false;
            root = std::make_unique<MyApp>(theme, std::move(o));
            root->resize(width, width == 1600 ? 1000 : 900);
            root->show();
            settle();
            // Looked up anew in each pass, since the previous pointer led into a window that has
            // been replaced.
            screen = root->findChild<HomeScreen*>();
            openChart(QStringLiteral("Anna"), 3);
            settle();
            const QString prefix = QStringLiteral("%1_%2_").arg(theme == ThemeMode::dark ? "dark" : "light").arg(width);
            for (const QString& id : frames) {
                page()->showFrame(id, id);
                // A fixed wait, with another 400 ms in shot(): the 72 first pictures alone take
                // over two minutes.
                QTest::qWait(1500);
                shot(prefix + id);
                // Scrolled to the far side where the frame scrolls sideways.
                bool scrolled = false;
                // The search goes through all nested scroll areas. A maximum of 0 means the
                // content fits, and the visibility check leaves out areas on hidden tabs.
                for (QScrollArea* area : page()->frameController()->frame()->findChildren<QScrollArea*>())
                    if (area->horizontalScrollBar()->maximum() > 0 && area->isVisible()) {
                        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
                        scrolled = true;
                    }
                // One picture serves all the areas moved above.
                if (scrolled)
                    shot(prefix + id + QStringLiteral("_right"));
            }
            closeWindow();
        }
}

} // namespace
