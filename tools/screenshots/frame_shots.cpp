// Frame pages on their own, at a wide and a narrow width: the tertiary directions with their
// date boxes over the table.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/rectification/tertiary_directions_page.h"

using namespace orvelle;
using namespace orvelle::test;

namespace {

TEST(Frames, TertiaryDirectionsWideAndNarrow)
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    ensureKeyStorage();
    freshChartDatabase();
    HoroscopeManager::reset();
    openChart(QStringLiteral("Anna"), 26);
    for (const int width : {600, 380}) {
        auto host = hostWindow(width, 500);
        auto* page = new TertiaryDirectionsPage(host.get());
        page->setGeometry(0, 0, width, 500);
        page->setVisible(true);
        page->setTransitDate(ChartDateTime(2020, 12, 15, 10, 0, 0));
        settle();
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("tertiary_directions_%1").arg(width)));
    }
    HoroscopeManager::reset();
}

} // namespace
