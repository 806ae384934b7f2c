#include "ui/widgets/overlays/toast.h"

#include "core/text/texts.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/style/icons.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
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

} // namespace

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
    int y = kToastMargin;
    for (Toast* t : m_window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (t->isClosing())
            continue;
        const int w = std::min(kWidth, std::max(0, m_window->width() - 2 * kToastMargin));
        const int h = t->heightForWidth(w) > 0 ? t->heightForWidth(w) : t->sizeHint().height();
        t->setGeometry(m_window->width() - kToastMargin - w, y, w, h);
        t->raise();
        y += h + kToastGap;
    }
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        relayout();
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
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setIcon(Icons::icon(Icon::close, ink));
    close->setIconSize(QSize(16, 16));
    close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &Toast::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);

    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(1.0);
    setGraphicsEffect(opacity);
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

QString Toast::title() const
{
    return m_title->text().remove(QChar(0x200B));
}

void Toast::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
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

void toast(QWidget* context, const QString& text, ToastType type, ToastLife life)
{
    QWidget* host = hostFor(context);
    if (!host)
        return;
    ToastHost* stack = ToastHost::of(host);
    auto* t = new Toast(host, text, type, stack->scheduler(), life);
    stack->relayout();
    t->show();
}

} // namespace orvelle
