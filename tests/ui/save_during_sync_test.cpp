// Ctrl+S while the sync's merge holds the chart database: the window neither waits for the merge
// nor says "database is locked"; the chart is saved once the merge has let go, with the toast and
// the saved mark a save has, and keeps the link the merge gave it. What is saved is the chart as it
// stood at the press: a later change stays unsaved, a close or a quit drops only what came after,
// and no quit ends the program before a waiting save is made.
#include "open_charts_support.h"

#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "support/merge_gate.h"
#include "online/user.h"
#include "storage/horoscope_store.h"
#include "support/fake_chart_service.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/dialogs/waiting_saves_dialog.h"
#include "ui/navigation/chart_actions.h"
#include "ui/views/radix_stepper.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/widgets/overlays/toast.h"

#include <QSettings>
#include <SQLiteCpp/SQLiteCpp.h>
#include <condition_variable>
#include <mutex>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class SaveDuringSyncWindow : public MainPageWindow {
protected:
    void SetUp() override
    {
        MainPageWindow::SetUp();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
        App::keyStorage().remove(Sync::lastKey);
        User::id = 7;
        User::token = QStringLiteral("t");
    }
    void TearDown() override
    {
        gate->letGo();
        waitFor([] { return !Sync::inProgress() && !ChartActions::savesWait(); });
        User::id = 0;
        User::token.clear();
        App::keyStorage().remove(OrvelApiConfig::hostKey);
        App::keyStorage().remove(Sync::lastKey);
        MainPageWindow::TearDown();
    }
    QStringList toastTitles() const
    {
        QStringList titles;
        for (Toast* t : root->findChildren<Toast*>())
            titles << t->title();
        return titles;
    }

    // A window with a stored chart open, and a sync whose merge is held at its third chart.
    RadixHoroscopePtr startHeld(const QString& name, bool stored = true)
    {
        useLanguage(QStringLiteral("en"));
        for (int i = 1; i <= 6; ++i)
            service.addOther(QStringLiteral("Other %1").arg(i));
        start();
        toasts.attach(root.get());
        const RadixHoroscopePtr chart = openChart(name);
        if (stored)
            RadixHoroscope::save(chart);
        settle();
        Sync::horoscopes([this](const std::optional<QString>& e) { outcome = e; }, OrvelApiConfig::transferTimeout, {},
                         MergeGate::step(gate));
        EXPECT_TRUE(waitFor([&] { return gate->isReached(); }));
        return chart;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(root->windowHandle(), key, modifiers);
        settle();
    }
    // The merge lets go, and the saves that waited for it are made.
    void letGo()
    {
        gate->letGo();
        EXPECT_TRUE(waitFor([&] { return outcome.has_value() && !ChartActions::savesWait(); }));
        settle();
    }
    // The open dialog whose content is of type T.
    template <class T>
    T* asked()
    {
        T* found = nullptr;
        waitFor([&] { return (found = openContent<T>(root.get())) != nullptr; });
        return found;
    }
    QString shownName() const
    {
        for (HoroscopeName* n : root->findChildren<HoroscopeName*>())
            if (n->isVisible())
                return n->firstLabel()->text();
        return {};
    }
    static std::optional<ChartDateTime> storedAs(const QString& name)
    {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        SQLite::Statement q(d, "SELECT id FROM horoscopes WHERE name = ?");
        q.bind(1, name.toStdString());
        if (!q.executeStep())
            return std::nullopt;
        return RadixHoroscope::open(q.getColumn(0).getInt64())->dateTime;
    }
    static int rowsNamed(const QString& name)
    {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        SQLite::Statement q(d, "SELECT COUNT(*) FROM horoscopes WHERE name = ?");
        q.bind(1, name.toStdString());
        q.executeStep();
        return q.getColumn(0).getInt();
    }

    FakeChartService service;
    std::shared_ptr<MergeGate> gate = std::make_shared<MergeGate>(2);
    ManualToastTimer toasts;
    std::optional<std::optional<QString>> outcome;
    const QString waits = QStringLiteral("A synchronisation is running: the chart is saved as it stands now once it has ended.");
    const QString savedAsPressed =
        QStringLiteral("Saved as it stood when saving was asked for; the changes made since are not saved yet.");
};

TEST_F(SaveDuringSyncWindow, CtrlSDuringTheMergeIsSavedOnceItHasEndedAndTheWindowGoesOn)
{
    useLanguage(QStringLiteral("en"));
    for (int i = 1; i <= 6; ++i)
        service.addOther(QStringLiteral("Other %1").arg(i));
    start();
    ManualToastTimer toasts(root.get());
    const RadixHoroscopePtr chart = openChart(QStringLiteral("Mine"));
    RadixHoroscope::save(chart);
    settle();

    std::optional<std::optional<QString>> outcome;
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; }, OrvelApiConfig::transferTimeout, {},
                     MergeGate::step(gate));
    ASSERT_TRUE(waitFor([&] { return gate->isReached(); }));

    // The stepper's minute, then Ctrl+S: the key returns while the merge is still held.
    chart->dateTime = chart->dateTime.addSecs(60);
    chart->isModified = true;
    const ChartDateTime stepped = chart->dateTime;
    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(chart->isModified) << "saved only once the merge has let go";
    for (const QString& title : toastTitles())
        EXPECT_FALSE(title.startsWith(QStringLiteral("Saving failed"))) << title.toStdString();
    EXPECT_FALSE(outcome.has_value());

    gate->letGo();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value() && !chart->isModified; }));
    EXPECT_EQ(*outcome, std::nullopt);
    settle();
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("Saved!")));
    EXPECT_EQ(chart->remoteId, 7007);
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, stepped);
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(d.execAndGet("SELECT remote_id FROM horoscopes WHERE name = 'Mine'").getInt64(), 7007);
    EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 7);
}

// The steps: a minute, Ctrl+S during the merge, then an hour. The hour is never saved nor
// sent, and the chart keeps its unsaved mark; the press says that the save waits, its landing
// that it was made.
TEST_F(SaveDuringSyncWindow, ASaveDuringTheMergeSavesTheChartAsItStoodAtThePress)
{
    const RadixHoroscopePtr chart = startHeld(QStringLiteral("Mine"));
    RadixStepper::radixStep(60);
    const ChartDateTime pressed = chart->dateTime;
    press(Qt::Key_S);
    EXPECT_EQ(toastTitles(), QStringList{waits}) << "told at the press, once";
    RadixStepper::radixStep(3600);
    settle();

    letGo();
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, pressed);
    EXPECT_TRUE(chart->isModified) << "the hour after the press stays unsaved";
    EXPECT_EQ(chart->dateTime, pressed.addSecs(3600));
    EXPECT_EQ(shownName(), QStringLiteral("* MINE"));
    EXPECT_EQ(toastTitles(), (QStringList{waits, savedAsPressed}));
    EXPECT_EQ(chart->remoteId, 7007) << "the merge's link reached the chart";

    // The next run sends what was saved, not the hour.
    outcome.reset();
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }, 20000));
    ASSERT_EQ(service.uploads().size(), 2);
    bool sent = false;
    for (const Json& c : service.uploads().last())
        if (c.at("id") == *chart->id) {
            sent = true;
            EXPECT_EQ(c.at("dateTime").get<double>(), HoroscopeStore::storedSeconds(pressed));
        }
    EXPECT_TRUE(sent);
}

// Ctrl+W and No after a waiting save: the declined hour is dropped, the pressed minute is made, and
// a chart never saved before is created once, with the minute; the landing names the closed chart on one line.
class SaveDuringSyncClose : public SaveDuringSyncWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveDuringSyncClose, NoToTheUnsavedQuestionAfterAWaitingSaveDropsOnlyWhatCameAfterThePress)
{
    const bool stored = GetParam();
    const QString name =
        stored ? QStringLiteral("Kept") : QStringLiteral("Fresh chart\nwith a name far longer than a notice's line");
    const RadixHoroscopePtr chart = startHeld(name, stored);
    RadixStepper::radixStep(60);
    const ChartDateTime pressed = chart->dateTime;
    press(Qt::Key_S);
    RadixStepper::radixStep(3600);
    settle();
    press(Qt::Key_W);
    auto* question = asked<UnsavedHoroscopeDialog>();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->button(QStringLiteral("No")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return HoroscopeManager::isEmpty(); }));

    letGo();
    EXPECT_EQ(storedAs(name), pressed);
    EXPECT_EQ(rowsNamed(name), 1);
    // The chart is gone from the window and its later changes with it: the notice names it.
    const QString told = stored ? name : QStringLiteral("Fresh chart with a name far l…");
    EXPECT_EQ(toastTitles().count(QStringLiteral("\"%1\" was saved as it stood when saving was asked for.").arg(told)), 1)
        << toastTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(toastTitles().contains(QStringLiteral("Saved!"))) << "the chart had changed since the press";
    EXPECT_FALSE(toastTitles().contains(savedAsPressed)) << "those changes were dropped with the chart";
}

INSTANTIATE_TEST_SUITE_P(StoredOrNew, SaveDuringSyncClose, ::testing::Bool());

// The quit question's Save during the merge waits for it under one box, with no failure beside a
// waiting Ctrl+S's landing; a chart whose waiting save holds it as it stands is not named, and a
// quit while saves wait ends only once they are made (two edits and two Ctrl+S, then × at once).
struct QuitCase {
    const char* name;
    bool editAfter;     // an hour after the last Ctrl+S
    const char* answer; // the quit question's button; none: it is not asked
    friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

class SaveDuringSyncQuit : public SaveDuringSyncWindow, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(SaveDuringSyncQuit, AQuitDuringTheMergeEndsOnlyOnceTheWaitingSavesAreMade)
{
    const QuitCase c = GetParam();
    const RadixHoroscopePtr chart = startHeld(QStringLiteral("Mine"));
    RadixStepper::radixStep(60);
    press(Qt::Key_S);
    RadixStepper::radixStep(60);
    press(Qt::Key_S);
    const ChartDateTime pressed = chart->dateTime;
    if (c.editAfter)
        RadixStepper::radixStep(3600);
    settle();

    root->close();
    if (c.answer) {
        auto* question = asked<SaveChangesDialog>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("changedNames"))->text(),
                  QStringLiteral("Unsaved changes:\nMine"));
        QTest::mouseClick(question->button(QString::fromLatin1(c.answer)), Qt::LeftButton);
    }
    ASSERT_NE(asked<WaitingSavesDialog>(), nullptr) << "the window says why it stays";
    settle();
    EXPECT_TRUE(root->isVisible()) << "no quit before the waiting saves are made";

    letGo();
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    const bool hourSaved = c.answer && QString::fromLatin1(c.answer) == QStringLiteral("Save");
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, hourSaved ? pressed.addSecs(3600) : pressed);
    for (const QString& title : toastTitles())
        EXPECT_FALSE(title.startsWith(QStringLiteral("Saving failed"))) << title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveDuringSyncQuit,
                         ::testing::Values(QuitCase{"TwoSavesThenClose", false, nullptr},
                                           QuitCase{"AnHourAfterThenSave", true, "Save"},
                                           QuitCase{"AnHourAfterThenDiscard", true, "Discard"}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// Cancel on the waiting box keeps the window; the saves are still made, and nothing is named once
// they are.
TEST_F(SaveDuringSyncWindow, CancelWhileTheQuitWaitsKeepsTheWindowAndTheSavesAreStillMade)
{
    const RadixHoroscopePtr chart = startHeld(QStringLiteral("Mine"));
    RadixStepper::radixStep(60);
    const ChartDateTime pressed = chart->dateTime;
    press(Qt::Key_S);
    root->close();
    auto* box = asked<WaitingSavesDialog>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));

    letGo();
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(chart->isModified);
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, pressed);
    root->close();
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); })) << "nothing left to ask about";
}

// The exit stops the merge once the event loop has ended, where a save waiting for it would never
// run: the program makes it before it ends.
TEST_F(SaveDuringSyncWindow, ASaveStillWaitingAtExitIsMadeBeforeTheProgramEnds)
{
    useLanguage(QStringLiteral("en"));
    start();
    const RadixHoroscopePtr chart = openChart(QStringLiteral("Late"));
    RadixHoroscope::save(chart);
    ChartDateTime pressed;
    {
        const HoroscopeStore::MergeTurn merge;
        RadixStepper::radixStep(60);
        pressed = chart->dateTime;
        press(Qt::Key_S);
        ASSERT_TRUE(ChartActions::savesWait());
    }
    ChartActions::makeWaitingSaves();
    EXPECT_FALSE(ChartActions::savesWait());
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, pressed);
    EXPECT_FALSE(chart->isModified);
}

} // namespace

// Each waiting save hands its version to the open copies of the row; the bus delivered the older
// ones after the last had marked the chart saved, so the window went back to the second press
// while the file held the third, and said it was saved.
TEST_F(SaveDuringSyncWindow, SeveralSavesDuringTheMergeLeaveTheChartAsLastPressedAndStoredSo)
{
    const RadixHoroscopePtr chart = startHeld(QStringLiteral("Mine"));
    for (int i = 0; i < 3; ++i) {
        RadixStepper::radixStep(60);
        press(Qt::Key_S);
        settle();
    }
    const ChartDateTime last = chart->dateTime;
    letGo();
    settle();
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, last);
    EXPECT_EQ(HoroscopeManager::current(), chart);
    EXPECT_EQ(chart->dateTime, last);
    EXPECT_FALSE(chart->isModified);
    EXPECT_EQ(shownName(), QStringLiteral("MINE"));
}
