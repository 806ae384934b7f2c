/*
 * Lays a search card over the home screen and animates it in and out. setShown() picks the
 * direction, takes or releases the backdrop and starts the animation; each step stores m_progress
 * and calls place(), which works out the card's size, position and opacity. A change in the
 * suggestion list or a resize of the screen also ends in place(), so they share one geometry. The
 * overlay does not close itself on a click or a choice: it runs onDismiss and stays up until
 * setShown(false).
 */
#include "ui/window/quick_search_overlay.h"

#include "ui/widgets/style/animation.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/overlays/drop_shadow.h"
#include "wheel/themes.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvelle {

namespace {

// Sets the shadow's blur (12 * 3 = 36) and the box's margins, which leave the shadow room to be
// painted: 24 px at each side and 36 px below.
constexpr int kElevation = 12;
constexpr int kRadius = 25;
constexpr int kListInset = 16;

} // namespace

// Cut down to a whole number: a window 800 px high gives 800 / 42 / 1.5, about 12.7, so 12
// suggestions.
int QuickSearchOverlay::maxOptionsFor(int windowHeight)
{
    return int(windowHeight / 42.0 / 1.5);
}

QuickSearchOverlay::QuickSearchOverlay(QWidget* screen, std::function<void()> onDismiss)
    : BackdropOverlay(screen), m_screen(screen), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("quickSearchOverlay"));
    setFocusPolicy(Qt::NoFocus);
    hide();

    // The box moves and fades; the card inside it keeps its shadow, painted beneath it rather
    // than by an effect, which would render the card and blur it again at each keystroke.
    m_box = new QWidget(this);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(kElevation * 2, 0, kElevation * 2, kElevation * 3);
    m_card = new QFrame(m_box);
    m_card->setObjectName(QStringLiteral("quickSearchCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setAlignment(Qt::AlignTop);
    boxLayout->addWidget(m_card);
    m_shadow = new DropShadow(m_card, ShadowLook{.blurRadius = kElevation * 3,
                                                 .offset = QPointF(0, kElevation / 2.0),
                                                 .color = QColor(0, 0, 0, 110),
                                                 .cornerRadius = kRadius});

    QuickSearchOptions options;
    options.limit = 25;
    options.maxOptions = maxOptionsFor(screen->window()->height());
    options.debounce = std::chrono::milliseconds(300);
    options.optionsColor = QColor(Qt::transparent);
    options.elevation = 0;
    options.optionsInset = QMargins(0, kListInset, 0, kListInset);
    options.onSelected = [this](const RadixHoroscopePtr&) {
        if (m_onDismiss)
            m_onDismiss();
    };
    m_field = new QuickSearchTextField(options, m_card);
    cardLayout->addWidget(m_field);
    // The suggestions stand under the field inside the card: the card grows around them.
    connect(m_field, &QuickSearchTextField::optionsGeometryChanged, this, &QuickSearchOverlay::place);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        place();
    });
    // m_shown decides the end state, and only a finished closing hides the widget; hiding it at
    // the start would cut the fade off.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = m_shown ? 1.0 : 0.0;
        place();
        if (!m_shown)
            hide();
    });
    screen->installEventFilter(this);
}

void QuickSearchOverlay::applyLook()
{
    const ThemeData& theme = ThemeData::current();
    const QString look = QStringLiteral("#quickSearchCard { background: %1; border-radius: %2px; }")
                             .arg(theme.cardColor.name(QColor::HexArgb))
                             .arg(kRadius);
    if (m_card->styleSheet() != look)
        m_card->setStyleSheet(look);
}

void QuickSearchOverlay::prepare()
{
    if (m_shown)
        return;
    applyLook();
    m_box->ensurePolished();
    // Its blurred corners, made as the card was first painted.
    m_shadow->prepare();
}

void QuickSearchOverlay::setShown(bool shown)
{
    m_shown = shown;
    applyLook();
    // While it goes away the box takes no clicks; the veil goes at once.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown) {
        // Worked out again at each opening, since the window may have changed height since the
        // field was made.
        m_field->setMaxOptions(maxOptionsFor(m_screen->window()->height()));
        // An overlay still fading out must be off the screen before capture() runs.
        hide();
        capture();
        setGeometry(m_screen->rect());
        show();
        raise();
    } else {
        release();
    }
    const int duration = animationMs(std::chrono::milliseconds(220));
    m_animation->stop();
    if (duration <= 0) {
        m_progress = shown ? 1.0 : 0.0;
        place();
        if (!shown)
            hide();
        return;
    }
    m_animation->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->setDuration(duration);
    m_animation->setCurrentTime(int(m_progress * duration));
    m_animation->start();
}

void QuickSearchOverlay::place()
{
    setGeometry(m_screen->rect());
    // A screen 500 px wide gives a card of 500 - 32 = 468 px, a wide one stops at 600, and a tiny
    // one never goes below 0. The card is sized first, then the box around it, because the
    // centring below needs the box's final width.
    const int width = std::min(kWidth, std::max(0, m_screen->width() - 2 * kListInset));
    // The field's height holds its list's.
    m_card->setFixedSize(width, m_field->sizeHint().height());
    m_box->adjustSize();
    // Progress 0 puts the box at 50 - 120 = -70, progress 0.5 at -10 and progress 1 at 50.
    const int y = kTop + int((m_progress - 1.0) * kSlide);
    m_box->move((this->width() - m_box->width()) / 2, y);
    if (m_progress < 1.0) {
        // The effect exists only during a fade. Once it is deleted the QPointer is null again, so
        // the next fade makes a new one.
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(m_box);
            m_box->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(m_progress);
    } else if (m_fade) {
        m_box->setGraphicsEffect(nullptr); // deletes the effect; the card's shadow draws plainly
    }
}

void QuickSearchOverlay::paintEvent(QPaintEvent* event)
{
    if (m_shown)
        BackdropOverlay::paintEvent(event);
}

void QuickSearchOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Measured against the box, not the card: a press on the shadow's margin, up to 24 px beside
    // the card, does not dismiss.
    if (m_shown && !m_box->geometry().contains(event->position().toPoint()) && m_onDismiss)
        m_onDismiss();
}

bool QuickSearchOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden overlay can skip this, as it takes the screen's size again when it opens.
    if (watched == m_screen && event->type() == QEvent::Resize && isVisible())
        place();
    return BackdropOverlay::eventFilter(watched, event);
}

} // namespace orvelle
