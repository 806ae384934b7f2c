// Ctrl+S while the sync's merge holds the chart database: the window neither waits for the merge
// nor says "database is locked"; the chart is saved once the merge has let go, with the toast and
// the saved mark a save has, and keeps the link the merge gave it.
#include "open_charts_support.h"

#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "support/merge_gate.h"
#include "online/user.h"
#include "storage/horoscope_store.h"
#include "support/fake_chart_service.h"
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
        waitFor([] { return !Sync::inProgress(); });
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

    FakeChartService service;
    std::shared_ptr<MergeGate> gate = std::make_shared<MergeGate>(2);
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

} // namespace
