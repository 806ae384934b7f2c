/*
 * Times one full-day search on the rectification page, driven by mouse clicks as a user would do
 * it. A chart with one life event is saved, read back by its id and opened, the page is shown on
 * its search tab, and the search's signals print the elapsed milliseconds while it runs. What is
 * asserted is that the search ends within 180 seconds; the times are printed, not checked.
 */
#include "ui_support.h"
#include "chart_places.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/search_tab.h"
#include "ui/rectification/birth_time_search.h"
#include "wheel/astrogram_controller.h"
#include <QCheckBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <cstdio>
using namespace orvelle;
using namespace orvelle::test;
TEST(ZZProbeUi, WholeDayTimeline)
{
    quietUi();
    useLanguage(QStringLiteral("en"));
    ensureKeyStorage();
    freshChartDatabase();
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = kCorrectionBudapest;
    LifeEvent::Options eo; eo.name = QStringLiteral("x"); eo.priority = 1; eo.analogies = {7};
    o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(1992, 8, 22, 15), kCorrectionBudapest, eo);
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), o);
    RadixHoroscope::save(chart);
    RadixHoroscopePtr stored = RadixHoroscope::open(*chart->id);
    HoroscopeManager::open(stored);
    settle();
    auto window = hostWindow(800, 900);
    auto* column = new QVBoxLayout(window.get());
    auto* page = new PrimaryCorrectionPage(window.get());
    column->addWidget(page);
    page->show();
    settle();
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    QElapsedTimer timer; timer.start();
    // Starts below zero so that a first progress of 0 is printed too: 0 - (-1) is more than 0.1.
    // After a line at 0.25, a step to 0.30 is skipped and one to 0.36 printed.
    double last = -1;
    QObject::connect(tab->controller(), &BirthTimeSearch::progressed, [&](double v){ if (v - last > 0.1 || v == 1) { std::printf("t=%lld %.3f\n", (long long)timer.elapsed(), v); last = v; } });
    QObject::connect(tab->controller(), &BirthTimeSearch::ready, [&](const PrimaryCorrectionSearchResult& r){ std::printf("ready t=%lld items %d\n", (long long)timer.elapsed(), int(r.items.size())); });
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    // Restarted so that the times count from the click on start, without the click on the full-day
    // switch.
    timer.restart();
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !tab->isSearching(); }, 180000));
    std::printf("shown t=%lld\n", (long long)timer.elapsed());
    settle();
    std::printf("settled t=%lld\n", (long long)timer.elapsed());
    window.reset();
    HoroscopeManager::reset();
    settle();
}
