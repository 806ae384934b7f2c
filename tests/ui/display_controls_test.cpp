/*
 * Pins down what the small display widgets show: glyph and text runs for positions, signs and
 * planets, then widths, tooltip placement, captions and colours. Much of it is checked through
 * static functions such as runsFor, widthFor and placement, which need no widget; the rest builds
 * real widgets, sizes or shows them, and reads back their state. Settings, language, registered
 * tables and the wheel are application-wide state that outlives a test, so tests depending on them
 * set them first.
 */
#include "core/chart/astro_object.h"
#include "storage/horoscope_manager.h"
#include "wheel/astrogram_controller.h"
#include "ui/widgets/controls/cursor_tooltip.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/places/location_box.h"
#include "ui/widgets/controls/responsive_buttons.h"
#include "ui/widgets/controls/table_container.h"
#include "ui_test_support.h"
#include "wheel_reset.h"
#include "wheel/themes.h"
#include "support/qt_print.h"

#include <QEnterEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(AstroObjectPosition, SignGlyphAngleWithinTheSignAndTheGreenDecan)
{
    // 95.5 is 3 × 30 + 5.5, so the angle run reads 5° 30' within the fourth sign, with a sign run
    // before it and a decan run after.
    const QList<GlyphRun> runs = AstroObjectPosition::runsFor(95.5, true, true);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].text, QStringLiteral("d "));
    EXPECT_TRUE(runs[0].glyph);
    EXPECT_EQ(runs[1].text, QStringLiteral("5° 30' 00\""));
    EXPECT_FALSE(runs[1].glyph);
    EXPECT_EQ(runs[2].text, QStringLiteral(" d")) << "the first decan of Cancer is Cancer's";
    EXPECT_TRUE(runs[2].glyph);
    EXPECT_EQ(runs[2].color, QColor(0x4C, 0xAF, 0x50));

    // A negative angle keeps its minus instead of wrapping round to 354° 30'.
    EXPECT_EQ(AstroObjectPosition::runsFor(-5.5, true, false)[1].text, QStringLiteral("-5° 30' 00\""));
    EXPECT_EQ(AstroObjectPosition::runsFor(95.5, false, false)[0].text, QStringLiteral("95° 30'"));
    // With the first flag false there is no sign run, so the decan moves up to index 1. 135 − 120
    // = 15 falls in the 10 to 20 degree decan.
    EXPECT_EQ(AstroObjectPosition::runsFor(135.0, false, true)[1].text, QStringLiteral(" i"))
        << "the second decan of Leo is Sagittarius's";
}

TEST(AstroSign, NodesFollowTheNodeSettingOtherGlyphsNever)
{
    Settings settings;
    settings.moonNodeType = MoonNodeType::TRUE;
    App::setSettings(settings);
    EXPECT_EQ(AstroSign(QStringLiteral("K")).plainText(), QStringLiteral("y"));
    EXPECT_EQ(AstroSign(QStringLiteral("L")).plainText(), QStringLiteral("z"));
    EXPECT_EQ(AstroSign(QStringLiteral("a")).plainText(), QStringLiteral("a"));
    settings.moonNodeType = MoonNodeType::MEAN;
    App::setSettings(settings);
    EXPECT_EQ(AstroSign(QStringLiteral("K")).plainText(), QStringLiteral("K"));
}

TEST(PlanetText, SignAndPlanetGlyphsThenSmallerSlowAndRetrogradeMarks)
{
    test::useDefaultSettings();
    // 70.0 lies in the third sign (60 to 90), hence "c". The tiny negative speed makes the planet
    // both retrograde and stationary, so both marks are expected in one run.
    const PlanetInfo mercury(Planet::MERCURY, 3, 70.0, -0.0001);
    ASSERT_TRUE(mercury.retrograde && mercury.stationary);
    const QList<GlyphRun> runs = PlanetText::runsFor(mercury, 16);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("cC"));
    EXPECT_EQ(runs[1].text, QStringLiteral("sr"));
    EXPECT_EQ(runs[1].pointSize, 12.0);
    // At speed 1.0 neither mark applies, and the second run is left out rather than returned
    // empty.
    EXPECT_EQ(PlanetText::runsFor(PlanetInfo(Planet::SUN, 1, 10.0, 1.0), 16).size(), 1);
}

TEST(TableContainer, UnknownIndexesShowAnEmptyBox)
{
    // A stand-in only where the real table is not registered, and gone after the test.
    const bool stand = !TableContainer::isRegistered(3);
    if (stand)
        TableContainer::registerTable(3, [] { return new QLabel(QStringLiteral("positions")); });
    // The guard also runs when an ASSERT below returns early. Since positions is declared later,
    // it is destroyed before the table is unregistered.
    const auto restore = qScopeGuard([stand] {
        if (stand)
            TableContainer::unregisterTable(3);
    });
    for (const int index : {8, 10, -1, 99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(TableContainer(index).table(), nullptr);
    }
    TableContainer positions(3);
    ASSERT_NE(positions.table(), nullptr);
    EXPECT_NE(positions.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(TableContainer::placementFor(0), TableContainer::Placement::unwrapped);
    EXPECT_EQ(TableContainer::placementFor(4), TableContainer::Placement::padded);
    EXPECT_EQ(TableContainer::placementFor(9), TableContainer::Placement::scrolled);
}

TEST(ResponsiveContainer, WidthByTheSpaceAvailable)
{
    // The result does not grow steadily: 900 is used whole, yet 1000 gives only 850.
    EXPECT_EQ(ResponsiveContainer::widthFor(800), 800);
    EXPECT_EQ(ResponsiveContainer::widthFor(900), 900);
    EXPECT_EQ(ResponsiveContainer::widthFor(1000), 850);
    EXPECT_EQ(ResponsiveContainer::widthFor(2000), 1280);

    auto* table = new QWidget;
    ResponsiveContainer container(table);
    container.resize(2000, 500);
    container.show();
    // The 1280 column is centred, (2000 − 1280) / 2 = 360, then inset by 10 at the left, right and
    // bottom but not at the top.
    EXPECT_EQ(table->geometry(), QRect(360 + 10, 0, 1280 - 20, 490));
    container.resize(800, 500);
    EXPECT_EQ(table->geometry(), QRect(10, 0, 780, 490));
}

TEST(ResponsiveTextButton, TextButtonOnlyInWindowsWiderThan650)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new ResponsiveTextButton(QIcon(), QStringLiteral("Load"), {});
    layout->addWidget(button);
    // The limit is exclusive and measured on the window: inside the layout's margins the button
    // itself is narrower than 651.
    window.resize(650, 200);
    window.show();
    EXPECT_FALSE(button->showsText());
    EXPECT_EQ(button->button()->toolTip(), QStringLiteral("Load"));
    window.resize(651, 200);
    EXPECT_TRUE(button->showsText());
}

TEST(CursorTooltip, FlipsLeftAndUpNearTheScreenEdges)
{
    const QSize screen(1600, 1000);
    const QSize box(200, 30);
    EXPECT_EQ(CursorTooltip::placement({100, 100}, screen, box), QPoint(114, 114));
    EXPECT_EQ(CursorTooltip::placement({1400, 100}, screen, box), QPoint(1400 - 14 - 200, 114))
        << "1400 + 14 + 260 passes the right edge: the right edge stands 14 left of the mouse";
    // 1326 + 14 + 260 = 1600 just touches the edge, which still counts as fitting.
    EXPECT_EQ(CursorTooltip::placement({1326, 100}, screen, box), QPoint(1340, 114));
    // Vertically the numbers match a reserve of 80, not the box's 30: 950 + 14 + 80 passes 1000,
    // so the top goes to 950 − 80 = 870, while 906 + 14 + 80 = 1000 still fits.
    EXPECT_EQ(CursorTooltip::placement({100, 950}, screen, box), QPoint(114, 870));
    EXPECT_EQ(CursorTooltip::placement({100, 906}, screen, box), QPoint(114, 920));
}

TEST(CursorTooltip, ShownWhileTheMouseIsOverTheChild)
{
    auto* child = new QLabel(QStringLiteral("Mars"));
    CursorTooltip tip(QStringLiteral("Mars in Aries"), child);
    tip.resize(100, 40);
    test::showActive(tip);
    // The events go straight to the child, so the tooltip has to react to its child's enter and
    // leave, and the real mouse position plays no part.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tip.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(child, &enter);
    ASSERT_NE(tip.tooltipWindow(), nullptr);
    EXPECT_TRUE(tip.tooltipWindow()->isVisible());
    // The cast is unchecked and relies on the tooltip window being a QLabel; change both together.
    EXPECT_EQ(static_cast<QLabel*>(tip.tooltipWindow())->text(), QStringLiteral("Mars in Aries"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(child, &leave);
    EXPECT_EQ(tip.tooltipWindow(), nullptr);
}

TEST(DisplayBoxes, PlaceTextsAndCardTitle)
{
    test::useDefaultSettings();
    test::useLanguage("en");
    // GeoPosition takes longitude first; the "N 51°" check below would catch swapped arguments.
    const GeoLocation london(QStringLiteral("London"), GeoPosition(-0.1275, 51.5072), QStringLiteral("United Kingdom"));
    LocationBox box(london);
    EXPECT_EQ(box.titleText(), QStringLiteral("PLACE"));
    EXPECT_EQ(box.placeText(), QStringLiteral("London, United Kingdom"));
    EXPECT_EQ(box.positionText(), london.position.toString());
    EXPECT_TRUE(box.positionText().startsWith(QStringLiteral("N 51°"))) << box.positionText().toStdString();

    SettingsCard card(QStringLiteral("Orbs"), {new QLabel(QStringLiteral("x"))});
    EXPECT_EQ(card.title()->label()->text(), QStringLiteral("ORBS"));
    EXPECT_EQ(card.title()->label()->palette().color(QPalette::WindowText), ThemeData::current().primaryColor);

    // Whatever an earlier test left on the wheel.
    HoroscopeManager::reset();
    test::resetWheel();
    // No chart is passed in, so the empty text depends on the two resets above.
    HoroscopeLocation none;
    EXPECT_EQ(none.placeText(), QString()) << "no chart, no place";
}
