// Frame hosting: requests from the main controller, pages built by id with the wheel reset,
// and the frame panel with its header, toolbar overflow and message rebuilds.
#include "ui_support.h"

#include "ui/frames/frame_container.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/main_controller.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/controls/elided_label.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Stands in for a real page. It returns whatever `items` holds at the time of the call, so a test
// changes the header's controls by assigning `items` before the next toolbar build.
class ToolbarPage : public FrameWidget {
public:
    QList<FrameToolbarItem> items;
    int shown = 0;
    void show() override { ++shown; }
    QList<FrameToolbarItem> buildToolbar() override { return items; }
};

// Page builders are registered on FrameController itself, not on an instance, so they would
// outlive the test. The destructor takes out every id added here, which keeps builders that
// capture a test's locals from being found later.
struct Registered {
    QStringList ids;
    ~Registered()
    {
        for (const QString& id : ids)
            FrameController::unregisterPage(id);
    }
    void add(const QString& id, FramePageBuilder b)
    {
        FrameController::registerPage(id, std::move(b));
        ids << id;
    }
};

class Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        // The panel tests compare titles and tooltips with literal Hungarian text, so the language
        // must be set before any widget is made.
        useLanguage(QStringLiteral("hu"));
    }
};

TEST_F(Frames, ShowFrameRaisesTheRequestMapAfterTheCall)
{
    MainController main;
    QList<Json> seen;
    ScopedSubscription sub = main.showFrameListener().listen([&](const Json& r) { seen << r; });
    main.showFrame(QStringLiteral("transits"), QStringLiteral("Tranzitok"));
    main.showFrame();
    // Both requests have been made by now, yet the listener has seen neither: delivery waits for
    // the event loop that settle() runs.
    EXPECT_TRUE(seen.isEmpty());
    settle();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(jsonText(seen[0]), QStringLiteral(R"({"id":"transits","title":"Tranzitok","payload":null})"));
    // Omitted arguments still appear as null, so a listener can rely on all three keys. Comparing
    // the text also fixes their order.
    EXPECT_EQ(jsonText(seen[1]), QStringLiteral(R"({"id":null,"title":null,"payload":null})"));

    int changes = 0;
    QObject::connect(&main, &MainController::changed, [&] { ++changes; });
    main.setCurrentTableIndex(3);
    main.setCurrentTableTitle(QStringLiteral("Pozíciók"));
    // No settle() comes first: unlike the frame requests, `changed` is emitted within each setter,
    // so two setters give exactly 2.
    EXPECT_EQ(changes, 2);
    main.dispose();
    main.showFrame(QStringLiteral("notebook"));
    // The loop has to run before the count is read. Without it a request still waiting for
    // delivery would go unnoticed and the size would be 2 either way.
    settle();
    EXPECT_EQ(seen.size(), 2) << "nothing after dispose";
}

TEST_F(Frames, PagesAreBuiltByIdAndTheWheelStartsFromRadix)
{
    // Declared first and so destroyed last: the ids stay registered for as long as `frames`
    // exists.
    Registered reg;
    std::any payloadSeen;
    // Starts as true so that the EXPECT_FALSE further down passes only if the builder ran and was
    // handed a false flag.
    bool flagSeen = true;
    reg.add(QStringLiteral("transits"), [&](const FramePageContext& c) {
        payloadSeen = c.payload;
        return new ToolbarPage;
    });
    reg.add(QStringLiteral("primary-correction"), [&](const FramePageContext& c) {
        flagSeen = c.flag;
        return new ToolbarPage;
    });
    AstrogramController wheel;
    FrameController frames(&wheel);

    // An empty `id` closes the frame; `page` tells whether a frame exists afterwards. The rows pin
    // the rule for the wheel: asking for an id resets the type to radix even when no page can be
    // built for it, while closing resets synastry but leaves decades alone.
    struct Case {
        const char* name;
        AstrogramType before;
        std::optional<QString> id;
        bool page;
        AstrogramType after;
    };
    const Case cases[] = {
        {"transits", AstrogramType::decades, QStringLiteral("transits"), true, AstrogramType::radix},
        {"unknown id", AstrogramType::decades, QStringLiteral("xyz"), false, AstrogramType::radix},
        {"closing keeps decans", AstrogramType::decades, std::nullopt, false, AstrogramType::decades},
        {"closing from synastry", AstrogramType::synastry, std::nullopt, false, AstrogramType::radix},
        {"not built yet", AstrogramType::radix, QStringLiteral("personars"), false, AstrogramType::radix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Title, paint mode and planet filter are spoiled anew for each row, so the checks after
        // show() prove a reset and not a state left by the row before.
        wheel.setType(c.before);
        wheel.setTitle(QStringLiteral("DEKÁD"));
        wheel.setSynastryPaintMode(SynastryPaintMode::outerInner);
        wheel.settings()->allowedPlanets = QList<Planet>{Planet::SUN};
        frames.show(c.id, ChartDateTime(2024, 1, 2));
        // The unknown id follows the row that built a page, so a null frame there also shows that
        // the previous page is not kept.
        EXPECT_EQ(frames.frame() != nullptr, c.page);
        EXPECT_EQ(wheel.type(), c.after);
        EXPECT_EQ(wheel.synastryPaintMode(), SynastryPaintMode::innerOuter);
        EXPECT_FALSE(wheel.settings()->allowedPlanets.has_value());
        if (c.after == AstrogramType::radix) {
            EXPECT_EQ(wheel.title(), QStringLiteral("RADIX"));
        }
    }
    // The pointer form of any_cast gives null for an empty or differently typed value, so this
    // assertion guards the throwing cast below. The value was stored by the first row, the only
    // one that reaches the "transits" builder.
    ASSERT_TRUE(std::any_cast<ChartDateTime>(&payloadSeen));
    EXPECT_EQ(std::any_cast<ChartDateTime>(payloadSeen).day(), 2);

    frames.show(QStringLiteral("primary-correction"));
    EXPECT_FALSE(flagSeen);
    // The builder here copies any payload without looking at it, so the refusal of a string comes
    // from show() itself. With "notebook", which has no builder in this test, the same kind of
    // payload is passed over without an error.
    EXPECT_THROW(frames.show(QStringLiteral("transits"), QStringLiteral("holnap")), Error);
    EXPECT_NO_THROW(frames.show(QStringLiteral("notebook"), QStringLiteral("ignored")));
    EXPECT_TRUE(FrameController::isAvailable(QStringLiteral("transits")));
    EXPECT_FALSE(FrameController::isAvailable(QStringLiteral("notebook")));
}

// Several controls fit only when the width is strictly greater than 32 px for each: 4 × 32 = 128
// fails and 129 passes, 2 × 32 = 64 fails and 65 passes. A single control is inline at any width,
// even 0.
TEST(FrameToolbar, OverflowRule)
{
    struct Case {
        int width, controls;
        bool inlined;
    };
    const Case cases[] = {{128, 4, false}, {129, 4, true}, {10, 1, true}, {0, 1, true}, {64, 2, false}, {65, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.controls << " controls");
        EXPECT_EQ(FrameContainer::toolbarFitsInline(c.width, c.controls), c.inlined);
    }
}

class Panel : public Frames {
protected:
    void SetUp() override
    {
        Frames::SetUp();
        // `items` is copied into the page when it is built, so a test fills it before calling
        // open(); later changes must go to `page->items` as well. `page` is a plain pointer to the
        // last page built and does not own it.
        reg.add(QStringLiteral("notebook"), [this](const FramePageContext&) {
            page = new ToolbarPage;
            page->items = items;
            return page;
        });
        frames = std::make_unique<FrameController>(&wheel);
    }
    // Every call builds a new page and a new panel and destroys the previous panel, so pointers
    // from an earlier call must not be used again. The panel is shown and settled before it is
    // returned because the tests read laid-out geometry.
    FrameContainer* open(int panelWidth)
    {
        frames->show(QStringLiteral("notebook"));
        frames->setTitle(QStringLiteral("Jegyzetfüzet"));
        panel = std::make_unique<FrameContainer>(
            QStringLiteral("notebook"), false, [this] { ++closes; }, [this] { ++maximizes; },
            [this] { ++restores; }, frames.get());
        panel->resize(panelWidth, 500);
        panel->show();
        settle();
        return panel.get();
    }
    // Only direct children count. The overflow button is one of them, so a collapsed toolbar gives
    // 1, not 0.
    static int inlineButtons(FrameContainer* p)
    {
        return int(p->toolbarArea()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly).size());
    }

    // The order of these members matters. They are destroyed from the bottom up: the panel before
    // the controller it points to, the controller before the wheel, and the registrations last.
    Registered reg;
    AstrogramController wheel;
    std::unique_ptr<FrameController> frames;
    std::unique_ptr<FrameContainer> panel;
    QList<FrameToolbarItem> items;
    ToolbarPage* page = nullptr;
    int closes = 0, maximizes = 0, restores = 0;
};

// The card paints its styled background itself (in bands): it must look as Qt's own painting of
// that background does, drawn once, over light and dark grounds, short and taller than a band.
TEST_F(Panel, CardShowsTheStyledBackgroundAsQtPaintsIt)
{
    for (const bool dark : {false, true}) {
        // The theme is applied before open() so that the panel is created under it.
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        for (const int height : {60, 500}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark, " : "light, ") << height << " px");
            FrameContainer* p = open(420);
            p->resize(420, height);
            settle();
            auto* card = p->findChild<QFrame*>(QStringLiteral("frameContainer"));
            ASSERT_NE(card, nullptr);
            QWidget ground;
            ground.setAutoFillBackground(true);
            auto* reference = new QFrame(&ground);
            // The reference takes the card's object name so that style rules selecting by name
            // match it too; WA_StyledBackground then lets Qt paint that background on a plain
            // frame.
            reference->setObjectName(QStringLiteral("frameContainer"));
            reference->setAttribute(Qt::WA_StyledBackground);
            reference->setGeometry(QRect(QPoint(0, 0), card->size()));
            ground.resize(card->size());
            // Neither widget is ever shown, so the style has to be applied explicitly before
            // rendering.
            ground.ensurePolished();
            reference->ensurePolished();
            auto picture = [&](QWidget* w) {
                QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(ground.palette().color(QPalette::Window));
                // Empty flags leave out the child widgets and the window background, so the card's
                // contents do not enter the comparison. Both pictures start from the same opaque
                // ground, where a translucent background drawn twice would come out differently.
                w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
                return image;
            };
            const QImage own = picture(card);
            EXPECT_EQ(own, picture(reference));
            // Equal pictures could both be blank. A pixel on the left edge differing from the
            // centre shows that something was drawn.
            EXPECT_NE(own.pixel(0, card->height() / 2), own.pixel(card->width() / 2, card->height() / 2))
                << "the border shows";
        }
    }
    // The loop ends on the dark theme, which would otherwise stay applied for the tests that
    // follow.
    AppStyle::apply(LightTheme().themeData);
}

TEST_F(Panel, FourControlsInA128PixelThirdGiveAMenuAnd129Inline)
{
    for (int i = 0; i < 4; ++i)
        items << FrameToolbarItem::button(QIcon(), QStringLiteral("Művelet %1").arg(i), [] {});
    FrameContainer* p = open(600);
    // What the panel's margins and the card's border take from the header's width.
    const int overhead = p->width() - p->toolbarArea()->parentWidget()->width();
    // The toolbar gets a third of the header, so a header of 3 × 128 = 384 px gives it exactly
    // 128. With 3 × 129 = 387 below it gets 129, one pixel over the limit for four controls.
    p->resize(128 * 3 + overhead, 500);
    settle();
    EXPECT_EQ(p->toolbarArea()->width(), 128);
    ASSERT_NE(p->moreButton(), nullptr);
    EXPECT_EQ(p->moreButton()->toolTip(), QStringLiteral("További műveletek"));
    EXPECT_EQ(inlineButtons(p), 1);

    p->resize(129 * 3 + overhead, 500);
    settle();
    EXPECT_EQ(p->toolbarArea()->width(), 129);
    EXPECT_EQ(p->moreButton(), nullptr);
    EXPECT_EQ(inlineButtons(p), 4);
}

TEST_F(Panel, SizeStepsKeepTheToolbarUntilItsFormMustChange)
{
    for (int i = 0; i < 4; ++i)
        items << FrameToolbarItem::button(QIcon(), QStringLiteral("Művelet %1").arg(i), [] {});
    FrameContainer* p = open(600);
    const int overhead = p->width() - p->toolbarArea()->parentWidget()->width();
    auto buttons = [&] { return p->toolbarArea()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly); };
    // A QPointer turns null when its button is deleted, so a rebuilt toolbar shows up even if a
    // new button lands at the same address. The visibility check further down catches an old
    // button that is hidden but not yet deleted.
    const QPointer<QToolButton> first = buttons().value(0);
    ASSERT_TRUE(first);
    // The panel's animation resizes it at every frame; the controls stay inline throughout.
    for (int width = 580; width >= 129 * 3 + overhead; width -= 17) {
        p->resize(width, 500);
        settle();
    }
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible()) << "the same buttons, not new ones per step";
    EXPECT_EQ(inlineButtons(p), 4);
    // The toolbar drops from at least 129 px to 128, the first width at which four controls no
    // longer fit, so only now is the menu built.
    p->resize(128 * 3 + overhead, 500);
    settle();
    EXPECT_NE(p->moreButton(), nullptr);
    p->resize(500, 500);
    settle();
    EXPECT_EQ(p->moreButton(), nullptr);
    EXPECT_EQ(inlineButtons(p), 4);
}

TEST_F(Panel, OneControlIsAlwaysInline)
{
    items << FrameToolbarItem::button(QIcon(), QStringLiteral("Export"), [] {});
    // A third of 60 px is at most 20, yet the lone control is not moved into a menu.
    FrameContainer* p = open(60);
    EXPECT_EQ(p->moreButton(), nullptr);
    EXPECT_EQ(inlineButtons(p), 1);
}

TEST_F(Panel, TheMenuMirrorsTheControls)
{
    int ran = 0;
    // The first item has no action, which must give a disabled entry; the divider must become a
    // separator in the same position.
    items << FrameToolbarItem::button(QIcon(), QStringLiteral("Nincs művelet"))
          << FrameToolbarItem::divider()
          << FrameToolbarItem::button(QIcon(), QStringLiteral("Exportálás"), [&] { ++ran; });
    FrameContainer* p = open(200);
    ASSERT_NE(p->moreButton(), nullptr);
    const QList<QAction*> entries = p->moreButton()->menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Nincs művelet"));
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_TRUE(entries[2]->isEnabled());
    // Triggering the entry has to reach the item's own callback, so `ran` goes from 0 to 1.
    entries[2]->trigger();
    EXPECT_EQ(ran, 1);
}

TEST_F(Panel, HeaderTitleButtonsAndMessages)
{
    FrameContainer* p = open(600);
    EXPECT_EQ(p->titleLabel()->text(), QStringLiteral("JEGYZETFÜZET"));
    EXPECT_EQ(p->maximizeButton()->toolTip(), QStringLiteral("Teljes méret"));
    EXPECT_EQ(p->closeButton()->toolTip(), QStringLiteral("Bezárás"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());

    QTest::mouseClick(p->maximizeButton(), Qt::LeftButton);
    EXPECT_EQ(maximizes, 1);
    // The callbacks only count, so the switch between maximize and restore is the panel's own
    // state: the second click on the same button runs the restore callback.
    EXPECT_EQ(p->maximizeButton()->toolTip(), QStringLiteral("Visszaállítás"));
    QTest::mouseClick(p->maximizeButton(), Qt::LeftButton);
    EXPECT_EQ(restores, 1);
    QTest::mouseClick(p->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    const int builds = p->headerBuilds();
    page->sendMessage();
    page->sendMessage(std::any(QStringLiteral("day")));
    EXPECT_EQ(p->headerBuilds(), builds) << "after the sending call has returned";
    settle();
    // Rebuilds are deferred but not merged: two messages give two builds, and none happens before
    // settle().
    EXPECT_EQ(p->headerBuilds(), builds + 2);

    // A title wider than the middle third takes the room the toolbar and the buttons leave
    // (centred where it can be, a little smaller where it must), whole and clear of both.
    frames->setTitle(QStringLiteral("Mundane correction"));
    items << FrameToolbarItem::button(QIcon(), QStringLiteral("Export"), [] {});
    // The page holds its own copy of the list, so adding to the fixture's `items` alone would not
    // reach it.
    page->items = items;
    for (const int width : {420, 300, 270}) {
        SCOPED_TRACE(width);
        frames->setTitle(QStringLiteral("Mundane correction"));
        p->resize(width, 500);
        settle();
        ElidedLabel* title = p->titleLabel();
        EXPECT_EQ(title->shownText(), QStringLiteral("MUNDANE CORRECTION"));
        QWidget* header = title->parentWidget();
        EXPECT_TRUE(header->rect().contains(title->geometry()));
        // The buttons may sit in nested widgets, so their rectangles are mapped into the header's
        // coordinates before being compared with the title's.
        auto inHeader = [&](QWidget* w) { return QRect(w->mapTo(header, QPoint()), w->size()); };
        // One pixel is trimmed from each side so that a label merely touching its neighbour does
        // not count as overlapping.
        const QRect ink = title->geometry().marginsRemoved(QMargins(1, 0, 1, 0));
        EXPECT_FALSE(ink.intersects(inHeader(p->maximizeButton())));
        QList<QToolButton*> controls = p->toolbarArea()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        controls.removeIf([](QToolButton* b) { return b->isHidden(); }); // the last build's, going
        ASSERT_EQ(controls.size(), 1);
        EXPECT_FALSE(ink.intersects(inHeader(controls.first())));
    }
    EXPECT_NEAR(p->toolbarArea()->width(), p->toolbarArea()->parentWidget()->width() / 3.0, 1) << "the thirds stay equal";

    frames->setTitle(QStringLiteral("Egy nagyon hosszú keret cím, amely nem fér el a fejlécben"));
    p->resize(240, 500);
    settle();
    // U+2026 is the ellipsis: this title cannot be shown whole at 240 px, so it is cut at the end.
    EXPECT_TRUE(p->titleLabel()->shownText().endsWith(QChar(0x2026)));
}

} // namespace
