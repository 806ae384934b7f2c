// The root view: theme mode at start, rebuilds on "settings.changed" (never after teardown),
// the run-time language switch, the window title and the one close path.
#include "ui_support.h"

#include "calc/calc.h"
#include "core/app.h"
#include "storage/events.h"
#include "ui/views/astrogram_page.h"
#include "ui/window/my_app.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/style/theme_host.h"

#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QVariantAnimation>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// A desktop that prefers the brightness it was given.
class DesktopScheme : public SystemColorScheme {
public:
    explicit DesktopScheme(Brightness b) : value(b) {}
    Brightness value;
    Brightness brightness() const override { return value; }
};

// Builds and shows a root window of fixed size for a test, with the update check off. The desktop
// brightness matters to the tests that pass ThemeMode::system; the others name their mode outright
// and can leave the default.
std::unique_ptr<MyApp> makeRoot(ThemeMode mode, Brightness desktop = Brightness::light)
{
    MyAppOptions o;
    o.systemColorScheme = std::make_unique<DesktopScheme>(desktop);
    o.checkForUpdates = false;
    // The options hold the colour scheme in a unique_ptr, so they can't be copied and have to be
    // moved in.
    auto root = std::make_unique<MyApp>(mode, std::move(o));
    root->resize(1000, 700);
    root->show();
    settle();
    return root;
}

// Counts the language-change events a widget receives.
class LanguageWatcher : public QLabel {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::LanguageChange)
            ++changes;
        QLabel::changeEvent(e);
    }
};

class RootView : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        // Starting in Hungarian makes the later switches to "en" real changes.
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
    }
    // The current theme is static and outlives the window, so a dark test would otherwise leave
    // its theme to the next one.
    void TearDown() override { ThemeData::setCurrent(LightTheme().themeData); }
};

TEST_F(RootView, TheSavedModeDecidesAndSystemFollowsTheDesktop)
{
    // The saved mode and the desktop disagree on purpose: a dark result can only come from the
    // saved mode.
    auto root = makeRoot(ThemeMode::dark, Brightness::light);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);
    EXPECT_EQ(App::settings().themeMode, ThemeMode::dark);
    EXPECT_EQ(root->palette().color(QPalette::Window).rgba(), 0xFF303030u);
    // Assigning makeRoot() directly would build the new window before the old one is destroyed.
    // Resetting first keeps two roots from existing at once.
    root.reset();

    root = makeRoot(ThemeMode::system, Brightness::dark);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);
    root.reset();
    root = makeRoot(ThemeMode::system, Brightness::light);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::light);
}

TEST_F(RootView, AThemeChangeFadesOverTwoHundredMillisecondsEvenWithAnimationsOff)
{
    auto root = makeRoot(ThemeMode::light);
    root->themeHost()->setMode(ThemeMode::dark);
    QWidget* fade = root->findChild<QWidget*>(QStringLiteral("themeFade"));
    ASSERT_NE(fade, nullptr);
    // A QPointer turns null when its widget is destroyed, so the end of the fade can be checked
    // without touching a dangling pointer.
    QPointer<QWidget> gone(fade);
    // The fade is stepped by hand: its own time, not the machine's, decides when it ends.
    auto* animation = fade->findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 200);
    animation->setCurrentTime(199);
    // A widget released with deleteLater() goes when its deferred delete is delivered. Flushing at
    // 199 ms as well as at 200 ms shows that no deletion was pending before the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone.isNull()) << "still fading just before 200 ms";
    animation->setCurrentTime(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "gone at 200 ms";
    EXPECT_EQ(ThemeHost::storedMode(), ThemeMode::dark);
    // setMode() also stored the mode, as the line above checks, so it is put back for the tests
    // that follow.
    ThemeHost::storeMode(ThemeMode::system);
}

TEST_F(RootView, UnderADialogTheThemeChangeReachesTheDialogsBackdropWithoutAFade)
{
    // The fade would be hidden by the dialog, and its old picture would be what the dialog
    // photographs for its backdrop.
    auto root = makeRoot(ThemeMode::light);
    // The window's first frame may wait for its picture to be paged in.
    ASSERT_TRUE(waitFor([&] {
        // Reads the window's own painted picture, without causing a repaint as grab() would. The
        // cast relies on the backing store painting into a QImage.
        const auto* picture = static_cast<const QImage*>(root->backingStore()->paintDevice());
        return qGray(picture->pixel(20, 200)) > 200;
    }));
    AppDialogOptions blurred;
    blurred.blurSigma = 8;
    showAppDialog(root.get(), [] { return new QLabel(QStringLiteral("open")); }, {}, blurred);
    AppDialog* d = nullptr;
    // The dialog and its backdrop picture may arrive at different moments, so both are awaited; d
    // is assigned inside the condition and is valid once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (d = openDialog(root.get())) != nullptr && !d->backdrop().isNull(); }));
    // Fetches the backdrop anew on each call, because the theme change replaces it. The point is
    // given in logical units and scaled to the picture: at a ratio of 2, (20, 200) is read at
    // pixel (40, 400).
    auto grey = [&] {
        const QImage back = d->backdrop();
        const qreal dpr = back.devicePixelRatio();
        return qGray(back.pixel(int(20 * dpr), int(200 * dpr)));
    };
    EXPECT_GT(grey(), 200);
    root->themeHost()->setMode(ThemeMode::dark);
    EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("themeFade")), nullptr);
    // The new backdrop comes some time after setMode(), hence the polling. The dark window colour
    // 0x303030 has a grey of 48, well under 80, while the light one was above 200.
    EXPECT_TRUE(waitFor([&] { return grey() < 80; })) << grey();
    d->closeWith();
    settle();
    ThemeHost::storeMode(ThemeMode::system);
}

TEST_F(RootView, IconsWithoutTheirOwnColourFollowAThemeSwitch)
{
    auto root = makeRoot(ThemeMode::light);
    // One QIcon is used before and after the switch, so the colour has to be chosen when the
    // pixmap is made, not when the icon is.
    const QIcon icon = Icons::icon(Icon::menu);
    // Returns the first nearly opaque pixel, row by row. The alpha limit of 200 skips the soft
    // edges, and an icon with no such pixel gives an invalid colour, which the assertion below
    // catches.
    auto inkOf = [&] {
        const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 200)
                    return QColor::fromRgba(image.pixel(x, y));
        return QColor();
    };
    const QColor light = inkOf();
    root->themeHost()->setMode(ThemeMode::dark);
    const QColor dark = inkOf();
    ASSERT_TRUE(light.isValid() && dark.isValid());
    EXPECT_LT(light.lightness(), 128);
    EXPECT_GT(dark.lightness(), 128);
    ThemeHost::storeMode(ThemeMode::system);
}

TEST_F(RootView, SettingsChangedRedrawsTheShownPagesButNotAfterTeardown)
{
    auto root = makeRoot(ThemeMode::light);
    // A wheel page shown in the window; nothing but the root tells it the settings changed.
    RadixHoroscope::Options o;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    // The callback captures the shared pointer by value, so it keeps the chart alive itself.
    AstrogramController controller([chart] { return chart; });
    controller.setResult(chart->result);
    controller.setType(AstrogramType::radix);
    // The page belongs to the root and is deleted with it. The root is reset below while the
    // controller still exists, so the page doesn't outlive the controller it points to.
    auto* page = new AstrogramPage(std::make_shared<SynastryToggleButtons>(), &controller, root.get());
    page->setGeometry(root->rect());
    page->show();
    settle();
    const QImage before = page->view()->grab().toImage();

    const UIColors saved = App::settings().colors;
    for (AstroElement e : {AstroElement::FIRE, AstroElement::EARTH, AstroElement::AIR, AstroElement::WATER})
        App::settings().colors.elements[e] = QColor(Qt::magenta);
    Events::trigger(QStringLiteral("settings.changed"));
    // The settings already hold magenta here, yet a fresh grab still matches the old picture:
    // trigger() returns before the listeners have run.
    EXPECT_EQ(page->view()->grab().toImage(), before) << "delivered after the raising call";
    EXPECT_TRUE(waitFor([&] { return page->view()->grab().toImage() != before; }))
        << "the shown wheel is drawn with the new colours";
    App::settings().colors = saved;

    int rebuiltAfterTeardown = 0;
    QObject::connect(root.get(), &MyApp::rebuilt, [&] { ++rebuiltAfterTeardown; });
    // Raised before the reset, so that the event is already on its way when the root is destroyed
    // and settle() has it to deliver.
    Events::trigger(QStringLiteral("settings.changed"));
    root.reset(); // torn down before the event arrives
    settle();
    EXPECT_EQ(rebuiltAfterTeardown, 0);
}

TEST_F(RootView, SwitchingTheLanguageReloadsTextsAndRebuildsWithTheLocale)
{
    auto root = makeRoot(ThemeMode::light);
    auto* watcher = new LanguageWatcher;
    watcher->setParent(root.get());
    // Builds are compared with this starting count, since the number made during start-up is not
    // the point; the switch must add exactly one.
    const int before = root->buildCount();
    // The call is given a child widget, not the root, so the root has to be reached from inside
    // the tree.
    MyApp::setLocale(watcher, QLocale(QStringLiteral("en")));
    EXPECT_EQ(App::currentLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(App::settings().languageCode, QStringLiteral("en"));
    EXPECT_FALSE(Texts::isHungarian());
    EXPECT_EQ(root->appLocale().language(), QLocale::English);
    EXPECT_EQ(root->buildCount(), before + 1);
    EXPECT_GE(watcher->changes, 1);
    useLanguage(QStringLiteral("hu"));
}

// A widget that rebuilds its content on a language change, deleting widgets the switch has
// already collected.
class RebuildingPanel : public QWidget {
public:
    explicit RebuildingPanel(QWidget* parent) : QWidget(parent) { child = new LanguageWatcher, child->setParent(this); }
    QPointer<LanguageWatcher> child;

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::LanguageChange) {
            // Deletes at once instead of with deleteLater(), so a plain pointer to the child
            // collected before this handler ran would dangle immediately.
            delete child;
            child = new LanguageWatcher;
            child->setParent(this);
        }
        QWidget::changeEvent(e);
    }
};

TEST_F(RootView, ALanguageSwitchSurvivesWidgetsRebuiltByTheirOwnHandler)
{
    auto root = makeRoot(ThemeMode::light);
    auto* panel = new RebuildingPanel(root.get());
    MyApp::setLocale(panel, QLocale(QStringLiteral("en")));
    EXPECT_EQ(root->appLocale().language(), QLocale::English);
    // The QPointer would be null had the old child gone without a replacement.
    ASSERT_TRUE(panel->child);
    useLanguage(QStringLiteral("hu"));
}

TEST_F(RootView, ClosingTheWindowAsksTheGuardFirst)
{
    auto root = makeRoot(ThemeMode::light);
    std::function<void(bool)> pending;
    // The guard keeps the answer callback instead of calling it, which holds the question open
    // until the test decides.
    root->setCloseGuard([&](std::function<void(bool)> answer) { pending = std::move(answer); });
    bool after = false;
    root->requestClose([&] { after = true; });
    ASSERT_TRUE(pending);
    EXPECT_TRUE(root->isVisible());
    root->close(); // a second close while the question is open asks nothing more
    // Takes the answer out and leaves pending empty, so finding it set again further down proves
    // that the guard was asked anew.
    auto answer = std::exchange(pending, {});
    EXPECT_FALSE(pending);
    answer(false);
    settle();
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(after);

    root->close();
    ASSERT_TRUE(pending);
    // This close came without an action, so the one handed to the refused requestClose() must not
    // run now.
    pending(true);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    EXPECT_FALSE(after) << "the action of a refused close is forgotten";
}

TEST_F(RootView, TheFirstPageIsTheStartPageUntilTheHomeScreenExists)
{
    auto root = makeRoot(ThemeMode::light);
    auto* mark = root->findChild<QLabel*>(QStringLiteral("startWordmark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
}

} // namespace

TEST(StoredPictures, ALogoReadBackFromTheSupportFolderIsTheDrawnOneAndABrokenFileIsDrawnAgain)
{
    const QString before = App::supportPath();
    QTemporaryDir folder;
    App::setSupportPath(folder.path());
    const QString key = QStringLiteral("assets/img/logo_light.svg");
    // Clears the in-memory pixmap cache first, so each call has to read the stored file or draw
    // the logo again.
    auto fresh = [&] {
        QPixmapCache::clear();
        return Icons::asset(key, 137, 2.0);
    };
    const QPixmap drawn = fresh();
    ASSERT_FALSE(drawn.isNull());
    const QStringList stored = QDir(folder.path() + QStringLiteral("/picture_cache")).entryList(QDir::Files);
    ASSERT_EQ(stored.size(), 1);

    const QPixmap read = fresh();
    EXPECT_EQ(read.devicePixelRatio(), 2.0);
    // The comparison is pixel for pixel, so the stored form has to be lossless.
    EXPECT_EQ(read.toImage(), drawn.toImage());

    QFile file(folder.path() + QStringLiteral("/picture_cache/") + stored.first());
    // Cuts off the last four bytes: the file still exists and begins correctly, but is incomplete.
    ASSERT_TRUE(file.resize(file.size() - 4));
    EXPECT_EQ(fresh().toImage(), drawn.toImage()) << "a short file is drawn again";
    QPixmapCache::clear();
    // The path is put back before the temporary folder removes itself at the end of the scope.
    App::setSupportPath(before);
}
