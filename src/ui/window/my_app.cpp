#include "ui/window/my_app.h"

#include "core/app.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/style/icons.h"
#include "ui/window/app_window_caption.h"
#include "ui/window/home_screen.h"
#include "ui/widgets/style/theme_host.h"
#include "ui/window/update_notification.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/language_switch.h"
#include "ui/widgets/platform/window_picture.h"
#include "ui/widgets/style/root_rebuild.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvelle {

namespace {

// The theme change fades the old look out over the new one, always over 200 ms.
constexpr int kThemeFadeMs = 200;

class FadeOverlay : public QWidget {
public:
    FadeOverlay(QWidget* parent, QPixmap from) : QWidget(parent), m_from(std::move(from))
    {
        setObjectName(QStringLiteral("themeFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(kThemeFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_opacity = v.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(rect(), m_from);
    }

private:
    QPixmap m_from;
    double m_opacity = 1.0;
};

// The first page until the home screen is registered: the program's name on the theme's
// background.
QWidget* startPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("scaffold"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    auto* name = new QLabel(QStringLiteral("Orvelle"), page);
    name->setObjectName(QStringLiteral("startWordmark"));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    return page;
}

} // namespace

MyApp::MyApp(ThemeMode savedThemeMode, MyAppOptions options)
    : m_savedThemeMode(savedThemeMode), m_opener(std::move(options.desktopOpener)),
      m_services(std::move(options.windowServices))
{
    setObjectName(QStringLiteral("rootView"));
    setAttribute(Qt::WA_StyledBackground);
    if (options.frameless)
        setWindowFlag(Qt::FramelessWindowHint);
    if (!m_opener)
        m_opener = DesktopOpener::create();
    if (!m_services)
        m_services = WindowServices::createDesktop();
    // The window and its picture exist before the pages are built, so that the picture is paged
    // in on a pool thread meanwhile rather than by the first frame.
    // On a small screen the first window takes the room there is, all of it on the screen.
    QSize size(1280, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size());
        move(available.x() + (available.width() - size.width()) / 2,
             available.y() + (available.height() - size.height()) / 2);
    }
    resize(size);
    create();
    pageInWindowPicture(this);
    // The desktop's close while a dialog stands over the window takes the window's one road.
    m_services->setBlockedCloseHandler(this, [this] { close(); });

    // The locale: the settings' language, else the platform's.
    const QString code = App::hasSettings() && !App::settings().languageCode.isEmpty()
                             ? App::settings().languageCode
                             : QLocale::system().name().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    m_locale = QLocale(code);
    QWidget::setLocale(m_locale);

    auto system = std::move(options.systemColorScheme);
    if (!system)
        system = SystemColorScheme::create();
    m_theme = new ThemeHost(savedThemeMode, std::move(system), this);
    if (App::hasSettings())
        App::settings().themeMode = savedThemeMode;
    connect(m_theme, &ThemeHost::aboutToChange, this, [this] {
        // Under a dialog nobody sees the fade, and the dialog photographs the window again for
        // its backdrop, which must show the new colours rather than the fade's old picture.
        const QWidget* modal = QApplication::activeModalWidget();
        if (isVisible() && (!modal || modal == this))
            m_fadeFrom = grab();
    });
    connect(m_theme, &ThemeHost::changed, this, [this] { startThemeFade(); });
    // The system caption follows the mode the user sets.
    connect(m_theme, &ThemeHost::modeSet, this, [this] { m_services->setBrightness(m_theme->brightness()); });
    m_theme->apply();

    setMinimumWidth(kLeastWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    if (options.frameless) {
        // A route shown as a page covers the home screen and its caption; the window keeps its
        // title bar above such a page, so that it can still be moved and closed.
        auto* title = new QWidget();
        auto* titleRow = new QHBoxLayout(title);
        titleRow->setContentsMargins(12, 0, 0, 0);
        titleRow->setSpacing(10);
        m_routeIcon = new QLabel(title);
        titleRow->addWidget(m_routeIcon);
        m_routeTitle = new QLabel(title);
        m_routeTitle->setObjectName(QStringLiteral("routeCaptionTitle"));
        m_routeTitle->setTextFormat(Qt::RichText);
        m_routeTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titleRow->addWidget(m_routeTitle, 1);
        m_routeCaption = new AppWindowCaption(title, m_theme->brightness(), this);
        m_routeCaption->setObjectName(QStringLiteral("routeCaption"));
        m_routeCaption->setFixedHeight(HomeScreen::kCaptionHeight);
        m_routeCaption->hide();
        layout->addWidget(m_routeCaption);
        connect(m_pages, &QStackedWidget::currentChanged, this, [this] { updateRouteCaption(); });
        connect(m_theme, &ThemeHost::changed, this, [this] { updateRouteCaption(); });
    }
    layout->addWidget(m_pages);
    m_navigator = new Navigator(m_pages, this);
    QWidget* first = nullptr;
    // Made inside the window, so that it is styled once rather than again when moved there.
    if (PageBuilder home = AppRouter::registeredPage(QStringLiteral("HomeScreen")))
        guarded(this, [&] {
            first = home(RouteSettings{QStringLiteral("/"), {{QStringLiteral("parent"), static_cast<QWidget*>(m_pages)}}});
        });
    m_navigator->setRoot(first ? first : startPage());

    if (options.checkForUpdates) {
        m_update = new UpdateService(options.update ? *options.update : UpdateService::defaultConfig(), this);
        m_update->setInstallerLauncher([this](const QString& path) { launchInstaller(path); });
        m_notice = new UpdateNotification(m_update, this);
        // Once, after the window's first frame (startUpdateCheck); a window never shown checks
        // once the event loop runs.
        QTimer::singleShot(0, m_update, [this] {
            if (!isVisible())
                startUpdateCheck();
        });
    }

    QPointer<MyApp> self(this);
    m_settingsListener = std::make_unique<ScopedSubscription>(Events::on([self](const Event& e) {
        if (self && e.name == QStringLiteral("settings.changed"))
            guarded(self, [&] { self->rebuild(); });
    }));
}

MyApp::~MyApp()
{
    m_settingsListener.reset();
}

MyApp* MyApp::of(const QWidget* context)
{
    const QWidget* w = context ? context->window() : nullptr;
    while (w) {
        if (auto* root = qobject_cast<MyApp*>(const_cast<QWidget*>(w)))
            return root;
        auto* dialog = qobject_cast<const AppDialog*>(w);
        w = dialog && dialog->host() ? dialog->host()->window() : nullptr;
    }
    return nullptr;
}

void MyApp::rebuild()
{
    ++m_buildCount;
    // Every shown page builds again from the settings: the window's own widgets and those of
    // the dialogs over it. A handler may rebuild (and so delete) widgets collected here.
    QList<QPointer<QWidget>> widgets{this};
    for (QWidget* w : findChildren<QWidget*>())
        widgets.append(w);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && of(dialog) == this) {
            widgets.append(dialog);
            for (QWidget* w : dialog->findChildren<QWidget*>())
                widgets.append(w);
        }
    for (const QPointer<QWidget>& w : widgets) {
        if (!w || !w->isVisible())
            continue;
        RootRebuildEvent event;
        QCoreApplication::sendEvent(w, &event);
        if (w)
            w->update();
    }
    emit rebuilt();
}

void MyApp::updateRouteCaption()
{
    if (!m_routeCaption || !m_navigator)
        return;
    const bool shown = m_navigator->showsRouteSurface();
    if (shown) {
        const bool dark = m_theme->brightness() == Brightness::dark;
        m_routeCaption->setBrightness(m_theme->brightness());
        m_routeIcon->setPixmap(Icons::asset(
            dark ? QStringLiteral("assets/icons/icon_dark.svg") : QStringLiteral("assets/icons/icon.svg"), 20,
            devicePixelRatioF()));
        m_routeTitle->setText(App::title().toHtmlEscaped() + QStringLiteral(" :: Orvel<b>le</b>"));
    }
    m_routeCaption->setVisible(shown);
}

void MyApp::setLocale(QWidget* context, const QLocale& locale)
{
    switchLanguage(context, locale);
}

bool MyApp::event(QEvent* event)
{
    if (event->type() == LanguageSwitchEvent::type()) {
        event->accept();
        updateLocale(static_cast<LanguageSwitchEvent*>(event)->locale());
        return true;
    }
    return QWidget::event(event);
}

void MyApp::updateLocale(const QLocale& locale)
{
    m_locale = locale;
    QWidget::setLocale(locale);
    // Widgets retranslate on the standard language-change event. A handler may rebuild (and
    // so delete) widgets collected here: guard each one.
    QList<QPointer<QWidget>> widgets{this};
    for (QWidget* w : findChildren<QWidget*>())
        widgets.append(w);
    for (const QPointer<QWidget>& w : widgets) {
        if (!w)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
    }
    rebuild();
}

void MyApp::requestClose(std::function<void()> afterApproved)
{
    m_afterClose = std::move(afterApproved);
    close();
}

void MyApp::closeEvent(QCloseEvent* event)
{
    if (!m_closeApproved && m_closeGuard) {
        event->ignore();
        if (m_asking)
            return;
        m_asking = true;
        QPointer<MyApp> self(this);
        guarded(this, [&] {
            m_closeGuard([self](bool proceed) {
                if (!self)
                    return;
                self->m_asking = false;
                if (!proceed) {
                    self->m_afterClose = nullptr;
                    return;
                }
                self->m_closeApproved = true;
                // Not inside the close event the question may still be answering.
                QTimer::singleShot(0, self, [self] { self->close(); });
            });
        });
        return;
    }
    if (m_afterClose) {
        auto after = std::move(m_afterClose);
        m_afterClose = nullptr;
        guarded(nullptr, after);
    }
    event->accept();
}

void MyApp::launchInstaller(const QString& path)
{
    // The server names a Windows installer; here the desktop is offered the file, after the
    // same close road as closing the window (unsaved charts are asked about first).
    requestClose([this, path] {
        if (!m_opener->openFile(path))
            qCInfo(lcUi).noquote() << QStringLiteral("The desktop did not take the installer: ") + path;
    });
}

void MyApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A size set before the window first appears replaces the picture paged in at construction.
    if (!testAttribute(Qt::WA_Mapped) && backingStore() && backingStore()->size() != size())
        pageInWindowPicture(this);
    if (m_notice && m_notice->isVisible())
        m_notice->place();
}

void MyApp::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Not within the first frame: after it, at the next turn of the event loop.
        QTimer::singleShot(0, this, [this] { startUpdateCheck(); });
    }
}

void MyApp::startUpdateCheck()
{
    if (!m_update || m_updateStarted)
        return;
    m_updateStarted = true;
    guarded(this, [&] { m_update->check(); });
}

void MyApp::startThemeFade()
{
    if (m_fadeFrom.isNull() || !isVisible())
        return;
    new FadeOverlay(this, std::exchange(m_fadeFrom, QPixmap()));
}

} // namespace orvelle
