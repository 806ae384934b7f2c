// The header's right-hand group: the place and ARMC row, the open-charts counter with its menu
// and dialog, "Close all" asking once for unsaved charts, and the frame menu as a popup on wide
// windows and as a dialog on narrow ones.
#include "open_charts_support.h"

#include "core/time/date_time_extension.h"
#include "ui/editing/notebook_page.h"
#include "ui/frames/frame_menu.h"
#include "ui/open_charts/open_charts_preview_dialog.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/controls/two_line.h"
#include "ui/window/home_page.h"
#include "ui/widgets/places/location_box.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Builds on MainPageWindow, which supplies the window, the screen and the helpers that open
// charts. The helpers here find the header's group and read or await what it opens.
class FrameMenuTest : public MainPageWindow {
protected:
    // Looked up afresh at each call, so a caller does not hold on to a group from an earlier
    // window. It is null when the header has no such slot or no group in it, hence the checks that
    // follow start().
    FrameMenu* group() const
    {
        QWidget* slot = screen->rightMenuSlot();
        return slot ? slot->findChild<FrameMenu*>() : nullptr;
    }
    // Fills the popup without opening it and turns its entries into plain texts. A separator
    // becomes "-" and a disabled entry gets "(off)", so "Tranzitok(off)" is an entry that is
    // listed but cannot be chosen.
    QStringList popupTexts()
    {
        group()->fillPopup();
        QStringList out;
        for (QAction* a : group()->popupMenu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)")));
        return out;
    }
    // Waits for a dialog whose content is a T and returns that content, or null if none comes in
    // time. Closing dialogs are skipped, so a question asked a second time is not mistaken for the
    // first one on its way out.
    template <class T>
    T* waitForDialog()
    {
        T* found = nullptr;
        waitFor([&] {
            for (AppDialog* d : root->findChildren<AppDialog*>())
                if (!d->isClosing())
                    if (auto* t = qobject_cast<T*>(d->content()))
                        found = t;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(FrameMenuTest, ThePlaceAndArmcRowNeedsAThousandPixelsAndARadixChart)
{
    start(1200, 800);
    const RadixHoroscopePtr a = openChart(QStringLiteral("A"));
    settle();
    ASSERT_NE(group(), nullptr);
    EXPECT_TRUE(group()->isWide());
    EXPECT_TRUE(group()->placeRow()->isVisible());
    EXPECT_EQ(group()->armc()->first(), QStringLiteral("ARMC"));
    // The expected text comes from the chart's own result, so this checks what the row shows and
    // not the calculation behind it.
    EXPECT_EQ(group()->armc()->second(), DoubleExtension::toTimeString(a->result->armc));
    EXPECT_EQ(group()->location()->placeText(), QStringLiteral("Budapest, HU"));
    EXPECT_EQ(group()->counter()->count(), 1);
    EXPECT_EQ(group()->counter()->toolTip(), QStringLiteral("Nyitott képletek"));

    // Tries both sides of the limit: at 999 pixels the row is gone, at 1000 it is back.
    root->resize(999, 800);
    settle();
    EXPECT_FALSE(group()->placeRow()->isVisible()) << "below 1000 pixels";
    root->resize(1000, 800);
    settle();
    EXPECT_TRUE(group()->placeRow()->isVisible());

    const RadixHoroscopePtr b = openChart(QStringLiteral("B"), 2);
    // The pair is added as a chart of its own beside the two it was made from, so the counter goes
    // from 2 to 3.
    HoroscopeManager::add(std::make_shared<SynastryHoroscope>(*a, *b));
    settle();
    EXPECT_FALSE(group()->placeRow()->isVisible()) << "a pair has no place row";
    EXPECT_EQ(group()->counter()->count(), 3);
    EXPECT_EQ(popupTexts(), QStringList{"Összevetés"}) << "a pair offers the pair dialog alone";
}

// The row is as wide as its texts: it follows a switch to a chart of a longer place and back.
TEST_F(FrameMenuTest, ThePlaceRowTakesTheWidthOfTheCurrentChartsTexts)
{
    start(1200, 800);
    const RadixHoroscopePtr near = openChart(QStringLiteral("A"));
    settle();
    ASSERT_NE(group(), nullptr);
    // The width for the short place name, to compare with both later ones.
    const int shortWidth = group()->location()->width();

    RadixHoroscope::Options o;
    o.name = QStringLiteral("B");
    o.location = GeoLocation(QStringLiteral("Hódmezővásárhely"), GeoPosition(20.32, 46.42), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    // Opened directly through the manager, as this test needs a chart with a place of its own
    // choosing.
    HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 2, 12, 0), o));
    settle();
    ASSERT_EQ(group()->location()->placeText(), QStringLiteral("Hódmezővásárhely, HU"));
    EXPECT_GT(group()->location()->width(), shortWidth);

    HoroscopeManager::switchTo(near);
    settle();
    ASSERT_EQ(group()->location()->placeText(), QStringLiteral("Budapest, HU"));
    // The width must come back exactly, which shows that the row can shrink as well as grow.
    EXPECT_EQ(group()->location()->width(), shortWidth);
}

TEST_F(FrameMenuTest, ThePopupListsTheFramesAndOpensThoseThatHaveAPage)
{
    // Registered before the window starts. This is the one frame given a page here, so it is
    // enabled in the list below while the others stay off; "Összevetés" opens a dialog and needs
    // no frame page.
    registerFrame(QStringLiteral("glahn-directions"));
    start(900, 800);
    openChart(QStringLiteral("A"));
    settle();
    ASSERT_NE(group(), nullptr);
    // 900 pixels lies between the two limits: wide enough for a popup, too narrow for the place
    // row.
    EXPECT_FALSE(group()->placeRow()->isVisible());
    EXPECT_NE(group()->menuButton()->menu(), nullptr) << "from 700 pixels a popup";
    EXPECT_EQ(group()->menuButton()->toolTip(), QStringLiteral("További műveletek"));
    EXPECT_EQ(popupTexts(), (QStringList{"Összevetés", "-", "Tranzitok(off)", "Király-tranzit(off)",
                                         "Jegyzetfüzet(off)", "-",
                                         "Revolúciók(off)", "Holdfázis-ismétlődések(off)", "Solar ingresszió(off)",
                                         "Perszonárok(off)", "-", "Primer direkciók(off)", "Tercier direkciók(off)",
                                         "Glahn-direkciók", "-", "Sugárzási sorozatok(off)", "-",
                                         "Mundánházas pontosítás(off)", "Primer pontosítás(off)"}));
    // Entries are found by the frame id in their data, which does not depend on the language of
    // the texts.
    for (QAction* a : group()->popupMenu()->actions())
        if (a->data().toString() == QStringLiteral("glahn-directions"))
            a->trigger();
    settle();
    EXPECT_EQ(page()->currentFrameId(), QStringLiteral("glahn-directions"));
    EXPECT_EQ(page()->frameController()->title(), QStringLiteral("Glahn-direkciók")) << "the popup keeps the label";
}

TEST_F(FrameMenuTest, BelowSevenHundredPixelsTheMenuIsADialogWithItsOwnGlahnTitle)
{
    registerFrame(QStringLiteral("glahn-directions"));
    start(650, 800);
    openChart(QStringLiteral("A"));
    settle();
    ASSERT_NE(group(), nullptr);
    EXPECT_FALSE(group()->isWide());
    // Without a menu attached, a click on the button reaches the code that opens the dialog.
    EXPECT_EQ(group()->menuButton()->menu(), nullptr);
    QTest::mouseClick(group()->menuButton(), Qt::LeftButton);
    auto* dialog = waitForDialog<FrameMenuDialog>();
    ASSERT_NE(dialog, nullptr);
    // The same entries as in the popup: its list holds 19 lines, of which 5 are separators.
    EXPECT_EQ(dialog->options().size(), 14);
    EXPECT_FALSE(dialog->option(QStringLiteral("transits"))->isEnabled());
    EXPECT_TRUE(dialog->option(QStringLiteral("synastry"))->isEnabled());
    QTest::mouseClick(dialog->option(QStringLiteral("glahn-directions")), Qt::LeftButton);
    settle();
    EXPECT_EQ(page()->currentFrameId(), QStringLiteral("glahn-directions"));
    // The dialog's title is written without the hyphen that the popup's label has, and the frame
    // takes its title from the way it was opened.
    EXPECT_EQ(page()->frameController()->title(), QStringLiteral("Glahn direkciók"));
}

// The notebook is reached like the other frames: clicked in the popup of a wide window and in
// the dialog of a narrow one, it opens beside the wheel with the transit of now around the chart.
TEST_F(FrameMenuTest, TheNotebookOpensFromThePopupAndFromTheNarrowDialog)
{
    NotebookPage::registerFrame();
    // Noted by hand, because the page registered itself and did not go through the fixture's own
    // registerFrame().
    registered << QStringLiteral("notebook");
    // One width on each side of the 700 pixel limit, so both ways to the notebook are taken.
    for (const int width : {1200, 650}) {
        SCOPED_TRACE(width);
        start(width, 800);
        openChart(QStringLiteral("A"));
        settle();
        ASSERT_NE(group(), nullptr);
        if (width >= 700) {
            // The popup runs a loop of its own: its entry is clicked from inside it.
            bool clicked = false;
            // Has to be queued before the click below, which does not return until the popup
            // closes. The locals captured by reference are therefore still alive when this runs.
            QTimer::singleShot(0, [&] {
                QMenu* menu = group()->popupMenu();
                waitFor([&] { return menu->isVisible(); });
                for (QAction* a : menu->actions())
                    if (a->data().toString() == QStringLiteral("notebook")) {
                        ASSERT_TRUE(a->isEnabled());
                        // Clicks the place where the entry is drawn instead of triggering the
                        // action, so the popup's own mouse handling is part of the test.
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        clicked = true;
                    }
                // If the entry was not found the popup is still open, and its loop would keep the
                // outer click from returning.
                if (menu->isVisible())
                    menu->close();
            });
            QTest::mouseClick(group()->menuButton(), Qt::LeftButton);
            ASSERT_TRUE(clicked);
        } else {
            QTest::mouseClick(group()->menuButton(), Qt::LeftButton);
            auto* dialog = waitForDialog<FrameMenuDialog>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(dialog->option(QStringLiteral("notebook")), nullptr);
            QTest::mouseClick(dialog->option(QStringLiteral("notebook")), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return page()->currentFrameId() == QStringLiteral("notebook"); }));
        EXPECT_EQ(page()->frameController()->title(), QStringLiteral("Jegyzetfüzet"));
        ASSERT_NE(root->findChild<NotebookPage*>(), nullptr);
        AstrogramController& wheel = AstrogramController::instance();
        // The wheel is reached through a shared instance and may be filled after the page appears,
        // so its type and title are waited for together.
        EXPECT_TRUE(waitFor([&] { return wheel.type() == AstrogramType::synastry && wheel.title() == "TRANZIT"; }));
        // The window goes before the charts are reset, and the next width then starts with an
        // empty manager.
        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

// From 700 pixels the frame menu is a popup under the button that ends the header, and the
// open-charts counter beside it has its menu: both stood past the window's right edge, as the
// toolkit keeps a menu on the screen only.
TEST_F(FrameMenuTest, TheHeadersMenusOpenInsideTheWindow)
{
    // 700 is the narrowest width that still has the popup, and so the tightest fit for it.
    for (const int width : {700, 1200}) {
        SCOPED_TRACE(width);
        start(width, 800);
        openChart(QStringLiteral("A"));
        settle();
        ASSERT_NE(group(), nullptr);
        ASSERT_TRUE(group()->isWide());
        const QWidget* window = group()->window();
        // A menu's geometry is in screen coordinates, so the window's area is converted to them
        // before the two are compared.
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());

        QMenu* popup = group()->popupMenu();
        QRect shown;
        // The geometry is read while the popup is open, and closing it lets the click below
        // return. Passing popup as the context drops the call if the popup is destroyed first.
        QTimer::singleShot(0, popup, [&] {
            waitFor([&] { return popup->isVisible(); });
            shown = popup->geometry();
            popup->close();
        });
        QTest::mouseClick(group()->menuButton(), Qt::LeftButton);
        settle();
        // shown stays empty if the timer's code did not run, and then the position checks would
        // mean nothing.
        ASSERT_FALSE(shown.isEmpty()) << "the frame menu opened";
        EXPECT_TRUE(area.contains(shown)) << "frame menu " << shown.left() << ".." << shown.right() << ", window "
                                          << area.left() << ".." << area.right();
        const QWidget* button = group()->menuButton();
        // A popup moved sideways to fit must still start at the button's lower edge, with one
        // pixel of tolerance.
        EXPECT_GE(shown.top(), button->mapToGlobal(QPoint(0, button->height())).y() - 1) << "still under the button";

        // A right click at the counter's right end.
        QWidget* counter = group()->counter();
        // Two pixels from the right edge, where a menu opening at the pointer has the least room.
        const QPoint at(counter->width() - 2, counter->height() / 2);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, counter->mapToGlobal(at));
        QApplication::sendEvent(counter, &rightClick);
        // This menu does not hold up the sender, so it can be waited for here without a timer.
        ASSERT_TRUE(waitFor([&] { return group()->counterMenu()->isVisible(); }));
        shown = group()->counterMenu()->geometry();
        group()->counterMenu()->close();
        EXPECT_TRUE(area.contains(shown)) << "counter menu " << shown.left() << ".." << shown.right();
        root.reset();
    }
}

TEST_F(FrameMenuTest, TheCounterOpensTheDialogOnAClickAndItsMenuOnARightClick)
{
    start(1200, 800);
    openChart(QStringLiteral("A"));
    openChart(QStringLiteral("B"), 2);
    settle();
    // The window system turns a right click into this event.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), group()->counter()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(group()->counter(), &rightClick);
    ASSERT_TRUE(waitFor([&] { return group()->counterMenu()->isVisible(); }));
    QStringList texts;
    for (QAction* a : group()->counterMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Képlet bezárása", "Mind bezárása", "-", "Új képlet", "Megnyitás"}));
    group()->counterMenu()->close();
    EXPECT_EQ(root->findChildren<AppDialog*>().size(), 0) << "the right click opened no dialog";

    QTest::mouseClick(group()->counter(), Qt::LeftButton);
    auto* preview = waitForDialog<HoroscopesPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isNarrow());
    EXPECT_EQ(preview->strip()->displayed().size(), 2);
    // Choosing a thumbnail makes it current and ends the dialog.
    const HoroscopePtr first = HoroscopeManager::horoscopes().first();
    // The chart opened last is the current one, so choosing the first is a real switch. The point
    // lies well inside the card, away from its top edge.
    QTest::mouseClick(preview->strip()->cardOf(first), Qt::LeftButton, {}, QPoint(60, 120));
    EXPECT_EQ(HoroscopeManager::current(), first);
    EXPECT_TRUE(AppDialog::of(preview)->isClosing());
}

TEST_F(FrameMenuTest, CloseAllAsksOnceWhenAChartIsModifiedAndClosesNothingOnCancel)
{
    start(1200, 800);
    openChart(QStringLiteral("A"));
    // The third argument marks this chart as modified. One such chart among the three is enough to
    // bring up the question.
    openChart(QStringLiteral("B"), 2, true);
    openChart(QStringLiteral("C"), 3);
    settle();
    group()->fillCounterMenu();
    // Entry 1 is "Mind bezárása", after the one that closes a single chart. The action is kept for
    // the second attempt, which works because the menu is not filled again in between.
    QAction* closeAll = group()->counterMenu()->actions().at(1);
    closeAll->trigger();
    auto* question = waitForDialog<CloseAllDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3) << "nothing dropped before the answer";
    QTest::mouseClick(question->button(QStringLiteral("Mégse")), Qt::LeftButton);
    settle();
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3);

    closeAll->trigger();
    question = waitForDialog<CloseAllDialog>();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->button(QStringLiteral("Igen")), Qt::LeftButton);
    settle();
    // Yes drops the modified chart together with the two unmodified ones.
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    EXPECT_TRUE(waitFor([&] { return screen->homePage()->isVisible(); }));
    EXPECT_EQ(App::title(), QStringLiteral("Orvelle"));

    // Without unsaved changes nothing is asked.
    openChart(QStringLiteral("D"), 4);
    openChart(QStringLiteral("E"), 5);
    settle();
    // The menu is filled again for the new charts and the action is fetched anew, not reused from
    // before.
    group()->fillCounterMenu();
    group()->counterMenu()->actions().at(1)->trigger();
    // Checked before settle(): with nothing to ask, the charts are gone by the time trigger()
    // returns.
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    settle();
    // The answered questions may still be children of the window, so the test asks that they be
    // closing and not that none exist.
    for (AppDialog* d : root->findChildren<AppDialog*>())
        EXPECT_TRUE(d->isClosing()) << "nothing asked";
}

TEST_F(FrameMenuTest, ThePreviewDialogIsNarrowUpToSixHundredPixels)
{
    // 600 is the last narrow width and 601 the first wide one.
    for (const int width : {600, 601}) {
        SCOPED_TRACE(width);
        start(width, 700);
        openChart(QStringLiteral("A"));
        settle();
        int news = 0, opens = 0;
        // The first callback stands for a new chart and the second for opening one; counting the
        // calls shows which command ran and when.
        auto* dialog = new HoroscopesPreviewDialog([&] { ++news; }, [&] { ++opens; });
        dialog->show(screen);
        settle();
        EXPECT_EQ(dialog->isNarrow(), width == 600);
        if (width == 600) {
            EXPECT_EQ(dialog->newButton(), nullptr);
            ASSERT_NE(dialog->moreButton(), nullptr);
            EXPECT_EQ(dialog->moreButton()->toolTip(), QStringLiteral("További műveletek"));
            // In the narrow form the commands sit in the menu of the "more" button, and entry 1 is
            // the one that opens a chart.
            dialog->moreMenu()->actions().at(1)->trigger();
            EXPECT_TRUE(AppDialog::of(dialog)->isClosing());
            // The dialog is already closing, but the callback comes later, so it is first checked
            // to be absent and then waited for.
            EXPECT_EQ(opens, 0) << "not before 100 ms";
            EXPECT_TRUE(waitFor([&] { return opens == 1; }));
        } else {
            ASSERT_NE(dialog->newButton(), nullptr);
            EXPECT_EQ(dialog->newButton()->text(), QStringLiteral("Új képlet"));
            QTest::mouseClick(dialog->newButton(), Qt::LeftButton);
            // The wide form's button makes the call before the click returns, so no wait is
            // needed.
            EXPECT_EQ(news, 1) << "at once after the close";
        }
        settle();
        root.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

TEST_F(FrameMenuTest, ThePreviewDialogsCloseAllClearsEvenWithoutCharts)
{
    start(1200, 800);
    // A title other than the default, so its return to "Orvelle" shows that the clearing ran
    // although no chart was open.
    App::setTitle(QStringLiteral("Valami"));
    // Two empty callbacks: the dialog has to work without them, and it disables the open button
    // accordingly.
    auto* dialog = new HoroscopesPreviewDialog({}, {});
    dialog->show(screen);
    settle();
    EXPECT_TRUE(dialog->strip()->displayed().isEmpty());
    EXPECT_FALSE(dialog->openButton()->isEnabled()) << "no open action given";
    QTest::mouseClick(dialog->closeAllButton(), Qt::LeftButton);
    EXPECT_EQ(App::title(), QStringLiteral("Orvelle"));
    EXPECT_TRUE(AppDialog::of(dialog)->isClosing());

    // A click on the empty area below the cards ends the dialog too.
    dialog = new HoroscopesPreviewDialog({}, {});
    dialog->show(screen);
    settle();
    // The strip's parent also covers the space around the cards. The click lands in the middle, 20
    // pixels above its lower edge, and so misses the strip's content.
    QWidget* empty = dialog->strip()->parentWidget();
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(empty->width() / 2, empty->height() - 20));
    EXPECT_TRUE(AppDialog::of(dialog)->isClosing());
}

} // namespace
