// The record dialogs of the settings tables: a stored life-event scheme with Delete, and the
// scheme list over a window as the life-event editor opens it.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/paged_table.h"

#include <QLabel>

using namespace orvelle;
using namespace orvelle::test;

namespace {

TEST(RecordDialogs, ASchemeAndTheSchemeList)
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    ensureKeyStorage();
    freshChartDatabase();
    auto host = hostWindow(1200, 900);
    auto* page = new LifeEventSchemesPage({}, host.get());
    page->setGeometry(host->rect());
    page->show();
    ASSERT_TRUE(waitFor([&] { return page->model()->count() > 0; }));
    waitFor([&] { return page->model()->rowCount() > 0; });
    page->editLifeEvent(page->model()->record(0).value<LifeEventDTO>());
    AppDialog* scheme = nullptr;
    ASSERT_TRUE(waitFor([&] { return (scheme = openDialog(host.get())) != nullptr; }));
    QTest::qWait(300); // the fade
    EXPECT_TRUE(shots::save(scheme, QStringLiteral("record_scheme")));
    scheme->closeWith();
    settle();
    delete page;

    AppDialog* list = showLifeEventsSettingsDialog(host.get(), QStringLiteral("házasság"));
    ASSERT_NE(list, nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(shots::save(list, QStringLiteral("record_scheme_list")));
}

} // namespace
