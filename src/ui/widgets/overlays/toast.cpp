#include "ui/widgets/overlays/toast.h"

#include "core/text/texts.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/style/icons.h"
#include "wheel/themes.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace orvelle {

namespace {

constexpr int kToastMargin = 16;
constexpr int kToastGap = 8;
constexpr int kWidth = 360;

// A word wider than a toast's line (a kept file's name) is given places to wrap after its dots,
// dashes and underscores, so that it is read whole instead of cut at the toast's edge.
QString wrappable(const QString& text, const QFontMetrics& metrics, int line)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) <= line)
            continue;
        QString broken;
        for (const QChar c : word) {
            broken += c;
            if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                broken += QChar(0x200B);
        }
        word = broken;
    }
    return words.join(QLatin1Char(' '));
}

QWidget* hostFor(QWidget* context)
{
    return context ? context->window() : nullptr;
}

constexpr const char* kKeepBelow = "keepToastsBelow";
constexpr int kCloseSide = 28;
constexpr int kCloseClearance = 4;

} // namespace

void ToastHost::keepToastsBelow(QWidget* widget)
{
    widget->setProperty(kKeepBelow, true);
}

namespace {

// Every widget of the window shown in it, without descending into hidden ones: the window's
// hidden pages hold most of its widgets, and a toast is placed while its save waits on it.
template <class Visit>
void eachShown(QWidget* parent, Visit&& visit)
{
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isHidden())
            continue;
        visit(w);
        eachShown(w, visit);
    }
}

} // namespace

ToastHost::Layout ToastHost::shownLayout() const
{
    Layout out{kToastMargin, {}};
    eachShown(m_window, [&](QWidget* w) {
        if (w->property(kKeepBelow).toBool())
            out.firstTop = std::max(out.firstTop, w->mapTo(m_window, QPoint(0, w->height())).y() + kToastGap);
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QTabBar*>(w);
        if (!control || w->objectName() == QLatin1String("toastClose") || w->window() != m_window
            || w->testAttribute(Qt::WA_TransparentForMouseEvents))
            return;
        out.controls.append(QRect(w->mapTo(m_window, QPoint()), w->size()));
    });
    return out;
}

ToastHost::ToastHost(QWidget* window, ToastScheduler scheduler)
    : QObject(window), m_window(window), m_scheduler(std::move(scheduler))
{
    // One host per window: a new one takes the place of the old.
    delete window->findChild<ToastHost*>(QStringLiteral("orvelleToastHost"), Qt::FindDirectChildrenOnly);
    setObjectName(QStringLiteral("orvelleToastHost"));
    window->installEventFilter(this);
}

ToastHost* ToastHost::of(QWidget* window)
{
    auto* host = window->findChild<ToastHost*>(QStringLiteral("orvelleToastHost"), Qt::FindDirectChildrenOnly);
    return host ? host : new ToastHost(window);
}

void ToastHost::relayout()
{
    QList<Toast*> shown;
    for (Toast* t : m_window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        if (!t->isClosing())
            shown.append(t);
    // A window without notices is not searched for its header and controls at each resize.
    if (shown.isEmpty())
        return;
    const Layout around = shownLayout();
    const QList<QRect>& taken = around.controls;
    int y = around.firstTop;
    for (Toast* t : shown) {
        const int w = std::min(kWidth, std::max(0, m_window->width() - 2 * kToastMargin));
        const int h = t->heightForWidth(w) > 0 ? t->heightForWidth(w) : t->sizeHint().height();
        const int x = m_window->width() - kToastMargin - w;
        t->setGeometry(x, y, w, h);
        // The close button alone takes a click: it goes below any control it would lie over
        // (a panel's own close button, a banner's), as long as the toast stays in the window.
        const QRect close = t->closeSlotRect();
        int at = y;
        for (int moves = 0; moves < taken.size(); ++moves) {
            const QRect here = close.translated(x, at);
            const auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRect& c) { return c.intersects(here); });
            if (hit == taken.end())
                break;
            at += hit->bottom() + 1 + kCloseClearance - here.top();
        }
        if (at != y && at + h <= m_window->height()) {
            y = at;
            t->setGeometry(x, y, w, h);
        }
        t->raise();
        t->placeClose();
        y += h + kToastGap;
    }
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        relayout();
        // The header may change its height as the window's layout follows the new size.
        QMetaObject::invokeMethod(this, [this] { relayout(); }, Qt::QueuedConnection);
    }
    return false;
}

void Toast::error(QWidget* context, const QString& text)
{
    toast(context, text, ToastType::error);
}

Toast::Toast(QWidget* host, const QString& title, ToastType type, const ToastScheduler& scheduler, ToastLife life)
    : QFrame(host), m_type(type), m_life(life)
{
    setObjectName(QStringLiteral("toast"));
    setProperty("kind", type == ToastType::error ? "error" : "success");
    setAttribute(Qt::WA_StyledBackground);
    // A click on the notice reaches the control beneath it; only its close button takes one.
    setAttribute(Qt::WA_TransparentForMouseEvents);

    const ThemeData& theme = ThemeData::current();
    const QColor ink = type == ToastType::error ? theme.colorScheme.onError : theme.colorScheme.onPrimary;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 6, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(type == ToastType::error ? Icon::error : Icon::success, 22, ink,
                                     devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("toastTitle"));
    // Half the toast: what is left of its width beside the icon and the close button.
    m_title->setText(wrappable(title, m_title->fontMetrics(), kWidth / 2));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    // The close button's place in the row; the button itself stands over it as the window's child.
    m_closeSlot = new QWidget(this);
    m_closeSlot->setFixedSize(kCloseSide, kCloseSide);
    row->addWidget(m_closeSlot, 0, Qt::AlignTop);
    m_close = new QToolButton(host);
    m_close->hide();
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setIcon(Icons::icon(Icon::close, ink));
    m_close->setIconSize(QSize(16, 16));
    m_close->setFixedSize(kCloseSide, kCloseSide);
    m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &Toast::dismiss);
    // The window may delete its children in any order.
    connect(m_close, &QObject::destroyed, this, [this] { m_close = nullptr; });

    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(1.0);
    setGraphicsEffect(opacity);
    auto* closeOpacity = new QGraphicsOpacityEffect(m_close);
    closeOpacity->setOpacity(1.0);
    m_close->setGraphicsEffect(closeOpacity);
    connect(opacity, &QGraphicsOpacityEffect::opacityChanged, closeOpacity, &QGraphicsOpacityEffect::setOpacity);
    const int ms = animationMs(transition);
    if (ms > 0) {
        opacity->setOpacity(0.0);
        auto* fade = new QPropertyAnimation(opacity, "opacity", this);
        fade->setDuration(ms);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    if (life == ToastLife::untilClosed)
        return;
    QPointer<Toast> self(this);
    auto fire = [self] {
        if (self)
            self->dismiss();
    };
    if (scheduler)
        scheduler(lifetime, this, fire);
    else
        QTimer::singleShot(lifetime, this, fire);
}

Toast::~Toast()
{
    delete m_close;
}

QRect Toast::closeSlotRect()
{
    if (layout())
        layout()->activate();
    return m_closeSlot->geometry();
}

void Toast::placeClose()
{
    if (!m_close || !parentWidget())
        return;
    if (layout())
        layout()->activate();
    m_close->move(m_closeSlot->mapTo(parentWidget(), QPoint()));
    m_close->raise();
}

void Toast::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    placeClose();
}

void Toast::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeClose();
}

void Toast::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    placeClose();
    if (m_close)
        m_close->show();
}

void Toast::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_close)
        m_close->hide();
}

QString Toast::title() const
{
    return m_title->text().remove(QChar(0x200B));
}

void Toast::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    // While it fades, a click on its button goes to what lies beneath too.
    if (m_close)
        m_close->setAttribute(Qt::WA_TransparentForMouseEvents);
    emit closed();
    if (auto* host = parentWidget())
        ToastHost::of(host)->relayout();
    const int ms = animationMs(transition);
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (ms <= 0 || !opacity) {
        hide();
        deleteLater();
        return;
    }
    auto* fade = new QPropertyAnimation(opacity, "opacity", this);
    fade->setDuration(ms);
    fade->setStartValue(opacity->opacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

Toast* toast(QWidget* context, const QString& text, ToastType type, ToastLife life)
{
    QWidget* host = hostFor(context);
    if (!host)
        return nullptr;
    ToastHost* stack = ToastHost::of(host);
    auto* t = new Toast(host, text, type, stack->scheduler(), life);
    stack->relayout();
    t->show();
    return t;
}

} // namespace orvelle
