// Frame pages on their own, at a wide and a narrow width: the tertiary directions with their
// date boxes over the table; the Glahn cards in both themes; the solar ingress page; the personars
// with a row selected and the mouse over another; the transits list at each arrangement of its
// date boxes; the primary directions of a year in both themes, wide and narrow, with the mouse over
// a date and over a direction cell.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/rectification/glahn_directions_page.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/primary_directions_grid.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/rectification/tertiary_directions_page.h"
#include "ui/returns/personars_page.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/solar_ingress_page.h"
#include "ui/transits/transits_page.h"
#include "ui/transits/royal_transit_page.h"
#include "ui/widgets/style/app_style.h"
#include "wheel/themes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLayout>
#include <QTest>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Each scene starts from an empty chart store and no open chart, in Hungarian.
void freshScene()
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    ensureKeyStorage();
    freshChartDatabase();
    HoroscopeManager::reset();
}

TEST(Frames, TertiaryDirectionsWideAndNarrow)
{
    freshScene();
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

// The Glahn quarter cards in both themes, with the mouse resting on a cell of the first card.
TEST(Frames, GlahnCardsInBothThemes)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    for (const bool dark : {false, true}) {
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        auto host = hostWindow(520, 900);
        auto* page = new GlahnDirectionsPage(host.get());
        page->setGeometry(0, 0, 520, 900);
        page->setVisible(true);
        settle();
        QWidget* quarter = page->table()->quarterPage(0);
        settle();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("glahn_%1").arg(theme)));
        if (auto* card = quarter->findChild<QWidget*>(QStringLiteral("glahnHouseCard"))) {
            QWidget* table = card->layout()->itemAt(1)->widget();
            const QPoint at = table->mapTo(host.get(), QPoint(table->width() * 5 / 8, 35 + 34 + 17));
            QTest::mouseMove(host.get(), at);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("glahn_%1_hover").arg(theme)));
            QTest::mouseMove(host.get(), QPoint(1, 1));
            settle();
        }
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

TEST(Frames, SolarIngressPairs)
{
    freshScene();
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o));
    AppStyle::apply(LightTheme().themeData);
    auto host = hostWindow(520, 700);
    auto* page = new SolarIngressPage(host.get());
    page->setGeometry(0, 0, 520, 700);
    page->setVisible(true);
    page->setDate(ChartDateTime(2024, 6, 1, 12, 0, 0));
    settle();
    EXPECT_TRUE(shots::save(host.get(), QStringLiteral("solar_ingress")));
    HoroscopeManager::reset();
}

// The primary correction without life events and with two, wide and narrower than its floating
// button allows.
TEST(Frames, PrimaryCorrectionEmptyAndWithEvents)
{
    freshScene();
    AppStyle::apply(LightTheme().themeData);
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    for (const bool events : {false, true}) {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = budapest;
        if (events) {
            LifeEvent::Options e;
            e.name = QStringLiteral("Házasság");
            e.priority = 1;
            o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(1992, 8, 22, 15), budapest, e);
            e.name = QStringLiteral("Költözés");
            e.priority = 2;
            o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(2001, 9, 1, 12), budapest, e);
        }
        HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), o));
        for (const int width : {520, 240}) {
            auto host = hostWindow(width, 600);
            auto* page = new PrimaryCorrectionPage(host.get());
            page->setGeometry(0, 0, width, 600);
            page->setVisible(true);
            settle();
            EXPECT_TRUE(shots::save(host.get(), QStringLiteral("primary_correction_%1_%2")
                                                    .arg(events ? QStringLiteral("events") : QStringLiteral("empty"))
                                                    .arg(width)));
        }
        HoroscopeManager::reset();
    }
}

// The revolutions list, then its planet box's list opened over it.
TEST(Frames, RevolutionsWithPlanetList)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    AppStyle::apply(LightTheme().themeData);
    auto host = hostWindow(520, 700);
    auto* page = new RevolutionsPage(host.get());
    page->setGeometry(0, 0, 520, 700);
    page->setVisible(true);
    QTRY_VERIFY(!page->isBusy());
    settle();
    EXPECT_TRUE(shots::save(host.get(), QStringLiteral("revolutions")));
    page->planetBox()->showPopup();
    settle();
    EXPECT_TRUE(shots::save(page->planetBox()->view()->window(), QStringLiteral("revolutions_planets")));
    page->planetBox()->hidePopup();
    HoroscopeManager::reset();
}

// The royal transit's hourly list under its date boxes, wide and narrow.
TEST(Frames, RoyalTransitHourly)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    AppStyle::apply(LightTheme().themeData);
    for (const int width : {520, 300}) {
        auto host = hostWindow(width, 800);
        auto* page = new RoyalTransitPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9)), host.get());
        page->setGeometry(0, 0, width, 800);
        page->setVisible(true);
        settle();
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("royal_transit_%1").arg(width)));
    }
    HoroscopeManager::reset();
}

// The transits list under its date boxes and place, at the widths of each arrangement of the boxes.
TEST(Frames, TransitsAtEachArrangement)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    for (const int width : {600, 400, 300}) {
        auto host = hostWindow(width, 800);
        auto* page = new TransitsPage(std::any(ChartDateTime(2024, 3, 5, 14, 7, 9)), host.get());
        page->setGeometry(0, 0, width, 800);
        page->setVisible(true);
        settle();
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("transits_%1").arg(width)));
    }
    HoroscopeManager::reset();
}

TEST(Frames, PersonarsWithARowSelected)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    AppStyle::apply(LightTheme().themeData);
    auto host = hostWindow(520, 700);
    auto* page = new PersonarsPage(host.get());
    page->setGeometry(0, 0, 520, 700);
    page->setVisible(true);
    page->calculate();
    page->showPersonar(QStringLiteral("B"));
    settle();
    EXPECT_TRUE(shots::save(host.get(), QStringLiteral("personars")));
    QWidget* table = page->table();
    QTest::mouseMove(host.get(), table->mapTo(host.get(), QPoint(table->width() / 2, page->table()->rowCenter(6).y())));
    settle();
    EXPECT_TRUE(shots::save(host.get(), QStringLiteral("personars_hover")));
    HoroscopeManager::reset();
}

TEST(Frames, PrimaryDirectionsOfAYear)
{
    freshScene();
    openChart(QStringLiteral("Anna"), 26);
    // The theme first: what the probe makes is styled as the window would style it.
    AppStyle::apply(LightTheme().themeData);
    // The year of most rows between 1990 and 2040, so that cells hold several items.
    int year = 1990;
    {
        PrimaryDirectionsPage probe;
        qsizetype most = -1;
        for (int y = 1990; y <= 2040; ++y) {
            probe.setYear(y);
            if (probe.result().size() > most) {
                most = probe.result().size();
                year = y;
            }
        }
    }
    for (const bool dark : {false, true}) {
        AppStyle::apply(dark ? DarkTheme().themeData : LightTheme().themeData);
        for (const int width : {600, 380}) {
            auto host = hostWindow(width, 900);
            auto* page = new PrimaryDirectionsPage(host.get());
            page->setGeometry(0, 0, width, 900);
            page->setVisible(true);
            page->setYear(year);
            settle();
            const QString name = QStringLiteral("primary_directions_%1_%2").arg(dark ? "dark" : "light").arg(width);
            EXPECT_TRUE(shots::save(host.get(), name));
            if (width != 600)
                continue;
            // The date of the first row, then the second row's first direction column.
            QWidget* table = page->table();
            const QPoint date = table->mapTo(host.get(), QPoint(20, 35 + 30));
            QTest::mouseMove(host.get(), date);
            settle();
            EXPECT_TRUE(shots::save(host.get(), name + QStringLiteral("_hover_date")));
            const QPoint direction = table->mapTo(host.get(), QPoint(table->width() / 2, 35 + 65 + 30));
            QTest::mouseMove(host.get(), direction);
            settle();
            EXPECT_TRUE(shots::save(host.get(), name + QStringLiteral("_hover_direction")));
            QTest::mouseMove(host.get(), QPoint(1, 1));
            settle();
        }
    }
    AppStyle::apply(LightTheme().themeData);
    HoroscopeManager::reset();
}

} // namespace
