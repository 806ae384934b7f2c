// The wheel page with the primary-directions ribbon beside the wheel, and with a pair side by
// side.
#include "shots.h"

#include "calc/calc.h"
#include "storage/horoscope_manager.h"
#include "ui/views/astrogram_page.h"
#include "wheel/wheel_fixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Renders the wheel page twice from one page and one controller, first with a single chart and the
// ribbon, then with a pair. The second picture comes from changing shared state in place: the
// chart the controller's callback returns, and the toggle flags held jointly with the page. After
// each change the event loop is drained before the wheel is fitted and the page grabbed. Draining
// takes three passes, so that events queued while handling one pass get their turn in the next.
void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(WheelPage, WithTheRibbonAndWithAPair)
{
    test::defaultSettings().animationsEnabled = false;
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    HoroscopePtr current = chart;
    // The callback captures the variable by reference, so assigning the pair to it below changes
    // what the controller gets. The variable must outlive the controller.
    AstrogramController controller{[&current] { return current; }};
    controller.setResult(chart->result);
    controller.setType(AstrogramType::radix);
    auto flags = std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false});

    auto page = std::make_unique<AstrogramPage>(flags, &controller);
    page->resize(1600, 1000);
    page->show();
    drain();
    controller.fitScreenImmediately();
    page->setYear(2024);
    page->setFrameId(QStringLiteral("primary-directions"));
    drain();
    controller.fitScreenImmediately();
    drain();
    EXPECT_TRUE(shots::save(page.get(), QStringLiteral("wheel_page_ribbon")));

    RadixHoroscope second = chart->copyWith();
    second.setName(QStringLiteral("Béla"));
    second.result = test::partnerChart();
    current = std::make_shared<SynastryHoroscope>(*chart, second);
    controller.setResult(chart->result);
    controller.setOuterResult(second.result);
    controller.setOuterPlanets(second.result->planets);
    controller.setSynastryPaintMode(SynastryPaintMode::separated);
    controller.setType(AstrogramType::synastry);
    *flags = {false, false, true};
    page->setFrameId(std::nullopt);
    drain();
    controller.fitScreenImmediately();
    drain();
    EXPECT_TRUE(shots::save(page.get(), QStringLiteral("wheel_page_pair")));
    // The page holds a raw pointer to the controller and is destroyed here, ahead of both the
    // manager's reset and the controller.
    page.reset();
    HoroscopeManager::reset();
}

} // namespace
