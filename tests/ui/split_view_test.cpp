// The split view: ratios as read, the right pane's animated arrival and departure, dragging
// the divider and the double-click rules.
#include "ui_support.h"

#include "ui/widgets/controls/vertical_split_view.h"

#include <QVariantAnimation>
#include <cmath>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Builds a split view on a controller that the test can read and set directly. The controller is
// declared before the view, so it is destroyed after it.
class SplitView : public ::testing::Test {
protected:
    void SetUp() override { quietUi(); }

    // May be called again within a test. The new view is then built on the same controller before
    // the old one is destroyed, and `left` points to the newest pane. Without `right` the view
    // starts with the left pane alone.
    VerticalSplitView* make(int width, QWidget* right = nullptr, bool animate = true)
    {
        VerticalSplitView::Options o;
        o.animate = animate;
        o.onAnimationEnd = [this] { ++ends; };
        left = new QWidget;
        view = std::make_unique<VerticalSplitView>(&controller, left, right, o);
        view->resize(width, 500);
        view->show();
        settle();
        return view.get();
    }

    // Presses on the divider, moves by dx in steps, releases.
    void drag(int dx)
    {
        QWidget* d = view->divider();
        const QPoint start(8, 100);
        // Taken in screen coordinates before the press, because the divider moves away under the
        // pointer during the drag.
        const QPoint origin = d->mapToGlobal(start);
        QTest::mousePress(d, Qt::LeftButton, {}, start);
        // The pointer moves on the screen; the divider follows it, so local points shift.
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            // Multiplied before dividing, so the last step is exactly dx even where 4 does not
            // divide it: -50 gives -12, -25, -37, -50.
            const QPoint global = origin + QPoint(dx * i / steps, 0);
            const QPoint local = d->mapFromGlobal(global);
            // A move names no button of its own; the left button counts as held through the second
            // argument, the set of buttons that are down.
            QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(d, &move);
        }
        QTest::mouseRelease(d, Qt::LeftButton, {}, d->mapFromGlobal(origin + QPoint(dx, 0)));
    }
    void doubleClick() { QTest::mouseDClick(view->divider(), Qt::LeftButton, {}, QPoint(8, 100)); }

    VerticalSplitViewController controller;
    std::unique_ptr<VerticalSplitView> view;
    QWidget* left = nullptr;
    // Calls of onAnimationEnd, summed over the views a test makes.
    int ends = 0;
};

TEST_F(SplitView, AloneTheLeftPaneTakesEverything)
{
    make(1016);
    EXPECT_DOUBLE_EQ(controller.ratio(), 1.0);
    EXPECT_DOUBLE_EQ(controller.width2(), 0.0);
    // With one pane the divider's 16 pixels are not taken off: 1016 here, 1000 once a right pane
    // is there.
    EXPECT_DOUBLE_EQ(controller.maxWidth(), 1016.0);
    EXPECT_FALSE(view->divider()->isVisible());
    EXPECT_EQ(left->width(), 1016);
}

TEST_F(SplitView, ARightPaneGrowsFromNothingToFourTenthsOver250Milliseconds)
{
    quietUi(true);
    // Made without a right pane, so that setRight below is what starts the animation.
    make(1016);
    auto* right = new QWidget;
    view->setRight(right);
    // 1016 less the 16 of the divider leaves 1000 to share, so a ratio of 0.6 reads as 600 pixels
    // on the left and 400 on the right.
    EXPECT_DOUBLE_EQ(controller.maxWidth(), 1000.0);
    EXPECT_TRUE(view->divider()->isVisible());
    QVariantAnimation* a = view->widthAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->duration(), 250);
    EXPECT_DOUBLE_EQ(a->startValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(a->endValue().toDouble(), 400.0);
    // Step the animation's clock by hand: halfway along the ease-in-out curve is halfway.
    a->pause();
    // Paused first, so no timer tick moves the width between setting the time and measuring.
    // Halfway the widths may be a pixel off by rounding; at 250 they must be exact.
    a->setCurrentTime(125);
    EXPECT_NEAR(view->drawnWidth2(), 200.0, 1.0);
    EXPECT_NEAR(right->width(), 200, 1);
    EXPECT_NEAR(left->width(), 800, 1);
    a->setCurrentTime(250);
    EXPECT_EQ(right->width(), 400);
    EXPECT_EQ(left->width(), 600);
    EXPECT_EQ(view->divider()->geometry(), QRect(600, 0, 16, 500));
}

TEST_F(SplitView, WithoutAnimationTheWidthIsThereAtOnce)
{
    struct Case {
        const char* name;
        bool animationsSetting;
        bool animateFlag;
    };
    // Either switch alone is enough to stop the animation, so each case leaves the other one on.
    for (const Case& c : {Case{"animations off", false, true}, Case{"animate false", true, false}}) {
        SCOPED_TRACE(c.name);
        quietUi(c.animationsSetting);
        make(1016, nullptr, c.animateFlag);
        // Reset after make, so that only the end brought about by setRight counts, and nothing
        // carries over from the first case. The callback must come once even though nothing was
        // animated.
        ends = 0;
        auto* right = new QWidget;
        view->setRight(right);
        EXPECT_EQ(right->width(), 400);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(SplitView, DraggingMovesTheRatioByTheDistanceAndStopsAtTheEnds)
{
    make(1016, new QWidget);
    ASSERT_DOUBLE_EQ(controller.maxWidth(), 1000.0);
    // From the starting 0.6, 100 of 1000 pixels give 0.7, and -50 then 0.65. Another 900 would
    // make 1.55, which is held at 1.
    drag(100);
    EXPECT_NEAR(controller.ratio(), 0.7, 1e-9);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(left->width(), 700);
    drag(-50);
    EXPECT_NEAR(controller.ratio(), 0.65, 1e-9);
    drag(900);
    EXPECT_DOUBLE_EQ(controller.ratio(), 1.0);
    view->dragStart();
    // Pulls the ratio to the other end first, so the 1 expected below can only come from the value
    // that is not a number.
    view->dragUpdate(-5000);
    view->dragUpdate(std::nan(""));
    view->dragEnd();
    EXPECT_DOUBLE_EQ(controller.ratio(), 1.0) << "not a number gives 1";
    view->dragStart();
    view->dragUpdate(-5000);
    view->dragEnd();
    EXPECT_DOUBLE_EQ(controller.ratio(), 0.0);
}

TEST_F(SplitView, DoubleClickRulesWideAndNarrow)
{
    struct Case {
        int width;
        std::vector<double> ratios;
    };
    // At 700 and 650 a double click switches between 1 and 0.6, at 640 between 1 and 0, so the
    // rule changes somewhere between 640 and 650.
    const Case cases[] = {{700, {1.0, 0.6}}, {640, {1.0, 0.0, 1.0}}, {650, {1.0, 0.6, 1.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        make(c.width, new QWidget);
        // The 640 case leaves the shared controller at 1.0, so this check in the next round shows
        // that a new view with a right pane starts again at 0.6.
        EXPECT_DOUBLE_EQ(controller.ratio(), 0.6);
        for (double expected : c.ratios) {
            doubleClick();
            EXPECT_DOUBLE_EQ(controller.ratio(), expected);
        }
    }
    make(700, new QWidget);
    // Just under 0.6 the double click goes to 0, where from 0.6 itself it went to 1.
    controller.setRatio(0.59);
    doubleClick();
    EXPECT_DOUBLE_EQ(controller.ratio(), 0.0) << "the larger side takes everything";
    EXPECT_EQ(left->width(), 0);
}

TEST_F(SplitView, ClosingTheRightPaneWidensTheLeftAndReopeningStartsAt06)
{
    quietUi(true);
    auto* right = new QWidget;
    make(1016, right);
    controller.setRatio(0.3);
    // The view may delete the pane at once or later. The guarded pointer turns null on deletion,
    // so both outcomes can be checked without touching a dead widget.
    QPointer<QWidget> gone(right);
    view->setRight(nullptr);
    EXPECT_FALSE(view->divider()->isVisible()) << "the divider goes at once";
    EXPECT_TRUE(gone.isNull() || !gone->isVisible()) << "and so does the pane";
    QVariantAnimation* a = view->widthAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->endValue().toDouble(), 0.0);
    // Here the animation runs on the real clock, and the left pane has its full width only once it
    // has stopped.
    ASSERT_TRUE(waitFor([&] { return a->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(left->width(), 1016);
    EXPECT_DOUBLE_EQ(controller.ratio(), 1.0);

    // Animations off again, so the widths can be read straight after setRight. The earlier 0.3 is
    // not remembered.
    quietUi(false);
    view->setRight(new QWidget);
    EXPECT_DOUBLE_EQ(controller.ratio(), 0.6);
    EXPECT_EQ(left->width(), 600);
}

TEST_F(SplitView, TheParentsRatioAnimatesThePaneThere)
{
    make(1016, new QWidget);
    view->setRatio(0.0); // maximised frame
    EXPECT_EQ(left->width(), 0);
    // Even at ratio 0 the divider keeps its 16 pixels, so the right pane gets 1000 and not 1016.
    EXPECT_EQ(controller.right()->width(), 1000);
    view->setRatio(0.6);
    EXPECT_EQ(left->width(), 600);
}

} // namespace
