// The open-charts strip: reordering by dropping into gaps and the trailing zone, pairs made by
// dropping one card on another, cards that animate in and out, auto-scroll while dragging,
// and clicks, middle clicks and Delete on the cards.
#include "open_charts_support.h"

#include "storage/close_manager.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/controls/elided_label.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Strip : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
    void TearDown() override
    {
        // The host owns the strip, so the bare pointer is dropped before the window is deleted.
        strip = nullptr;
        host.reset();
        HoroscopeManager::reset();
        useLanguage(QStringLiteral("hu"));
    }
    // Opens the charts, then shows a vertical scrolling strip in a window of the height.
    void open(const QStringList& names, int height = 900, PreviewStripOptions options = {}, int width = 110)
    {
        // The charts get the days 1, 2, 3 and so on of the month in openChart, in the order of the
        // names. The hash is keyed by name, so names within one call must differ.
        int day = 1;
        for (const QString& n : names)
            charts[n] = openChart(n, day++);
        settle();
        host = hostWindow(width, height);
        strip = new PreviewStrip(options, host.get());
        // The strip stays 110 wide even in a wider window. That leaves bare window beside it,
        // which the auto-scroll test uses with a window of 300 and a pointer at x = 200.
        strip->setGeometry(0, 0, 110, height);
        strip->show();
        settle();
    }
    PreviewStrip* strip = nullptr;
    std::unique_ptr<QWidget> host;
    // Holds the charts after the manager has closed them, so a test can still ask the strip about
    // a closed chart or add it again.
    QHash<QString, RadixHoroscopePtr> charts;
};

TEST_F(Strip, DroppingIntoAGapOrTheTrailingZoneReordersTheOpenCharts)
{
    struct Case {
        const char* dragged;
        const char* beforeCard; // the gap before this card; null: the trailing zone
        QStringList expected;
    };
    // Indexes count before the dragged card is taken out: A dropped before C aims at 2, and with A
    // gone that is place 1, giving B, A, C, D. The last two rows change nothing, as a card dropped
    // before itself or before its next neighbour is already there.
    const Case cases[] = {
        {"A", "C", {"B", "A", "C", "D"}},
        {"D", "B", {"A", "D", "B", "C"}},
        {"B", nullptr, {"A", "C", "D", "B"}},
        {"A", "A", {"A", "B", "C", "D"}},
        {"A", "B", {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 before %2").arg(QLatin1String(c.dragged), QLatin1String(c.beforeCard)).toStdString());
        open({"A", "B", "C", "D"});
        const HoroscopePtr current = HoroscopeManager::current();
        QWidget* target = c.beforeCard ? strip->gapZoneOf(charts[QLatin1String(c.beforeCard)]) : strip->trailingZone();
        ASSERT_NE(target, nullptr);
        dragTo(strip->cardOf(charts[QLatin1String(c.dragged)]), target);
        EXPECT_EQ(openNames(), c.expected);
        EXPECT_EQ(HoroscopeManager::current(), current) << "a move leaves the current chart";
        EXPECT_FALSE(strip->isDragging());
        settle();
        QStringList shown;
        for (const HoroscopePtr& h : strip->displayed())
            shown << h->name();
        EXPECT_EQ(shown, c.expected) << "the strip shows the new order at once";
        // The next row needs the four charts in their first order, so the window goes and the
        // manager starts afresh; open then replaces the strip pointer and the entries in the hash.
        host.reset();
        HoroscopeManager::reset();
        HoroscopeManager::init();
    }
}

TEST_F(Strip, ADropAimedPastTheEndIsClampedToTheList)
{
    open({"A", "B", "C", "D"});
    // The trailing zone was built for four charts; D closes before the strip hears of it.
    EXPECT_EQ(strip->trailingTarget(), 4);
    HoroscopeManager::close(charts["D"], true);
    // There is no settle after the close, so the strip still offers 4 while three charts are open.
    // Clamped to 3, the end, A leaves the front and the list becomes B, C, A.
    strip->moveTo(charts["A"], strip->trailingTarget());
    EXPECT_EQ(openNames(), (QStringList{"B", "C", "A"}));
    strip->moveTo(charts["B"], 99);
    EXPECT_EQ(openNames(), (QStringList{"C", "A", "B"}));
    // A negative target counts as 0, so B goes from the end to the front.
    strip->moveTo(charts["B"], -5);
    EXPECT_EQ(openNames(), (QStringList{"B", "C", "A"}));
    strip->moveTo(charts["D"], 0);
    EXPECT_EQ(openNames(), (QStringList{"B", "C", "A"})) << "a chart no longer open moves nothing";
}

TEST_F(Strip, DroppingARadixCardOnAnotherOpensAPairLedByTheCardDroppedOn)
{
    QList<HoroscopePtr> selected;
    PreviewStripOptions o;
    o.onSelect = [&](const HoroscopePtr& h) { selected << h; };
    open({"A", "B"}, 900, o);
    QWidget* cardA = strip->cardOf(charts["A"]);
    QWidget* cardB = strip->cardOf(charts["B"]);
    // The button stays down, so the overlay and the drag copy can be looked at in mid-drag;
    // dragRelease below ends the same drag.
    dragTo(cardA, cardB, std::nullopt, false);
    EXPECT_EQ(strip->hoverZone(), cardB) << "the overlay shows on the other radix card";
    ASSERT_NE(strip->dragCopy(), nullptr);
    EXPECT_EQ(strip->dragCopy()->parentWidget(), host.get()) << "the copy follows the pointer over the window";
    dragRelease(cardA, cardB);
    // The two radix charts stay open and the pair joins them.
    ASSERT_EQ(HoroscopeManager::horoscopes().size(), 3);
    const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(HoroscopeManager::current());
    ASSERT_NE(pair, nullptr);
    // The card dropped on gives the inner chart, the dragged one the outer.
    EXPECT_EQ(pair->inner->name(), QStringLiteral("B"));
    EXPECT_EQ(pair->outer->name(), QStringLiteral("A"));
    EXPECT_NE(pair->inner, charts["B"]) << "copies, not the open charts";
    EXPECT_NE(pair->outer, charts["A"]);
    EXPECT_EQ(pair->paintMode, SynastryPaintMode::innerOuter);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first(), HoroscopePtr(pair));
    settle();

    // Onto its own card, or onto the pair's card: refused, without the overlay.
    dragTo(cardA, cardA, QPoint(30, 60), false);
    EXPECT_EQ(strip->hoverZone(), nullptr);
    dragRelease(cardA, cardA, QPoint(30, 60));
    QWidget* pairCard = strip->cardOf(pair);
    dragTo(cardA, pairCard, std::nullopt, false);
    EXPECT_EQ(strip->hoverZone(), nullptr);
    dragRelease(cardA, pairCard);
    // Still A, B and the one pair: neither refused drop opened another chart or moved a card.
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3);
    EXPECT_EQ(openNames(), (QStringList{"A", "B", pair->name()}));
    EXPECT_EQ(strip->dragCopy(), nullptr) << "the drag copy has gone";
}

TEST_F(Strip, ClosedCardsLeaveAtTheirPlaceAndReopenedOnesComeBack)
{
    // The test watches cards on their way out and in, so animations have to be on before the strip
    // is built.
    App::settings().animationsEnabled = true;
    open({"A", "B", "C"});
    HoroscopeManager::close(charts["B"], true);
    settle();
    // Watched until B has gone, however slow the machine: while it leaves it keeps its place.
    auto names = [&] {
        QStringList shown;
        for (const HoroscopePtr& h : strip->displayed())
            shown << h->name();
        return shown;
    };
    bool outOfPlace = false;
    EXPECT_TRUE(waitFor(
        [&] {
            const QStringList shown = names();
            if (shown.size() == 3) {
                // Once set, the flag stays set, so a single wrong order in any polled snapshot of
                // three cards fails the test even if the order is right again later.
                outOfPlace = outOfPlace || shown != QStringList{"A", "B", "C"};
            }
            return shown.size() == 2;
        },
        5000));
    EXPECT_FALSE(outOfPlace) << "B animates out before C";
    EXPECT_EQ(names(), (QStringList{"A", "C"}));

    // The last card leaves at the end; reopened meanwhile, it comes back in.
    HoroscopeManager::close(charts["C"], true);
    settle();
    // Waits until C is well on its way out, below 0.6 of its full unit value, so that adding it
    // back interrupts the animation. On a slow machine C may already be gone; the checks that
    // follow hold in both cases.
    ASSERT_TRUE(waitFor([&] { return strip->unitValue(charts["C"]) < 0.6 || names().size() == 1; }, 5000));
    HoroscopeManager::add(charts["C"]);
    settle();
    EXPECT_FALSE(strip->isLeaving(charts["C"]));
    // The way back has to finish, at exactly 1.0; a card stuck partway would stay cramped.
    EXPECT_TRUE(waitFor([&] { return !strip->isEntering(charts["C"]) && strip->unitValue(charts["C"]) == 1.0; }, 5000));
    EXPECT_EQ(strip->displayed().size(), 2);
}

TEST_F(Strip, DraggingNearAnEdgeScrollsSixPixelsATickUntilTheEndOrTheDrop)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("C%1").arg(i);
    open(names, 500, {}, 300);
    QScrollBar* bar = strip->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWidget* first = strip->cardOf(charts["C0"]);
    // The pointer rests at y = 421, which is 79 pixels above the bottom edge and must already
    // count as near it. The button stays down, as the whole test is one drag.
    dragTo(first, strip, QPoint(55, 500 - 79), false);
    EXPECT_EQ(strip->autoScrollDirection(), 1);
    ASSERT_TRUE(waitFor([&] { return bar->value() >= 18; }));
    // Eighteen pixels are three ticks of six. The remainder can be tested here because the bar is
    // not yet at its maximum, which need not be a multiple of six.
    EXPECT_EQ(bar->value() % 6, 0);
    dragMove(first, strip, QPoint(55, 250));
    EXPECT_EQ(strip->autoScrollDirection(), 0);
    // Stopped means no tick is left to come: no timer of the strip runs.
    auto ticking = [&] {
        // Looks at direct children alone, so timers belonging to widgets deeper in the strip do
        // not count as scrolling.
        for (QTimer* t : strip->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            if (t->isActive())
                return true;
        return false;
    };
    const int stopped = bar->value();
    EXPECT_FALSE(ticking()) << "the middle stops the scroll";
    settle();
    EXPECT_EQ(bar->value(), stopped);
    // Forty pixels from the end leave six full ticks and a seventh cut short at 4 pixels, so this
    // also covers a last step that does not fit.
    bar->setValue(bar->maximum() - 40);
    dragMove(first, strip, QPoint(55, 495));
    ASSERT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); })) << "runs to the end";
    // Up at the top edge, beside the strip where nothing takes a drop.
    dragMove(first, strip, QPoint(200, 5));
    EXPECT_EQ(strip->autoScrollDirection(), -1);
    // No widget takes this drop, yet the release must stop the timer all the same; otherwise the
    // strip would go on scrolling with no drag under way.
    dragRelease(first, strip, QPoint(200, 5));
    EXPECT_EQ(strip->autoScrollDirection(), 0) << "the drop stops it";
    const int dropped = bar->value();
    EXPECT_FALSE(ticking());
    settle();
    EXPECT_EQ(bar->value(), dropped);
}

TEST_F(Strip, ASwitchScrollsTheCardToThreeQuartersOfTheStrip)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("C%1").arg(i);
    open(names, 500);
    QScrollBar* bar = strip->scrollArea()->verticalScrollBar();
    HoroscopeManager::switchTo(charts["C5"]);
    settle();
    QWidget* card = strip->cardOf(charts["C5"]);
    // Measured in the scrolled content and not in the viewport, so the value does not depend on
    // where the bar stands now.
    const int top = card->mapTo(strip->scrollArea()->widget(), QPoint(0, 0)).y();
    const int viewport = strip->scrollArea()->viewport()->height();
    // Three quarters of the free height go above the card. With a viewport of 500, a card of 100
    // and a top of 700 the bar would stand at 700 - 0.75 * 400 = 400, leaving 300 pixels above the
    // card and 100 below. The clamp covers cards too near either end for that.
    EXPECT_EQ(bar->value(), std::clamp(int(std::lround(top - 0.75 * (viewport - card->height()))), 0, bar->maximum()));
    // Rules out a match at a clamped 0, which a strip that had not scrolled would reach too.
    EXPECT_GT(bar->value(), 0);
}

TEST_F(Strip, ClickSwitchesAndTheCloseButtonMiddleClickAndDeleteClose)
{
    QList<HoroscopePtr> selected, closed;
    PreviewStripOptions o;
    o.onSelect = [&](const HoroscopePtr& h) { selected << h; };
    o.onClose = [&](const HoroscopePtr& h) { closed << h; };
    open({"A", "B", "C", "D"}, 900, o);
    int notices = 0;
    // The strip asks for a close and the listener carries it out; without this answer the charts
    // would stay open and the wait below would run out.
    ScopedSubscription sub = CloseManager::onBeforeClose().listen([&](const BeforeCloseEventPtr& e) {
        ++notices;
        HoroscopeManager::close(e->horoscope, true); // the home screen's answer for an unchanged chart
    });

    QTest::mouseClick(strip->cardOf(charts["A"]), Qt::LeftButton, {}, QPoint(40, 100));
    EXPECT_EQ(HoroscopeManager::current(), HoroscopePtr(charts["A"]));
    EXPECT_EQ(selected, QList<HoroscopePtr>{charts["A"]});
    QTest::mouseClick(strip->cardOf(charts["A"]), Qt::LeftButton, {}, QPoint(40, 100));
    EXPECT_EQ(selected.size(), 1) << "the current chart's card does nothing";

    QTest::mouseClick(strip->previewOf(charts["B"])->closeButton(), Qt::LeftButton);
    // Compared before C and D are closed, so the list holds B alone.
    EXPECT_EQ(closed, QList<HoroscopePtr>{charts["B"]});
    QTest::mouseClick(strip->cardOf(charts["C"]), Qt::MiddleButton, {}, QPoint(40, 100));
    QWidget* cardD = strip->cardOf(charts["D"]);
    cardD->setFocus();
    QTest::keyClick(cardD, Qt::Key_Delete);
    // Four charts less the three closed by button, middle click and key.
    ASSERT_TRUE(waitFor([&] { return HoroscopeManager::horoscopes().size() == 1; }));
    EXPECT_EQ(notices, 3) << "every close went through the manager's handshake";
    EXPECT_EQ(openNames(), QStringList{"A"});
}

TEST_F(Strip, CardsShowTheNameTheModifiedMarkAndTheDetails)
{
    PreviewStripOptions o;
    o.axis = Qt::Horizontal;
    o.scrollable = false;
    o.showDetails = true;
    o.previewSize = 150;
    o.textColor = QColor(Qt::white);
    open({"A", ""}, 400, o);
    // The flag is set directly on the chart, so the strip is told to rebuild before its cards are
    // read.
    charts[""]->isModified = true;
    strip->rebuild();
    HoroscopePreview* unnamed = strip->previewOf(charts[""]);
    EXPECT_EQ(unnamed->titleLabel()->fullText(), QStringLiteral("* Unnamed"));
    // The second chart opened gets the second day, 2 June 1980; noon and the place come from
    // openChart.
    EXPECT_EQ(unnamed->detailTexts(), (QStringList{QStringLiteral("1980. 06. 02. 12:00:00"),
                                                   QStringLiteral("Budapest, HU")}));
    // The colour of an unsaved chart wins over the text colour in the options, which the
    // unmodified card A still shows.
    EXPECT_EQ(unnamed->titleLabel()->palette().color(QPalette::WindowText), HoroscopePreview::modifiedColor);
    EXPECT_EQ(strip->previewOf(charts["A"])->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QImage wheel = HoroscopePreview::thumbnail(charts["A"], 150, 1.0);
    ASSERT_FALSE(wheel.isNull());
    EXPECT_EQ(wheel.size(), QSize(150, 150));
    // The pixel at 75, 75 is the middle of the 150 by 150 picture; an image left transparent would
    // have alpha 0 there.
    EXPECT_NE(wheel.pixelColor(75, 75).alpha(), 0) << "the wheel is drawn";
}

// The strip's narrow card breaks a first and family name over two lines beside the close button
// rather than cutting it; a name too long for two lines is cut at the end of the second.
TEST_F(Strip, ANameTakesTwoLinesOfTheNarrowCardBeforeItIsCut)
{
    struct Case {
        const char* name;
        bool whole;
    };
    const Case cases[] = {{"Anna Kovács", true}, {"Tamás Molnár", true}, {"Életút Anna", true},
                          {"Aszcendens csoport a Balaton partján", false}};
    QStringList names;
    for (const Case& c : cases)
        names << QString::fromUtf8(c.name);
    open(names);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel* title = strip->previewOf(charts[QString::fromUtf8(c.name)])->titleLabel();
        const QString shown = title->shownText();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        // Measured with the label's own font, so the widths hold whatever font the machine has.
        for (const QString& line : lines)
            EXPECT_LE(title->fontMetrics().horizontalAdvance(line), title->contentsRect().width()) << line.toStdString();
        // The line break takes the place of a space, so "Anna" over "Kovács" reads as the whole
        // name once the break is a space again. A cut name ends in the ellipsis character, U+2026.
        if (c.whole)
            EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), QString::fromUtf8(c.name));
        else
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Asked of all four names, so the height must not shrink for a title that would fit on one
        // line.
        EXPECT_GE(title->height(), 2 * title->fontMetrics().lineSpacing()) << "room for both lines";
    }
}

} // namespace

TEST_F(Strip, ASaveClearsTheUnsavedMarkOfTheSavedCard)
{
    open({"A", "B"});
    charts["B"]->isModified = true;
    // Puts the mark on the card. There is no such call after the save, so the strip has to notice
    // the save by itself.
    strip->rebuild();
    HoroscopePreview* card = strip->previewOf(charts["B"]);
    ASSERT_EQ(card->titleLabel()->fullText(), QStringLiteral("* B"));
    RadixHoroscope::save(charts["B"]);
    // Reads the card fetched before the save: the strip is expected to update that widget in place
    // and not to put a new one there.
    ASSERT_TRUE(waitFor([&] { return card->titleLabel()->fullText() == QStringLiteral("B"); }))
        << card->titleLabel()->fullText().toStdString();
    EXPECT_NE(card->titleLabel()->palette().color(QPalette::WindowText), HoroscopePreview::modifiedColor);
}
