// The notebook's entries in the real window: they stay with their chart while it is open (the
// frame closed with its cross and opened again shows them, another chart shows its own), and
// closing the chart asks before it drops them for good.
#include "open_charts_support.h"

#include "calc/calc.h"
#include "storage/notebook_entry.h"
#include "ui/dialogs/drop_notebook_dialog.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/editing/notebook_page.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/frames/main_controller.h"
#include "ui/open_charts/open_charts_preview_dialog.h"
#include "ui/views/tables/aspects_table.h"
#include "ui/views/tables/house_lords_table.h"
#include "ui/widgets/controls/two_line.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Fixture for the whole window. The tests act through mouse and key events, then compare what the
// widgets show with what HoroscopeManager and the chart hold. Helpers that look something up
// return null or an empty list when nothing is there, so the tests assert on the result before
// using it.
class NotebookWithItsChart : public MainPageWindow {
protected:
    void SetUp() override
    {
        MainPageWindow::SetUp();
        NotebookPage::registerFrame();
        registered << QStringLiteral("notebook");
    }
    // Looks the page up afresh on each call and gives null if there is none. A page pointer kept
    // from before the frame was closed must be replaced by the one returned here.
    NotebookPage* openNotebook()
    {
        screen->mainController()->showFrame(QStringLiteral("notebook"), QStringLiteral("Jegyzetfüzet"));
        settle();
        return root->findChild<NotebookPage*>();
    }
    // Reads the entry labels by their object name, in the order findChildren gives them. An empty
    // list means that no entry is shown.
    QStringList listed(NotebookPage* notebook)
    {
        QStringList texts;
        for (QLabel* l : notebook->list()->findChildren<QLabel*>(QStringLiteral("entryText")))
            texts << l->text();
        return texts;
    }
    // Polls for up to three seconds for an open dialog of type T, since a question may come up
    // some time after the action that causes it. The assignment inside the condition keeps the
    // last pointer looked up, so a timeout returns null.
    template <class T>
    T* question()
    {
        T* found = nullptr;
        waitFor([&] { return (found = openContent<T>(root.get())) != nullptr; }, 3000);
        return found;
    }
    // Picks the table through the tab bar's table menu, as a click does.
    void pickTable(int index)
    {
        // The menu runs its own loop from the button's press: the entry is clicked from within it.
        QMenu* menu = page()->tableMenu();
        bool clicked = false;
        // This has to be queued before the press at the end: the press does not return until the
        // menu has closed. With the menu as context object, the call is dropped if the menu is
        // destroyed first.
        QTimer::singleShot(0, menu, [&] {
            if (!waitFor([&] { return menu->isVisible(); }))
                return;
            // An entry is known by the index in its data, not by its position. Separators are
            // skipped because an action without data reads as 0 and would pass for table 0.
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == index) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    clicked = true;
                    return;
                }
            // Reached when no entry carries the index. Closing the menu ends its loop, so the
            // press returns and the assertion below fails instead of the test hanging.
            menu->close();
        });
        QTest::mouseClick(page()->tabBar()->tableMenuButton(), Qt::LeftButton);
        settle();
        // A failed ASSERT returns from this helper alone; the calling test goes on with its next
        // line.
        ASSERT_TRUE(clicked) << index;
        ASSERT_EQ(screen->mainController()->currentTableIndex(), index);
    }
    // Uses the same filter as pickTable, so the numbers can be handed straight to it. They are
    // copied out first, which leaves the caller's loop independent of the menu's actions while it
    // opens that menu again and again.
    QList<int> tableIndexes()
    {
        QList<int> indexes;
        for (QAction* a : page()->tableMenu()->actions())
            if (!a->isSeparator())
                indexes << a->data().toInt();
        return indexes;
    }
    // The button is found by its label, so the text passed must be in the language in use.
    // Settling afterwards lets the dialog's answer take effect before the caller checks it.
    void answer(AbstractDialog* dialog, const QString& button)
    {
        ASSERT_NE(dialog->button(button), nullptr) << button.toStdString();
        QTest::mouseClick(dialog->button(button), Qt::LeftButton);
        settle();
    }
};

} // namespace

TEST_F(NotebookWithItsChart, EntriesStayWithTheChartThroughTheFramesCloseAndAChartSwitch)
{
    start(1400, 900);
    const RadixHoroscopePtr anna = openChart(QStringLiteral("Anna"));
    settle();
    NotebookPage* notebook = openNotebook();
    ASSERT_NE(notebook, nullptr);

    // An entry typed through the toolbar's button and the entry dialog.
    QToolButton* add = nullptr;
    // The button is recognised by its Hungarian tooltip. There is no break, so the last match
    // would win, and no match leaves the null that is asserted on next.
    for (QToolButton* b : page()->frameContainer()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Új bejegyzés"))
            add = b;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    NotebookEntryDialog* entry = question<NotebookEntryDialog>();
    ASSERT_NE(entry, nullptr);
    entry->form()->detailsField()->setFocus();
    QTest::keyClicks(entry->form()->detailsField(), "Interview");
    answer(entry, QStringLiteral("OK"));
    ASSERT_EQ(listed(notebook), QStringList{QStringLiteral("Interview")});

    QTest::mouseClick(page()->frameContainer()->closeButton(), Qt::LeftButton);
    settle();
    // Proves that the frame is really gone, so the list read next comes from a reopened notebook
    // and not from the old page.
    ASSERT_EQ(page()->frameContainer(), nullptr);
    notebook = openNotebook();
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(listed(notebook), QStringList{QStringLiteral("Interview")}) << "kept with the chart";

    // Another chart has its own notebook; coming back shows Anna's again.
    const RadixHoroscopePtr bela = openChart(QStringLiteral("Béla"), 2);
    settle();
    // The page pointer is the same as before: an open notebook follows the current chart without
    // being opened again.
    EXPECT_TRUE(listed(notebook).isEmpty());
    HoroscopeManager::switchTo(anna);
    settle();
    EXPECT_EQ(listed(notebook), QStringList{QStringLiteral("Interview")});
}

TEST_F(NotebookWithItsChart, ClosingAChartWithEntriesAsksBeforeDroppingThem)
{
    start(1400, 900);
    const RadixHoroscopePtr anna = openChart(QStringLiteral("Anna"));
    const RadixHoroscopePtr bela = openChart(QStringLiteral("Béla"), 2);
    settle();
    // The entry goes straight to the chart and no notebook frame is open here, so the question has
    // to come from what the chart holds, not from a page.
    addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 9, 0, 0), QStringLiteral("reggel")});

    // A chart without entries closes as before.
    HoroscopeManager::close(bela);
    // Waits until the chart has gone before looking for a dialog. Looking right after close()
    // could pass merely because a question had not yet come up.
    ASSERT_TRUE(waitFor([&] { return !HoroscopeManager::horoscopes().contains(bela); }, 3000));
    EXPECT_EQ(openContent<DropNotebookDialog>(root.get()), nullptr);

    HoroscopeManager::close(anna);
    DropNotebookDialog* ask = question<DropNotebookDialog>();
    ASSERT_NE(ask, nullptr);
    QLabel* text = ask->findChild<QLabel*>(QStringLiteral("dialogText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("„Anna”"))) << text->text().toStdString();
    answer(ask, QStringLiteral("Mégse"));
    // Cancelling must leave both the chart open and its entry in place; the second close below
    // relies on that.
    EXPECT_TRUE(HoroscopeManager::horoscopes().contains(anna));
    EXPECT_EQ(notebookEntries(*anna).size(), 1);

    // Close: a modified chart is asked about its changes next.
    anna->isModified = true;
    HoroscopeManager::close(anna);
    // The first dialog has been answered, so the pointer is looked up again for the new question.
    ask = question<DropNotebookDialog>();
    ASSERT_NE(ask, nullptr);
    answer(ask, QStringLiteral("Bezárás"));
    UnsavedHoroscopeDialog* unsaved = question<UnsavedHoroscopeDialog>();
    ASSERT_NE(unsaved, nullptr);
    // Agreeing to drop the notebook closes nothing yet: between the two questions the chart is
    // still open.
    EXPECT_TRUE(HoroscopeManager::horoscopes().contains(anna));
    answer(unsaved, QStringLiteral("Nem"));
    // Béla was closed earlier, so an empty list means that Anna has gone too.
    EXPECT_TRUE(waitFor([&] { return HoroscopeManager::horoscopes().isEmpty(); }, 3000));
}

TEST_F(NotebookWithItsChart, CloseAllNamesTheNotebooksFromTheCountersMenuAndFromThePreview)
{
    start(1400, 900);
    const RadixHoroscopePtr anna = openChart(QStringLiteral("Anna"));
    openChart(QStringLiteral("Béla"), 2);
    settle();
    addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 9, 0, 0), QStringLiteral("reggel")});
    addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 18, 0, 0), QStringLiteral("este")});
    // Secures the premise: with entries added but no modified chart, the question below can be due
    // to the notebook alone.
    ASSERT_FALSE(anna->isModified);
    FrameMenu* group = screen->rightMenuSlot()->findChild<FrameMenu*>();
    ASSERT_NE(group, nullptr);

    // A right click on the counter, as the window system sends it, then the menu's "Close all".
    QWidget* counter = group->counter();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), counter->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(counter, &rightClick);
    QMenu* menu = group->counterMenu();
    // Here sendEvent returns while the menu is still open, so its entry can be clicked from plain
    // code, without the timer that pickTable needs.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QAction* closeAll = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Mind bezárása"))
            closeAll = a;
    ASSERT_NE(closeAll, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(closeAll).center());
    CloseAllDialog* ask = question<CloseAllDialog>();
    ASSERT_NE(ask, nullptr) << "notebook entries alone are asked about";
    const QString text = ask->findChild<QLabel*>(QStringLiteral("dialogText"))->text();
    // Two entries were added to Anna, hence the 2 in the text.
    EXPECT_TRUE(text.contains(QStringLiteral("Anna jegyzetfüzete (2 bejegyzés, bezáráskor elvész)")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Béla"))) << "no notebook, not named";
    answer(ask, QStringLiteral("Mégse"));
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 2);
    EXPECT_EQ(notebookEntries(*anna).size(), 2);

    // The preview's "Close all" asks the same; Yes closes everything.
    QTest::mouseClick(counter, Qt::LeftButton);
    // A left click on the counter brings up the preview, where the right click above brought up
    // the menu.
    HoroscopesPreviewDialog* preview = question<HoroscopesPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    QTest::mouseClick(preview->closeAllButton(), Qt::LeftButton);
    ask = question<CloseAllDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 2) << "nothing closed before the answer";
    answer(ask, QStringLiteral("Igen"));
    EXPECT_TRUE(waitFor([&] { return HoroscopeManager::isEmpty(); }));
}

// The question is as tall as its text wherever it wraps: no line of it is cut at the bottom.
TEST_F(NotebookWithItsChart, TheNotebooksQuestionShowsItsWholeText)
{
    // Four passes, two widths in two languages, so that the text wraps at different places. The
    // language is set before start(), which puts the window up with it already in use.
    for (const auto& [width, language] : {std::pair{600, QStringLiteral("hu")}, std::pair{600, QStringLiteral("en")},
                                          std::pair{1600, QStringLiteral("hu")}, std::pair{1600, QStringLiteral("en")}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(width).arg(language).toStdString());
        useLanguage(language);
        start(width, 800);
        const RadixHoroscopePtr anna = openChart(QStringLiteral("Anna Margit Kovácsné Szabó"));
        settle();
        addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 9, 0, 0), QStringLiteral("reggel")});
        HoroscopeManager::close(anna);
        DropNotebookDialog* ask = question<DropNotebookDialog>();
        ASSERT_NE(ask, nullptr);
        // The heights below mean something only once the layout has given the label its final
        // width.
        settle();
        QLabel* text = ask->findChild<QLabel*>(QStringLiteral("dialogText"));
        ASSERT_NE(text, nullptr);
        // Also checks that the language took effect: the English wording must appear in the
        // English passes and be absent from the Hungarian ones.
        EXPECT_EQ(text->text().contains(QStringLiteral("1 entry,")), language == QLatin1String("en"));
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // lower label would cut its last line.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at y 10 and
        // 40 high has its bottom at 49 and needs a parent at least 50 high.
        EXPECT_GE(text->parentWidget()->height(), text->geometry().bottom() + 1) << "the box around it cuts nothing";
        // Taken by position because the label differs between the languages.
        answer(ask, ask->buttons().first()->text());
        // Leaves no chart and no window behind, so the next pass starts afresh.
        HoroscopeManager::reset();
        root.reset();
    }
}


// A chart opened while the notebook shows its transit puts its bare radix on the wheel: every
// table describes that chart, not the transit the notebook keeps computing beside it.
TEST_F(NotebookWithItsChart, EveryTableShowsAChartOpenedBesideTheNotebook)
{
    start(1400, 900);
    openChart(QStringLiteral("Anna"));
    settle();
    // The notebook has to be open before the second chart is, so that a transit result exists
    // beside the chart's own.
    NotebookPage* notebook = openNotebook();
    ASSERT_NE(notebook, nullptr);
    pickTable(2);

    RadixHoroscope::Options o;
    o.name = QStringLiteral("Teszt2");
    o.location = GeoLocation(QStringLiteral("Szeged"), GeoPosition(20.15, 46.25), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto teszt = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 6, 15, 8, 0), o);
    HoroscopeManager::open(teszt);
    settle();
    ASSERT_EQ(HoroscopeManager::current(), teszt);
    // These two checks set up the conflict: the wheel shows a bare radix while the notebook still
    // holds a result. A table could read either one, and the rest of the test tells which it
    // reads.
    ASSERT_EQ(AstrogramController::instance().type(), AstrogramType::radix);
    ASSERT_TRUE(notebook->result().has_value()) << "the notebook still computes its transit";
    const CalculationResult& own = *teszt->result;

    // The house rulers as they stand for the chart itself.
    HouseLordsTable* lords = root->findChild<HouseLordsTable*>();
    ASSERT_NE(lords, nullptr);
    QStringList expected, shown;
    // The expected texts are computed from the chart's own result but formatted by the table's own
    // row(), so a mismatch points to the data and not to the wording.
    for (const auto& [house, value] : Calc::houseLords(own.houses, own.planets, own.aspects))
        expected << HouseLordsTable::row(house, value).at(1).plainText();
    for (int row = 0; row < lords->horizonGrid()->rowCount(); ++row)
        shown << lords->horizonGrid()->text(row, 1);
    EXPECT_EQ(shown, expected);

    // Every table of the menu reads the chart's own result.
    const QList<int> indexes = tableIndexes();
    // Without a lower bound, an empty menu would let the loop below pass with nothing checked.
    ASSERT_GE(indexes.size(), 9);
    for (const int index : indexes) {
        SCOPED_TRACE(index);
        pickTable(index);
        const std::optional<CalculationResult> described = tables::currentTableResult();
        ASSERT_TRUE(described.has_value());
        EXPECT_EQ(described->dateTime, own.dateTime);
        EXPECT_DOUBLE_EQ(described->planets.first()->longitude, own.planets.first()->longitude);
        // The aspects table may be missing or hidden while another table is picked; its own result
        // is compared only when it is on view.
        if (auto* aspects = root->findChild<AspectsTable*>(); aspects && aspects->isVisible()) {
            ASSERT_TRUE(aspects->result().has_value());
            EXPECT_EQ(aspects->result()->dateTime, own.dateTime);
        }
    }

    // Closing the frame changes nothing of it.
    QTest::mouseClick(page()->frameContainer()->closeButton(), Qt::LeftButton);
    settle();
    pickTable(2);
    // Looked up again, since the table found earlier may not have outlived the picks made in
    // between. The expected texts stay as computed while the notebook was open.
    lords = root->findChild<HouseLordsTable*>();
    ASSERT_NE(lords, nullptr);
    shown.clear();
    for (int row = 0; row < lords->horizonGrid()->rowCount(); ++row)
        shown << lords->horizonGrid()->text(row, 1);
    EXPECT_EQ(shown, expected);
}
