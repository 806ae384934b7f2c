/*
 * Grows, shrinks and fades one chart's gap and card. setState runs an animation over a plain
 * progress from 0 to 1. Every step passes through setValue to applyValue, which sets the opacity
 * and asks the parent's layout to read sizeHint again. The curve is applied when the progress is
 * read, so length and opacity stay in step.
 */
#include "ui/open_charts/strip_unit.h"

#include "ui/open_charts/open_charts_strip.h"
#include "ui/open_charts/strip_card.h"
#include "ui/open_charts/strip_gap_zone.h"
#include "ui/widgets/style/animation.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace orvelle::strip_detail {

QEasingCurve easeInOutCubic()
{
    return QEasingCurve(QEasingCurve::InOutCubic);
}

StripUnit::StripUnit(const PreviewStripOptions& options, HoroscopePtr chart, ItemState state, PreviewStrip* strip,
                     QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)), m_axis(options.axis)
{
    setObjectName(QStringLiteral("stripUnit"));
    m_body = new QWidget(this);
    auto* box = new QBoxLayout(m_axis == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, m_body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_gap = new GapZone(m_axis, options.previewSize + 40, strip, m_body);
    m_card = new StripCard(options, m_chart, strip, m_body);
    box->addWidget(m_gap, 0, m_axis == Qt::Vertical ? Qt::Alignment() : Qt::AlignVCenter);
    box->addWidget(m_card);
    m_value = state == ItemState::entering ? 0.0 : 1.0;
    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setValue(v.toDouble()); });
    applyValue();
    setState(state);
}

void StripUnit::setState(ItemState state)
{
    // The first call must pass even for steady, which is also the initial m_state, so that the
    // card gets its leaving flag.
    const bool first = !m_started;
    if (!first && state == m_state)
        return;
    m_started = true;
    m_state = state;
    // Each accepted change takes a new number, so a callback still pending from an earlier run
    // finds a mismatch and stays silent.
    const int run = ++m_runs;
    const bool leaving = state == ItemState::leaving;
    setAttribute(Qt::WA_TransparentForMouseEvents, leaving);
    m_card->setLeaving(leaving);
    if (state == ItemState::steady)
        return;
    const double target = leaving ? 0.0 : 1.0;
    m_animation->stop();
    // Only the distance left is timed: leaving at progress 0.25 takes a quarter of the full
    // duration.
    const int ms = int(std::lround(animationMs(std::chrono::milliseconds(PreviewStrip::kItemMs)) *
                                   std::abs(target - m_value)));
    QPointer<StripUnit> self(this);
    auto done = [self, run, leaving] {
        if (!self || self->m_runs != run)
            return;
        // Copied before the call, so the function survives even if it deletes this unit.
        const auto callback = leaving ? self->onExited : self->onEntered;
        if (callback)
            callback();
    };
    if (ms <= 0) {
        setValue(target);
        // Deferred, since the constructor also comes through here, before the owner can have set
        // the callbacks.
        QTimer::singleShot(0, this, done);
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(ms);
    disconnect(m_animation, &QVariantAnimation::finished, this, nullptr);
    connect(m_animation, &QVariantAnimation::finished, this, done);
    m_animation->start();
}

QSize StripUnit::sizeHint() const
{
    const QSize full = m_body->sizeHint();
    // At progress 0.25 the curve gives 0.0625, so a body 160 high asks for 10.
    const double f = easeInOutCubic().valueForProgress(m_value);
    if (m_axis == Qt::Vertical)
        return QSize(full.width(), int(std::lround(full.height() * f)));
    return QSize(int(std::lround(full.width() * f)), full.height());
}

QSize StripUnit::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return m_axis == Qt::Vertical ? QSize(0, hint.height()) : QSize(hint.width(), 0);
}

void StripUnit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBody();
}

void StripUnit::setValue(double value)
{
    m_value = value;
    applyValue();
}

void StripUnit::applyValue()
{
    const double f = easeInOutCubic().valueForProgress(m_value);
    if (f >= 1.0) {
        // At full size the effect is dropped, which deletes it; the next fade makes a new one.
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(std::clamp(f, 0.0, 1.0));
    }
    updateGeometry();
    placeBody();
}

void StripUnit::placeBody()
{
    const QSize full = m_body->sizeHint();
    if (m_axis == Qt::Vertical)
        m_body->setGeometry(0, 0, width(), full.height());
    else
        m_body->setGeometry(0, 0, full.width(), height());
}

} // namespace orvelle::strip_detail
