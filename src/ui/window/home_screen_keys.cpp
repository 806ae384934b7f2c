/*
 * Turns keys, mouse moves, window events and launcher actions into changes of the home screen's
 * state, working on its private fields as a friend. Most paths set a flag such as m_fullScreen,
 * m_headerVisible or m_quickSearchVisible and then ask the screen for a rebuild. When the screen
 * signals rebuilt, onRebuilt renews the shortcuts, attaches the event filters to the present
 * window and lets applyHeader bring the header in line with the flags. In full screen the header
 * leaves the layout and is placed by hand, from an offset that runs between 0 (shown) and -1 (slid
 * out above the top edge).
 */
#include "ui/window/home_screen_keys.h"

#include "core/app.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/chart_actions.h"
#include "ui/window/home_screen.h"
#include "ui/window/my_app.h"
#include "ui/open_charts/open_charts_preview_dialog.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/window/quick_search_overlay.h"
#include "ui/views/radix_stepper.h"
#include "ui/widgets/input/shortcut_help_overlay.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace orvelle {

namespace {

// Reads the theme at each call, so the style handed over on a rebuild carries the text colour of
// that moment.
KeyTextStyle helpTextStyle()
{
    const ThemeData& theme = ThemeData::current();
    KeyTextStyle style;
    style.font = QFont(QStringLiteral("Poppins"));
    style.font.setPixelSize(12);
    style.color = theme.textColor;
    return style;
}

} // namespace

HomeScreenKeys::HomeScreenKeys(HomeScreen* screen, std::function<qint64()> clock, InstantClock now)
    : QObject(screen), m_screen(screen),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); }), m_now(std::move(now))
{
    QPointer<HomeScreenKeys> self(this);
    // The overlay's own request to close goes through the toggle, and only while it is marked
    // visible; otherwise the same call would open it.
    m_quickSearch = new QuickSearchOverlay(screen, [self] {
        if (self && self->m_quickSearchVisible)
            self->toggleQuickSearch();
    });
    // Escape in the field closes the overlay before the field sees it.
    m_quickSearch->field()->lineEdit()->installEventFilter(this);

    m_keyboard = new KeyboardWidget(screen, bindings(), Qt::Key_F1, 1, helpTextStyle());

    m_headerAnimation = new QVariantAnimation(this);
    m_headerAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step only stores the offset; placeHeader derives position, visibility and
    // opacity from it, so animated and direct changes take the same path.
    connect(m_headerAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_headerOffset = v.toDouble();
        placeHeader();
    });

    connect(screen, &HomeScreen::rebuilt, this, [this] { guarded(m_screen, [&] { onRebuilt(); }); });

    try {
        if (MyApp* root = MyApp::of(screen)) {
            WindowServices& services = root->windowServices();
            // The handler is handed to the window's services, so it holds a QPointer and does
            // nothing once this object is gone.
            services.setQuickActionHandler([self](const QString& type) {
                if (self)
                    self->handleQuickAction(type);
            });
            services.setQuickActions(
                {{QStringLiteral("new_horoscope"), Texts::pick(QStringLiteral("Új képlet"), QStringLiteral("New horoscope"))},
                 {QStringLiteral("today_transit"), Texts::pick(QStringLiteral("Mai tranzit"), QStringLiteral("Current transit"))}});
        }
    } catch (const std::exception& e) {
        // A failure to set up the launcher actions is only logged; the screen is still built
        // without them.
        qCWarning(lcUi).noquote() << QStringLiteral("InitState: quickActions.initialize ") + QString::fromUtf8(e.what());
    }
}

HomeScreenKeys::~HomeScreenKeys()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    if (m_watchedTop)
        m_watchedTop->removeEventFilter(this);
}

// Makes the whole list anew at each call, so labels are picked again on every rebuild. The
// conditions, such as whether a chart is current, are tested when the key is pressed and not when
// the list is made.
QList<KeyAction> HomeScreenKeys::bindings()
{
    HomeScreen* s = m_screen;
    QPointer<HomeScreen> screen(s);
    auto pick = [](const char* hu, const char* en) { return Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en)); };
    auto push = [screen](const QString& route) {
        if (screen && ChartActions::canOpen(route))
            ChartActions::push(screen, route);
    };
    return {
        KeyAction(Qt::Key_K, pick("Gyorskeresés", "Quick search"), [this] { toggleQuickSearch(); }, true),
        KeyAction(Qt::Key_O, pick("Képlet megnyitása", "Open horoscope"), [push] { push(QStringLiteral("/open")); }, true),
        KeyAction(Qt::Key_N, pick("Új képlet", "New horoscope"), [this] { newHoroscope(); }, true),
        KeyAction(Qt::Key_W, pick("nyitott képlet bezárása", "Close current horoscope"),
                  [] {
                      if (HoroscopeManager::current())
                          HoroscopeManager::close();
                  },
                  true),
        KeyAction(Qt::Key_S, pick("Képlet mentése", "Save horoscope"),
                  [screen] {
                      // Saving applies to radix charts only: with no current chart, or one of
                      // another type, the cast gives null and the key does nothing.
                      if (screen && std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()))
                          screen->doSave();
                  },
                  true),
        KeyAction(Qt::Key_F4, pick("Aktuális képlet szerkesztése", "Edit current horoscope"),
                  [screen] {
                      if (screen && HoroscopeManager::current() && ChartActions::canEditCurrent())
                          ChartActions::editCurrent(screen);
                  }),
        KeyAction(Qt::Key_F10, pick("Beállítások", "Settings"), [push] { push(QStringLiteral("/settings")); }),
        KeyAction(Qt::Key_F11, pick("Teljes képernyő", "Fullscreen"), [this] { toggleFullScreen(); }),
        KeyAction(Qt::Key_F12, pick("Radix léptető", "Radix stepper"), [this] { toggleStepper(); }),
        KeyAction(Qt::Key_Tab, pick("Váltás a nyitott képletek között", "Switching between horoscopes"),
                  [screen] {
                      if (screen)
                          HoroscopesPreviewDialog::showFor(screen);
                  },
                  true),
    };
}

void HomeScreenKeys::newHoroscope()
{
    if (ChartActions::canOpen(QStringLiteral("/new")))
        ChartActions::push(m_screen, QStringLiteral("/new"));
}

void HomeScreenKeys::onRebuilt()
{
    m_keyboard->update(bindings(), m_screen->isWide() ? 2 : 1, helpTextStyle());
    watchWindow();
    applyHeader();
}

// Called on every rebuild because neither object is fixed: the screen can come under another
// top-level widget, and the native handle is null until the window has been created. The filter is
// taken off the former object first, so just the present one is watched.
void HomeScreenKeys::watchWindow()
{
    QWidget* top = m_screen->window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    // Mouse moves are watched on the native window, which receives them before they are passed to
    // the child widget under the pointer.
    if (handle && handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = handle;
        handle->installEventFilter(this);
    }
}

// --- Quick search ---

void HomeScreenKeys::toggleQuickSearch()
{
    m_quickSearchVisible = !m_quickSearchVisible;
    QLineEdit* edit = m_quickSearch->field()->lineEdit();
    if (m_quickSearchVisible) {
        // Cleared on opening, so a search starts empty whatever was typed last time.
        m_quickSearch->field()->field()->setText(QString());
        m_quickSearch->setShown(true);
        QPointer<QLineEdit> target(edit);
        // Focus is given 50 ms after the overlay is shown. The flag is tested again because the
        // overlay may have been closed within that time, and the focus must then stay with the
        // screen.
        QTimer::singleShot(50, this, [target, this] {
            if (target && m_quickSearchVisible)
                target->setFocus(Qt::OtherFocusReason);
        });
    } else {
        m_quickSearch->setShown(false);
        edit->clearFocus();
        m_screen->setFocus(Qt::OtherFocusReason);
    }
    m_screen->rebuild();
}

// --- Full screen ---

int HomeScreenKeys::headerHeight() const
{
    return m_screen->isWide() ? 106 : 107;
}

// Without a value it flips the present state. The flag is set before the window is switched, and
// the header and the wheel follow in later turns.
void HomeScreenKeys::toggleFullScreen(std::optional<bool> value)
{
    HomeScreen* s = m_screen;
    s->m_fullScreen = value.value_or(!s->m_fullScreen);
    QWidget* top = s->window();
    // State changes delivered during the call are our own; the mark keeps eventFilter from reading
    // them as the user leaving full screen from outside.
    m_switching = true;
    if (s->m_fullScreen)
        top->showFullScreen();
    else
        top->showNormal();
    m_switching = false;
    QPointer<HomeScreenKeys> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self->m_screen, [&] {
            HomeScreen* screen = self->m_screen;
            // Entering shows the header and then slides it away; leaving shows it.
            screen->m_headerVisible = true;
            // Rebuild requests made before the posted rebuild runs come to one, built from the
            // last state. On entering, that rebuild sees the header as hidden, and the slide comes
            // from applyHeader, starting at the offset 0 left by windowed mode.
            screen->rebuild();
            if (screen->m_fullScreen) {
                screen->m_headerVisible = false;
                screen->rebuild();
            }
            if (HoroscopeManager::isNotEmpty())
                QTimer::singleShot(kFitDelayMs, self, [] {
                    // Tested again after the delay, since the last chart may have been closed
                    // meanwhile.
                    if (HoroscopeManager::isNotEmpty())
                        AstrogramController::instance().fitScreen(AstrogramController::defaultInsets());
                });
        });
    });
}

// Brings the header in line with m_fullScreen and m_headerVisible; it can be called repeatedly
// without disturbing a slide under way. The screen's layout must be a QVBoxLayout, as the cast is
// unchecked.
void HomeScreenKeys::applyHeader()
{
    HomeScreen* s = m_screen;
    QWidget* header = s->m_header;
    auto* column = static_cast<QVBoxLayout*>(s->layout());
    if (!s->m_fullScreen) {
        m_headerAnimation->stop();
        m_headerOffset = 0;
        if (m_headerFade)
            header->setGraphicsEffect(nullptr);
        if (m_headerDetached) {
            // Index 0 puts the header back above everything else in the column.
            column->insertWidget(0, header);
            m_headerDetached = false;
        }
        header->show();
        return;
    }
    if (!m_headerDetached) {
        // Over the body, pinned to the top edge.
        column->removeWidget(header);
        m_headerDetached = true;
        placeHeader();
    }
    const double target = s->m_headerVisible ? 0.0 : -1.0;
    // A rebuild during the slide must not start it over; a slide already heading for the same
    // target runs on.
    if (m_headerAnimation->state() == QAbstractAnimation::Running && m_headerAnimation->endValue().toDouble() == target)
        return;
    m_headerAnimation->stop();
    const int duration = animationMs(std::chrono::milliseconds(250));
    // With no animation time, or already at the target, the end state is set at once.
    if (duration <= 0 || m_headerOffset == target) {
        m_headerOffset = target;
        placeHeader();
        return;
    }
    // Starts from the present offset, so a turn midway does not jump: a header at -0.4 that is to
    // be shown again slides from -0.4 to 0.
    m_headerAnimation->setStartValue(m_headerOffset);
    m_headerAnimation->setEndValue(target);
    m_headerAnimation->setDuration(duration);
    m_headerAnimation->start();
}

// Derives everything from m_headerOffset: with a height of 106 and an offset of -0.5 the header
// sits at y = -53 with opacity 0.5. Does nothing while the header is in the layout, which then
// places it.
void HomeScreenKeys::placeHeader()
{
    if (!m_headerDetached)
        return;
    QWidget* header = m_screen->m_header;
    // A header not yet laid out may have no height, so its size hint stands in.
    const int height = header->height() > 0 ? header->height() : header->sizeHint().height();
    header->setGeometry(0, int(m_headerOffset * height), m_screen->width(), height);
    if (m_headerOffset <= -1.0) {
        header->hide();
    } else {
        header->show();
        header->raise();
        // Keep the overlays above the header.
        if (m_quickSearch->isVisible())
            m_quickSearch->raise();
        if (QWidget* help = m_keyboard->overlay())
            help->raise();
    }
    // The opacity effect exists only during the slide. At either end it is taken off, and the
    // widget deletes it when null is set.
    if (m_headerOffset > -1.0 && m_headerOffset < 0.0) {
        if (!m_headerFade) {
            m_headerFade = new QGraphicsOpacityEffect(header);
            header->setGraphicsEffect(m_headerFade);
        }
        m_headerFade->setOpacity(1.0 + m_headerOffset);
    } else if (m_headerFade) {
        header->setGraphicsEffect(nullptr);
    }
}

// Takes y in the screen's coordinates. In full screen the top 10 pixels bring the header in, and
// it goes once the pointer is below its height: on a wide screen y = 106 still keeps it, 107 hides
// it. Between the two limits nothing changes, so the header does not flicker at an edge. Testing
// the flag first spares a rebuild on every mouse move.
void HomeScreenKeys::hover(int y)
{
    HomeScreen* s = m_screen;
    if (s->m_fullScreen) {
        if (y <= 10 && !s->m_headerVisible) {
            s->m_headerVisible = true;
            s->rebuild();
            return;
        }
        if (y > headerHeight() && s->m_headerVisible) {
            s->m_headerVisible = false;
            s->rebuild();
        }
    } else if (!s->m_headerVisible) {
        // Outside full screen the header is never meant to stay hidden, so a leftover flag is put
        // right.
        s->m_headerVisible = true;
        s->rebuild();
    }
}

// --- Stepper banner ---

void HomeScreenKeys::showRadixStepper()
{
    HomeScreen* s = m_screen;
    if (!s->m_messageArea)
        return;
    // A banner already shown is replaced, so m_banner refers to the newest one.
    if (m_banner)
        m_banner->deleteLater();
    QPointer<HomeScreenKeys> self(this);
    m_banner = new StepperBanner(
        [self] {
            if (self)
                self->closeStepperBanner();
        },
        s->m_messageArea);
    s->m_messageArea->layout()->addWidget(m_banner);
    s->m_messageArea->show();
    m_banner->show();
    s->rebuild();
}

void HomeScreenKeys::closeStepperBanner()
{
    if (m_banner) {
        m_banner->hide();
        // The close request can come from the banner itself, so it is deleted only after control
        // has returned to the event loop. The pointer is cleared at once, so a toggle before then
        // makes a new banner.
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (m_screen->m_messageArea)
        m_screen->m_messageArea->hide();
    m_screen->rebuild();
}

StepperBanner* HomeScreenKeys::stepperBanner() const
{
    return m_banner.data();
}

// The F12 path: does nothing unless the current chart is a radix, even when the banner is open.
// toggleStepperFromDrawer makes no such test.
void HomeScreenKeys::toggleStepper()
{
    if (!std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()))
        return;
    toggleStepperFromDrawer();
}

void HomeScreenKeys::toggleStepperFromDrawer()
{
    if (!m_banner)
        showRadixStepper();
    else
        closeStepperBanner();
}

// --- Launcher quick actions ---

void HomeScreenKeys::handleQuickAction(const QString& type)
{
    const qint64 now = m_clock();
    // The first action passes. Later ones are dropped up to and including the pause's last
    // millisecond, and a dropped one does not prolong the pause because the time is stored only
    // below.
    if (m_lastQuickAction && now - *m_lastQuickAction <= kQuickActionPauseMs)
        return;
    m_lastQuickAction = now;
    guarded(m_screen, [&] {
        if (type == QStringLiteral("new_horoscope"))
            newHoroscope();
        else if (type == QStringLiteral("today_transit"))
            HoroscopeManager::newTransit(std::nullopt, std::nullopt, m_now);
    });
}

bool HomeScreenKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quickSearch->field()->lineEdit() && event->type() == QEvent::KeyPress && m_quickSearchVisible
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        guarded(m_screen, [&] { toggleQuickSearch(); });
        // Consumed, so the field does not handle Escape as well.
        return true;
    }
    if (watched == m_watchedWindow && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The event belongs to the native window, so the position goes through global coordinates
        // to reach the screen's own. The event is not consumed; the widgets still get it.
        const QPoint local = m_screen->mapFromGlobal(move->globalPosition().toPoint());
        guarded(m_screen, [&] { hover(local.y()); });
    }
    if (watched == m_watchedTop && event->type() == QEvent::WindowStateChange && !m_switching
        && m_screen->m_fullScreen && !m_watchedTop->windowState().testFlag(Qt::WindowFullScreen)) {
        // Maximised or restored from outside while in full screen: leave it.
        QPointer<HomeScreenKeys> self(this);
        // Left to a later turn so the window is not switched again inside its own state change;
        // the flag is tested again because full screen may have been left by then.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_screen->m_fullScreen)
                guarded(self->m_screen, [&] {
                    self->m_screen->rebuild();
                    self->toggleFullScreen(false);
                });
        });
    }
    // A detached header has no layout to follow the window's size, so it is placed again here.
    if (watched == m_watchedTop && event->type() == QEvent::Resize)
        placeHeader();
    return QObject::eventFilter(watched, event);
}

} // namespace orvelle
