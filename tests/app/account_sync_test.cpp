// The chart synchronisation as the program composes it: with no account there is none, and the
// start page never shows a sync time for it; signed in, an exchange with our own service counts.
#include "app/composition_root.h"
#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "online/user.h"
#include "support/chart_database.h"
#include "support/fake_http_server.h"
#include "ui/ui_support.h"
#include "ui/window/app_drawer.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_page.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>

using namespace orvelle;
using namespace orvelle::test;

namespace {

TEST(AccountSync, SignedOutNoSyncRunsAndNoSyncTimeIsShown)
{
    quietUi();
    ensureKeyStorage();
    freshChartDatabase();
    useLanguage(QStringLiteral("en"));
    FakeHttpServer service;
    service.setReply({200, "", "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    App::keyStorage().remove(Sync::lastKey);
    User::id = 0;

    const std::shared_ptr<ChartSync> sync = CompositionRoot::makeChartSync();
    auto host = hostWindow();
    auto* page = new HomePage(sync, {}, host.get());
    page->show();
    settle();
    // Without an exchange the footer shows no time: its line stands hidden and empty.
    const auto noTime = [&] { return page->lastSyncLabel()->isHidden() && page->lastSyncLabel()->text().isEmpty(); };
    EXPECT_TRUE(noTime());

    // The pull, the drawer's entry and a run asked for directly.
    page->refresh();
    AppDrawer drawer({}, false, sync, host.get());
    drawer.show();
    QPushButton* entry = drawer.entry(QStringLiteral("sync"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_EQ(entry->toolTip(), ChartSync::signedOutReason());
    QTest::mouseClick(entry, Qt::LeftButton);
    std::optional<std::optional<QString>> outcome;
    sync->run([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, ChartSync::signedOutReason());
    settle();
    page->rebuild();
    EXPECT_TRUE(noTime());
    EXPECT_EQ(openDialog(host.get()), nullptr);
    EXPECT_TRUE(service.requests().isEmpty());

    // Signed in, an exchange with the service is the last sync, until the account signs out.
    User::id = 7;
    User::token = QStringLiteral("t");
    User::bumpGeneration();
    drawer.rebuild();
    EXPECT_TRUE(drawer.entry(QStringLiteral("sync"))->isEnabled());
    bool ended = false;
    sync->run([&](const std::optional<QString>& e) {
        ended = true;
        EXPECT_FALSE(e) << e->toStdString();
    });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_EQ(service.requests().size(), 1);
    page->rebuild();
    EXPECT_FALSE(noTime());
    User::id = 0;
    User::token.clear();
    User::bumpGeneration();
    page->rebuild();
    EXPECT_TRUE(noTime());
    App::keyStorage().remove(OrvelApiConfig::hostKey);
}

} // namespace
