// Themes as widgets see them: palette and style sheet from the colour roles, Fusion and
// Poppins, the theme mode with the desktop's preference behind "system".
#include "ui_support.h"
#include "chart_places.h"
#include "wheel_reset.h"

#include "support/chart_database.h"

#include "storage/horoscope_manager.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/return_frame_support.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/synodic_lunations_page.h"
#include "ui/views/tables/house_lords_table.h"
#include "ui/views/tables/positions_table.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/dates/date_pickers.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "ui/widgets/style/theme_host.h"
#include "wheel/fonts.h"

#include <QCalendarWidget>
#include <QFontInfo>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QStyleOption>
#include <QStyle>
#include <QToolButton>

#include <functional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Plays the desktop's preference for ThemeHost. Writing `value` directly changes it silently, for
// the state before a host exists; set() also announces it.
class FakeSystemScheme : public SystemColorScheme {
public:
    Brightness value = Brightness::light;
    Brightness brightness() const override { return value; }
    void set(Brightness b)
    {
        // Stored before the signal goes out, since a listener that asks brightness() in its slot
        // must get the new value.
        value = b;
        emit changed();
    }
};

TEST(AppStyle, PaletteAndSheetComeFromTheThemesRoles)
{
    struct Case {
        const char* name;
        ThemeData theme;
        QRgb window, text, highlight, tooltip;
    };
    // Colours are written as alpha, red, green, blue. The light tooltip alone is see-through, with
    // alpha 0xE6, or 230 of 255.
    const Case cases[] = {
        {"light", LightTheme().themeData, 0xFFF2F2F2, 0xFF333333, 0xFF59B6F2, 0xE6616161},
        {"dark", DarkTheme().themeData, 0xFF303030, 0xFFBDBDBD, 0xFF008080, 0xFF212121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPalette p = AppStyle::palette(c.theme);
        // Compared with rgba() and not rgb(), so a lost alpha fails as well; for the light tooltip
        // that is the difference between 0xE6 and 0xFF.
        EXPECT_EQ(p.color(QPalette::Window).rgba(), c.window);
        EXPECT_EQ(p.color(QPalette::WindowText).rgba(), c.text);
        EXPECT_EQ(p.color(QPalette::Text).rgba(), c.text);
        EXPECT_EQ(p.color(QPalette::Highlight).rgba(), c.highlight);
        EXPECT_EQ(p.color(QPalette::ToolTipBase).rgba(), c.tooltip);
        EXPECT_EQ(p.color(QPalette::Base).rgba(), c.theme.cardColor.rgba());

        const QString sheet = AppStyle::styleSheet(c.theme);
        EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << "a colour name was left unfilled";
        // Searched in the very form css() writes, so the sheet has to get its colours through the
        // same formatting.
        EXPECT_TRUE(sheet.contains(AppStyle::css(c.theme.primaryColor)));
        EXPECT_TRUE(sheet.contains(AppStyle::css(QColor::fromRgba(c.text))));
    }
    // Alphas out of 255: 51 is a fifth, 122 a little under half, so the dark theme dims the page
    // behind more strongly.
    EXPECT_EQ(AppStyle::routeBarrierColor(LightTheme().themeData).alpha(), 51);
    EXPECT_EQ(AppStyle::routeBarrierColor(DarkTheme().themeData).alpha(), 122);
}

// The toolkit paints a busy bar's sliding chunk, half the bar wide, by dividing by that half:
// a busy bar laid out one pixel wide ended the program.
TEST(AppStyle, BusyBarPaintsAtAnyWidthItIsGiven)
{
    // Integer halves of 0 and 1 are both zero, the dangerous divisor; 2 and 3 give 1 and stand for
    // the first widths that divide.
    for (const int asked : {0, 1, 2, 3}) {
        SCOPED_TRACE(asked);
        QProgressBar bar;
        bar.setStyleSheet(AppStyle::styleSheet(LightTheme().themeData));
        // Equal minimum and maximum of zero are what make a progress bar busy.
        bar.setRange(0, 0);
        // The sheet takes hold when the widget is polished, which would otherwise wait until it is
        // shown or grabbed. Done here, a size limit from the sheet already applies when
        // setGeometry asks for the width.
        bar.ensurePolished();
        bar.setGeometry(0, 0, asked, 4);
        // A widget of zero width grabs as a null pixmap, so the case of 0 passes only if the bar
        // kept some width of its own.
        EXPECT_FALSE(bar.grab().isNull());
    }
}

TEST(AppStyle, ApplyGivesPoppinsTheThemesColoursAndNoGreyButtons)
{
    AppStyle::apply(DarkTheme().themeData);
    // QFontInfo tells the font that was really found, not the one asked for, so this fails when
    // Poppins is not loaded, even if its name was set.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Poppins"));
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF303030u);

    // A raised button takes the primary fill from the sheet, not Fusion's grey.
    QPushButton button(QStringLiteral("OK"));
    button.resize(120, 40);
    const QImage img = button.grab().toImage();
    // An eighth in from the left at half height is x 15, y 20 on a 120 by 40 grab: inside the fill
    // and clear of the centred text. Taken from the image's own size, it holds for a scaled grab
    // too.
    const QColor centre = img.pixelColor(img.width() / 8, img.height() / 2);
    EXPECT_EQ(centre.rgb(), QColor::fromRgba(0xFF008080).rgb());
    // apply() changes the whole application, so the tests that follow would otherwise start in the
    // dark theme.
    AppStyle::apply(LightTheme().themeData);
}

// The colour a grabbed pixel shows over an opaque ground of `ground`.
QRgb over(const QImage& image, QPoint at, const QColor& ground)
{
    const QColor c = image.pixelColor(at);
    // Each channel is weighted by the pixel's alpha: black at alpha 128 over white gives 255 * (1
    // - 128/255) = 127. An opaque pixel comes out unchanged and a clear one as the ground.
    auto mix = [&](int fg, int bg) { return int(std::lround(fg * c.alphaF() + bg * (1 - c.alphaF()))); };
    return qRgb(mix(c.red(), ground.red()), mix(c.green(), ground.green()), mix(c.blue(), ground.blue()));
}

// The colour expected where `top` is painted at `alpha` on `ground`. It goes through a one-pixel
// image and over(), so expected colours share that function's rounding.
QRgb blend(const QColor& top, int alpha, const QColor& ground)
{
    QColor c = top;
    c.setAlpha(alpha);
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(c);
    return over(one, QPoint(0, 0), ground);
}

// Each channel must be within the tolerance by itself; differences do not add up, so a colour off
// by 3 in all three still counts as near. The slack takes up rounding in blending.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts pixels of the image, so the result grows with the grab's scale. The tolerance is 2,
// tighter than near()'s default, as nothing is blended here beforehand.
int countOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixel(x, y), colour, 2);
    return n;
}

// The time picker's field is a time edit, not a spin box, and needs the signs as much.
TEST(AppStyle, StepButtonsOfSpinBoxesAndTheTimeFieldShowAPlusAndAMinusInBothThemes)
{
    // Both kinds are handed out as QAbstractSpinBox, the base they share, so one body can test
    // them. Each starts away from its limits, 6 in 1 to 12 and 06:30, so that both steps are
    // possible and neither button is drawn as disabled.
    const std::pair<const char*, std::function<QAbstractSpinBox*(QWidget*)>> fields[] = {
        {"spin box", [](QWidget* host) {
             auto* spin = new QSpinBox(host);
             spin->setRange(1, 12);
             spin->setValue(6);
             return spin;
         }},
        {"time", [](QWidget* host) {
             auto* time = new QTimeEdit(QTime(6, 30), host);
             time->setDisplayFormat(QStringLiteral("HH:mm"));
             return time;
         }},
    };
    for (const auto& [name, make] : fields) {
        for (const ThemeData& theme : {LightTheme().themeData, DarkTheme().themeData}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(theme.brightness() == Brightness::dark ? "dark" : "light");
            AppStyle::apply(theme);
            QWidget host;
            // Gives the grab an opaque ground, so the lightness read below is that of the colours
            // seen.
            host.setAutoFillBackground(true);
            QAbstractSpinBox* spin = make(&host);
            spin->setGeometry(0, 0, 96, 34);
            host.resize(96, 34);
            host.show();
            settle();
            const QImage image = host.grab().toImage();
            // The field's own option can only be had from inside the class, so one is filled in by
            // hand. It serves to ask the style where the two buttons lie; the picture itself was
            // already grabbed.
            QStyleOptionSpinBox option;
            option.initFrom(spin);
            option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
            option.frame = true;
            option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            // Pixels of the button drawn near the theme's text colour: the sign's strokes.
            const QColor text = AppStyle::textColor(theme);
            auto ink = [&](QStyle::SubControl part) {
                // The rectangle is in the field's coordinates. The field sits at (0, 0) of the
                // host, so it can be used on the host's picture as it is.
                const QRect r = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin);
                int n = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        // Lightness runs from 0 to 255. Within 60 of the text colour also takes in
                        // the softened edges of a stroke.
                        n += std::abs(c.lightness() - text.lightness()) < 60 ? 1 : 0;
                    }
                return n;
            };
            const int plus = ink(QStyle::SC_SpinBoxUp);
            const int minus = ink(QStyle::SC_SpinBoxDown);
            EXPECT_GE(minus, 5) << "a blank step button";
            EXPECT_GT(plus, minus) << "the upper one is a plus: a minus and a bar across it";
        }
    }
    AppStyle::apply(LightTheme().themeData);
}

TEST(AppStyle, FloatingButtonTogglesChipsAndTheDatePickerTakeTheThemesComponentLooks)
{
    struct Case {
        const char* name;
        ThemeData theme;
        QRgb fab, picker;
    };
    const Case cases[] = {
        {"light", LightTheme().themeData, 0xFFACDBF9, 0xFFFFFFFF},
        {"dark", DarkTheme().themeData, 0xFF008080, 0xFF303030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStyle::apply(c.theme);
        const QColor primary = c.theme.primaryColor;

        // Laid on a page, as the window shows them (a widget's own grab paints its
        // background as a window's).
        QWidget page;
        page.resize(400, 300);
        auto* fab = new QToolButton(&page);
        // Qt does not restyle a widget by itself when a property used by a style sheet changes
        // after polishing. So the role is set before sizeHint is asked and before the page is
        // drawn, here and for the two controls below.
        fab->setProperty("role", QStringLiteral("fab"));
        fab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fab->setText(QStringLiteral("Stepper"));
        fab->setGeometry(QRect(QPoint(10, 10), fab->sizeHint()));
        auto* toggle = new QPushButton(QStringLiteral("radix"), &page);
        toggle->setProperty("role", QStringLiteral("toggle"));
        toggle->setCheckable(true);
        toggle->setGeometry(10, 80, 80, 32);
        auto* chip = new QToolButton(&page);
        chip->setText(QStringLiteral("family"));
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setCheckable(true);
        chip->setGeometry(QRect(QPoint(10, 130), chip->sizeHint()));
        QImage img = page.grab().toImage();
        // The far corner of the page holds no control, so this is the bare background the other
        // samples are blended with or compared to.
        const QRgb ground = img.pixel(390, 290);

        // The stepper's extended floating button: its fill, in a stadium shape.
        EXPECT_GE(fab->height(), 48);
        // Sampled near the left end at half height, where a stadium shape is already filled; the
        // next check takes the corner, which that shape leaves bare.
        EXPECT_TRUE(near(img.pixel(fab->x() + 8, fab->geometry().center().y()), c.fab));
        EXPECT_TRUE(near(img.pixel(fab->x() + 1, fab->y() + 1), ground)) << "rounded ends";

        // Toggle buttons: 13 light text, the selected one filled with the primary at 191.
        EXPECT_EQ(QFontInfo(toggle->font()).pixelSize(), 13);
        EXPECT_EQ(toggle->font().weight(), QFont::Light);
        EXPECT_TRUE(near(img.pixel(toggle->x() + 6, toggle->y() + 16), ground)) << "unselected: no fill";
        // Chips: the primary at 128, the primary itself when selected; rounded ends.
        const QPoint chipTop(chip->geometry().center().x(), chip->y() + 3);
        // Three pixels below the top edge, in the middle, lies inside the fill but above the text.
        EXPECT_TRUE(near(img.pixel(chipTop), blend(primary, 128, QColor(ground))));
        EXPECT_TRUE(near(img.pixel(chip->pos() + QPoint(1, 1)), ground));

        toggle->setChecked(true);
        chip->setChecked(true);
        // The earlier picture is a copy and does not follow the widgets, so the checked state
        // needs a new one.
        img = page.grab().toImage();
        // 191 of 255 is about three quarters of the primary over the page's ground.
        EXPECT_TRUE(near(img.pixel(toggle->x() + 6, toggle->y() + 16), blend(primary, 191, QColor(ground))));
        EXPECT_TRUE(near(img.pixel(chipTop), primary.rgb()));

        // The date picker: its own background, a primary header, the chosen day on a primary
        // disc, weekends in the text colour, and two text buttons.
        const QDate today = QDate::currentDate();
        // A week away from today but in the same month: the 20th gives the 13th, the 15th gives
        // the 22nd, which every month has. The chosen day is thus never today, whose own marking
        // could be mistaken for it.
        const QDate chosen = today.day() > 15 ? today.addDays(-7) : today.addDays(7);
        DatePickerDialog picker(chosen, today.addYears(-1), today.addYears(1));
        picker.resize(400, 420);
        picker.show();
        img = picker.grab().toImage();
        EXPECT_TRUE(near(img.pixel(3, img.height() / 2), c.picker));
        // QCalendarWidget gives no access to its parts, so they are found by the object names Qt
        // sets inside it. A Qt that renames them fails at the ASSERT and not with a null pointer.
        auto* bar = picker.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_NE(bar, nullptr);
        img = bar->grab().toImage();
        EXPECT_TRUE(near(img.pixel(2, 2), primary.rgb()));
        auto* days = picker.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        img = days->grab().toImage();
        // Asks for an area of the primary colour, more than the strokes of a digit would leave.
        EXPECT_GT(countOf(img, primary.rgb()), 60) << "the chosen day's disc";
        EXPECT_TRUE(near(img.pixel(1, img.height() - 2), c.picker));
        // Qt's calendar writes Saturdays and Sundays in pure red unless told otherwise, so a
        // single such pixel means its default format is still there.
        EXPECT_EQ(countOf(img, qRgb(255, 0, 0)), 0) << "no red weekends";
        for (QPushButton* b : picker.findChildren<QPushButton*>())
            EXPECT_EQ(b->property("variant").toString(), QStringLiteral("text")) << b->text().toStdString();
    }
    AppStyle::apply(LightTheme().themeData);
}

TEST(ThemeHost, ModesAndTheDesktopsPreference)
{
    quietUi();
    ensureKeyStorage();
    auto fake = std::make_unique<FakeSystemScheme>();
    // The host takes ownership of the scheme, so a plain pointer is kept to drive it. It is valid
    // only while `host` lives.
    FakeSystemScheme* system = fake.get();
    // Set to light on purpose: the dark mode asked for below then differs from the desktop, and a
    // host that followed the desktop would show.
    system->value = Brightness::light;
    ThemeHost host(ThemeMode::dark, std::move(fake));
    host.apply();
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark) << "dark whatever the desktop says";

    host.setMode(ThemeMode::system);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::light);
    EXPECT_EQ(App::settings().themeMode, ThemeMode::system);
    int changes = 0;
    QObject::connect(&host, &ThemeHost::changed, [&] { ++changes; });
    system->set(Brightness::dark);
    // One change of the desktop gives exactly one signal; a doubled connection would show up as 2.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);

    host.setMode(ThemeMode::light);
    // The desktop was left dark, so it goes to light and back to dark for two real changes. It
    // ends opposite to the fixed light mode, and a host that still listened would now be dark.
    system->set(Brightness::light);
    system->set(Brightness::dark);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::light) << "a fixed mode ignores the desktop";
    EXPECT_EQ(ThemeHost::storedMode(), ThemeMode::light);
    host.setMode(ThemeMode::dark);
    EXPECT_EQ(ThemeHost::storedMode(), ThemeMode::dark);
    // The stored mode and the applied theme outlast the host, so both are put to known values for
    // later tests.
    ThemeHost::storeMode(ThemeMode::system);
    AppStyle::apply(LightTheme().themeData);
}

TEST(SystemColorScheme, PortalValuesAndPaletteLightness)
{
    EXPECT_EQ(PortalColorScheme::brightnessOf(1), Brightness::dark);
    EXPECT_EQ(PortalColorScheme::brightnessOf(2), Brightness::light);
    // Zero means no preference, and a number without a meaning is treated alike: no value, which
    // leaves the choice to the fallback.
    EXPECT_EQ(PortalColorScheme::brightnessOf(0), std::nullopt);
    EXPECT_EQ(PortalColorScheme::brightnessOf(7), std::nullopt);

    // Only the window colour is set, 40 against 239 of 255, one well on each side of the middle.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    EXPECT_EQ(PaletteColorScheme(dark).brightness(), Brightness::dark);
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    EXPECT_EQ(PaletteColorScheme(light).brightness(), Brightness::light);

    // Without a portal answer the fallback decides.
    PortalColorScheme portal(std::make_unique<PaletteColorScheme>(dark));
    EXPECT_EQ(portal.brightness(), Brightness::dark);
}

// What a page took from the theme as it was built (a heading, a cell's colour, an icon, the
// selected row) follows a theme change: the page then looks as one opened in the new theme.
class ThemeChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        // The manager and the wheel are shared by the whole program, so they are emptied before
        // the chart goes in and again in TearDown; a chart left by another test would otherwise
        // get into the pages.
        resetWheel();
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = kBudapest;
        o.houseSystem = 80;
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o);
        HoroscopeManager::open(chart);
        // The wheel's controller gets the result of the same chart that the manager has open, so
        // both sources agree on what is shown.
        AstrogramController::instance().setResult(chart->result);
        settle();
    }
    void TearDown() override
    {
        HoroscopeManager::reset();
        resetWheel();
    }
};

TEST_F(ThemeChange, OpenPagesLookAsPagesOpenedInTheNewTheme)
{
    // A guard and not a last line, because the ASSERT in the loop returns early and would leave
    // the dark theme on for the tests after it.
    const auto restore = qScopeGuard([] {
        AppStyle::apply(LightTheme().themeData);
        qApp->setStyleSheet(QString());
    });
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        // What shows the theme's colours, once the page has what it computes.
        std::function<QImage(QWidget*)> look;
        // Pages that compute nothing in the background leave this out and count as ready at once.
        std::function<bool(QWidget*)> ready = [](QWidget*) { return true; };
    };
    // These tables are filled by an explicit rebuild before they are shown. It happens once per
    // page, so the old page is not rebuilt by the test after the theme change.
    auto built = [](tables::TableView* table) {
        table->rebuild();
        return table;
    };
    auto whole = [](QWidget* page) { return page->grab().toImage(); };
    const Case cases[] = {
        {"house lords: headings and the house numbers", [&] { return built(new HouseLordsTable()); }, whole},
        {"positions: headings and the first column", [&] { return built(new PositionsTable()); }, whole},
        {"primary directions: the solar place's title", [] { return new PrimaryDirectionsPage(); },
         [](QWidget* page) { return page->findChild<QWidget*>(QStringLiteral("solarPlaceBox"))->grab().toImage(); }},
        {"ephemeris: the save icon", [] { return new EphemerisPage(); },
         [](QWidget* page) { return static_cast<EphemerisPage*>(page)->saveButton()->grab().toImage(); },
         [](QWidget* page) { return !static_cast<EphemerisPage*>(page)->isLoading(); }},
        {"place field: its icons", [] { return new PlacesAutocomplete(); }, whole},
        // The returns are searched from the present moment, so their seconds may differ.
        {"revolutions: the selected row's ground", [] { return new RevolutionsPage(); },
         [](QWidget* page) {
             ReturnFrames::ReturnGrid* table = static_cast<RevolutionsPage*>(page)->table();
             // Four by four pixels at the left edge, from the middle of the selected row: enough
             // for its ground, without the times further along.
             return table->grab(QRect(0, table->rowCenter(table->selectedRow()).y(), 4, 4)).toImage();
         },
         [](QWidget* page) {
             const auto* revolutions = static_cast<RevolutionsPage*>(page);
             // Both are needed: without a selected row there is no row whose centre `look` could
             // ask for.
             return !revolutions->isBusy() && revolutions->table()->selectedRow() >= 0;
         }},
        {"synodic lunations: the natal houses", [] { return new SynodicLunationsPage(); },
         [](QWidget* page) { return static_cast<SynodicLunationsPage*>(page)->table()->grab().toImage(); },
         [](QWidget* page) { return !static_cast<SynodicLunationsPage*>(page)->results().isEmpty(); }},
    };
    const ThemeData light = LightTheme().themeData, dark = DarkTheme().themeData;
    for (const Case& c : cases)
        for (const bool toDark : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (toDark ? ", light to dark" : ", dark to light"));
            // Builds a page in a window of its own and waits until it has its content. The host
            // goes out through the parameter and owns the page, so the returned pointer is good
            // for as long as the caller keeps the host.
            auto open = [&](std::unique_ptr<QWidget>& host) {
                host = hostWindow(900, 800);
                QWidget* page = c.make();
                page->setParent(host.get());
                page->setGeometry(0, 0, 800, 800);
                // setParent hides a widget, even one that was visible, so it has to be shown
                // again.
                page->setVisible(true);
                EXPECT_TRUE(waitFor([&] { return c.ready(page); }));
                settle();
                return page;
            };
            AppStyle::apply(toDark ? light : dark);
            std::unique_ptr<QWidget> oldHost, newHost;
            QWidget* old = open(oldHost);
            // The order is the test: the old page is already complete in the first theme when the
            // switch comes, and the fresh one is built only after it. Whatever the old page kept
            // from its building then shows as a difference.
            AppStyle::apply(toDark ? dark : light);
            settle();
            QWidget* fresh = open(newHost);
            const QImage was = c.look(old), is = c.look(fresh);
            // Must stop here on a mismatch, as the loop reads both pictures with the coordinates
            // of the second.
            ASSERT_EQ(was.size(), is.size());
            int differing = 0;
            for (int y = 0; y < is.height(); ++y)
                for (int x = 0; x < is.width(); ++x)
                    differing += was.pixel(x, y) != is.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
}

} // namespace
