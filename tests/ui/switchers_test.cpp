// The synastry switcher of the wheel page and the result switcher of the tables: which paint
// mode each index gives, what a press stores and announces, and the pair labels.
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/views/result_switcher.h"
#include "ui/views/synastry_switcher.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "wheel/themes.h"
#include "wheel/wheel_fixtures.h"
#include "ui_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace orvelle {
namespace {

using test::drain;

// Black on the left of `edge`, white on the right: a sharp line for a blur to soften.
class TwoTone : public QWidget {
public:
    int edge = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, 0, edge, height()), Qt::black);
    }
};

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

RadixHoroscopePtr radixChart(const QString& name, const CalculationResult& result)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.result = result;
    return std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30), o);
}

class Switchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings& settings = test::defaultSettings();
        settings.animationsEnabled = false;
        controller.setResult(test::sampleChart());
        controller.setOuterResult(test::partnerChart());
        controller.setOuterPlanets(test::partnerChart().planets);
        controller.setType(AstrogramType::synastry);
        controller.viewportSize = QSizeF(1000, 800);
        controller.fitScreenImmediately();
        subscription = Events::on([this](const Event& e) {
            if (e.name == QLatin1String("astrogram.changed"))
                ++changes;
        });
    }
    void TearDown() override
    {
        subscription.cancel();
        HoroscopeManager::reset();
    }
    void useChart(HoroscopePtr chart) { used = std::move(chart); }

    // The wheel shows the chart a test uses, else the manager's current one.
    HoroscopePtr used;
    AstrogramController controller{[this] { return used ? used : HoroscopeManager::current(); }};
    Subscription subscription;
    int changes = 0;
};

TEST_F(Switchers, EachToggleSelectsItsPaintModeAloneAndAnnouncesIt)
{
    useChart(radixChart(QStringLiteral("Anna"), test::sampleChart()));
    auto flags = std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false});
    SynastrySwitcher switcher(flags, &controller);
    const SynastryPaintMode modes[] = {SynastryPaintMode::innerOuter, SynastryPaintMode::outerInner,
                                       SynastryPaintMode::separated};
    for (int i : {2, 1, 0}) {
        SCOPED_TRACE(i);
        const int before = changes;
        QTest::mouseClick(switcher.button(i), Qt::LeftButton);
        drain();
        EXPECT_EQ(controller.synastryPaintMode(), modes[i]);
        EXPECT_EQ(*flags, (SynastryToggleButtons{i == 0, i == 1, i == 2}));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(switcher.button(k)->isChecked(), k == i);
        EXPECT_EQ(changes, before + 1);
    }
    // A radix chart with a second chart from a frame: "radix" and the wheel title.
    controller.setTitle(QStringLiteral("TRANZIT"));
    switcher.refresh();
    EXPECT_EQ(switcher.button(0)->toolTip(), QStringLiteral("radix"));
    EXPECT_EQ(switcher.button(1)->toolTip(), QStringLiteral("tranzit"));
    EXPECT_EQ(switcher.button(2)->toolTip(), QStringLiteral("both"));

    // A longer name widens the toggles and the table segments rather than being cut.
    controller.setTitle(QStringLiteral("Great conjunction"));
    switcher.refresh();
    EXPECT_EQ(switcher.button(1)->text(), switcher.button(1)->toolTip());
    ResultSwitcher tables(&controller);
    QFont font = tables.font();
    font.setPixelSize(13);
    EXPECT_GE(tables.segment() - 16, QFontMetrics(font).horizontalAdvance(tables.label(1)));
    EXPECT_EQ(tables.width(), 2 * tables.segment() + 4);
}

TEST_F(Switchers, PressingTheSelectedToggleAnnouncesAgainWithoutAFit)
{
    useChart(radixChart(QStringLiteral("Anna"), test::sampleChart()));
    SynastrySwitcher switcher(std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{true, false, false}),
                              &controller);
    const QTransform panned = QTransform::fromTranslate(37, -12) * controller.transform();
    controller.setTransform(panned);

    switcher.press(0); // innerOuter is already the mode
    drain();
    EXPECT_EQ(controller.transform(), panned);
    EXPECT_EQ(changes, 1);

    switcher.press(2); // another mode: the side-by-side wheel is fitted
    drain();
    EXPECT_NE(controller.transform(), panned);
    EXPECT_DOUBLE_EQ(controller.currentScale, std::min(1000.0 / 1600, 744.0 / 1000));
    EXPECT_EQ(changes, 2);
}

TEST_F(Switchers, APairKeepsTheSynastrySwitchersChoiceOnly)
{
    RadixHoroscopePtr first = radixChart(QStringLiteral("Anna"), test::sampleChart());
    RadixHoroscopePtr second = radixChart(QString(), test::partnerChart());
    auto pair = std::make_shared<SynastryHoroscope>(*first, *second);
    useChart(pair);

    SynastrySwitcher switcher(std::make_shared<SynastryToggleButtons>(), &controller);
    EXPECT_EQ(switcher.button(0)->toolTip(), QStringLiteral("Anna"));
    EXPECT_EQ(switcher.button(1)->toolTip(), QStringLiteral("Unnamed"));
    switcher.press(2);
    EXPECT_EQ(pair->paintMode, SynastryPaintMode::separated);

    ResultSwitcher tables(&controller);
    EXPECT_EQ(tables.label(1), QStringLiteral("Unnamed"));
    tables.segmentController()->setValue(0);
    drain();
    EXPECT_EQ(controller.synastryPaintMode(), SynastryPaintMode::innerOuter);
    EXPECT_EQ(pair->paintMode, SynastryPaintMode::separated);
}

TEST_F(Switchers, ResultSegmentsGiveTheFirstOrTheSecondChart)
{
    useChart(radixChart(QStringLiteral("Anna"), test::sampleChart()));
    controller.setSynastryPaintMode(SynastryPaintMode::separated);
    ResultSwitcher tables(&controller);
    // Side by side shows as the second segment; creating the control changes nothing.
    EXPECT_EQ(tables.segmentController()->value(), 1);
    drain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(controller.synastryPaintMode(), SynastryPaintMode::separated);

    // Rebuilt by its host, it takes the index 2, which it clamps to the second chart in front.
    tables.refresh();
    drain();
    EXPECT_EQ(controller.synastryPaintMode(), SynastryPaintMode::outerInner);
    EXPECT_EQ(changes, 1);

    tables.show();
    QTest::mouseClick(&tables, Qt::LeftButton, {}, QPoint(ResultSwitcher::segmentWidth / 2, 15));
    drain();
    EXPECT_EQ(tables.segmentController()->value(), 0);
    EXPECT_EQ(controller.synastryPaintMode(), SynastryPaintMode::innerOuter);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tables.label(0), QStringLiteral("radix"));
}

// The chosen segment stands out from the other in both themes: a thumb painted in the bar's own
// colour leaves nobody knowing which chart the tables describe.
TEST_F(Switchers, TheResultSwitchersChosenSegmentStandsOutInBothThemes)
{
    useChart(radixChart(QStringLiteral("Anna"), test::sampleChart()));
    controller.setSynastryPaintMode(SynastryPaintMode::innerOuter);
    for (const ThemeData& theme : {LightTheme().themeData, DarkTheme().themeData}) {
        SCOPED_TRACE(theme.brightness() == Brightness::dark ? "dark" : "light");
        ThemeData::setCurrent(theme);
        ResultSwitcher tables(&controller);
        tables.setPalette(AppStyle::palette(theme));
        for (const int chosen : {0, 1}) {
            tables.segmentController()->setValue(chosen);
            drain();
            const QImage image = tables.grab().toImage();
            // A point of each segment off its label: near the left end, halfway down.
            auto at = [&](int segment) {
                return image.pixelColor(int((4 + segment * ResultSwitcher::segmentWidth) * image.devicePixelRatio()),
                                        int(ResultSwitcher::barHeight / 2 * image.devicePixelRatio()));
            };
            const QColor on = at(chosen), off = at(1 - chosen);
            const int difference = std::abs(on.red() - off.red()) + std::abs(on.green() - off.green()) +
                                   std::abs(on.blue() - off.blue());
            EXPECT_GE(difference, 24) << "segment " << chosen << ": " << on.name().toStdString() << " against "
                                      << off.name().toStdString();
        }
    }
    ThemeData::setCurrent(LightTheme().themeData);
}

TEST_F(Switchers, TheTogglesStandOnABlurOfTheWheelBeneathThatFollowsIt)
{
    useChart(radixChart(QStringLiteral("Anna"), test::sampleChart()));
    QWidget page;
    page.resize(400, 300);
    auto* wheel = new TwoTone;
    wheel->setParent(&page);
    wheel->setGeometry(page.rect());
    auto* switcher = new SynastrySwitcher(std::make_shared<SynastryToggleButtons>(), &controller, &page);
    switcher->adjustSize();
    switcher->move(300, 70);
    wheel->edge = 340; // through the middle of the group
    switcher->setBackdropSource(wheel);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    drain();

    const BackdropOverlay* backdrop = switcher->backdrop();
    EXPECT_EQ(backdrop->backdropOptions().blurSigma, 16);
    EXPECT_EQ(backdrop->backdropOptions().veil.alpha(), 0) << "no veil over the blur";
    QImage picture = backdrop->picture();
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), switcher->size() * picture.devicePixelRatio());
    const int middle = picture.height() / 2;
    const int line = 40; // the edge in the group's coordinates
    EXPECT_NEAR(grey(picture, line, middle), 128, 30) << "the line is softened";
    EXPECT_GT(grey(picture, line - 10, middle), 20) << "a sigma of 16 reaches 10 px beyond the line";
    EXPECT_LT(grey(picture, line + 10, middle), 235);
    EXPECT_LT(grey(picture, 0, middle), 60);
    EXPECT_GT(grey(picture, picture.width() - 1, middle), 195);

    // An unselected toggle shows the blur through it (beside its label), not a fill of the
    // window's colour.
    const QImage shown = page.grab().toImage();
    const QPoint inButton(4, switcher->button(0)->geometry().center().y());
    const QPoint onPage = switcher->mapTo(&page, inButton);
    EXPECT_NEAR(grey(shown, onPage.x(), onPage.y()), grey(picture, inButton.x(), inButton.y()), 12);

    // The wheel moves: the blur follows it.
    wheel->edge = 0;
    wheel->update();
    emit controller.transformChanged();
    drain();
    picture = backdrop->picture();
    EXPECT_GT(grey(picture, line, middle), 235);
}

} // namespace
} // namespace orvelle
