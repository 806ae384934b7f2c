#include "ui/open_charts/open_charts_strip.h"

#include "core/log.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/app_style.h"
#include "ui/widgets/horoscope_name.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/animation.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/guarded.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/themes.h"
#include "wheel/wheel_renderer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCache>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

QEasingCurve easeInOutCubic()
{
    return QEasingCurve(QEasingCurve::InOutCubic);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The strip's parts

namespace strip_detail {

enum class ItemState { entering, steady, leaving };

// A place a dragged chart can be dropped on.
class DropZone : public QWidget {
public:
    enum class Kind { gap, trailing, card };

    DropZone(Kind kind, PreviewStrip* strip, QWidget* parent) : QWidget(parent), m_kind(kind), m_strip(strip) {}

    Kind kind() const { return m_kind; }
    // The open-list index a drop moves to (gap and trailing zones).
    qsizetype index = 0;

    virtual bool accepts(const HoroscopePtr& dragged) const { return bool(dragged); }
    bool isHovered() const { return m_hovered; }
    virtual void setHovered(bool hovered)
    {
        if (m_hovered == hovered)
            return;
        m_hovered = hovered;
        hoverChanged();
    }

protected:
    virtual void hoverChanged() { update(); }

    Kind m_kind;
    PreviewStrip* m_strip;
    bool m_hovered = false;
};

// The 14-long gap before a card; its bar grows in while a chart hovers over it.
class GapZone : public DropZone {
public:
    GapZone(Qt::Orientation axis, double crossSize, PreviewStrip* strip, QWidget* parent)
        : DropZone(Kind::gap, strip, parent), m_axis(axis)
    {
        setObjectName(QStringLiteral("stripGap"));
        if (axis == Qt::Vertical) {
            setFixedHeight(PreviewStrip::kGapLength);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(PreviewStrip::kGapLength);
            setFixedHeight(int(std::lround(crossSize)));
        }
        m_bar = new QVariantAnimation(this);
        connect(m_bar, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_thickness = v.toDouble();
            update();
        });
    }
    double barThickness() const { return m_thickness; }

protected:
    void hoverChanged() override
    {
        m_bar->stop();
        const double target = m_hovered ? 4.0 : 0.0;
        const int ms = animationMs(std::chrono::milliseconds(PreviewStrip::kHoverMs));
        if (ms <= 0) {
            m_thickness = target;
            update();
            return;
        }
        m_bar->setDuration(ms);
        m_bar->setStartValue(m_thickness);
        m_bar->setEndValue(target);
        m_bar->start();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (m_thickness <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeData::current().primaryColor);
        QRectF bar = m_axis == Qt::Vertical ? QRectF(0, (height() - m_thickness) / 2.0, width(), m_thickness)
                                            : QRectF((width() - m_thickness) / 2.0, 0, m_thickness, height());
        p.drawRoundedRect(bar, 2, 2);
    }

private:
    Qt::Orientation m_axis;
    QVariantAnimation* m_bar;
    double m_thickness = 0;
};

// After the last card: a drop here moves a chart to the end.
class TrailingZone : public DropZone {
public:
    TrailingZone(const PreviewStripOptions& options, PreviewStrip* strip, QWidget* parent)
        : DropZone(Kind::trailing, strip, parent), m_axis(options.axis)
    {
        setObjectName(QStringLiteral("stripTrailing"));
        const int cross = int(std::lround(options.previewSize + 40));
        if (options.scrollable) {
            if (m_axis == Qt::Vertical) {
                setMinimumHeight(PreviewStrip::kTrailingLength);
                setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            } else {
                setMinimumWidth(PreviewStrip::kTrailingLength);
                setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            }
        } else if (m_axis == Qt::Vertical) {
            setFixedSize(cross, PreviewStrip::kTrailingLength);
        } else {
            setFixedSize(PreviewStrip::kTrailingLength, cross);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hovered)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeData::current().primaryColor);
        const QRectF bar = m_axis == Qt::Vertical ? QRectF(0, 0, width(), 4) : QRectF((width() - 4) / 2.0, 0, 4, height());
        p.drawRoundedRect(bar, 2, 2);
    }

private:
    Qt::Orientation m_axis;
};

// Laid over a card while a chart that would make a pair with it hovers there.
class CardOverlay : public QWidget {
public:
    explicit CardOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("stripCardOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ThemeData::current().primaryColor;
        fill.setAlpha(60);
        const QRectF box = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
        p.setPen(QPen(ThemeData::current().primaryColor, 3));
        p.setBrush(fill);
        p.drawRoundedRect(box, 10, 10);
        const QPixmap icon = Icons::pixmap(Icon::people, 32, Qt::white, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 32) / 2.0, (height() - 32) / 2.0), icon);
    }
};

// A card: the preview on a rounded field (the primary colour for the current chart), the
// drag source, and the pair drop zone.
class StripCard : public DropZone {
public:
    StripCard(const PreviewStripOptions& options, HoroscopePtr chart, PreviewStrip* strip, QWidget* parent)
        : DropZone(Kind::card, strip, parent), m_chart(std::move(chart))
    {
        setObjectName(QStringLiteral("stripCard"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(15, 15, 15, 15);
        HoroscopePreview::Options o;
        o.size = options.previewSize;
        o.showClose = true;
        o.showDetails = options.showDetails;
        o.onClose = options.onClose;
        o.color = options.textColor;
        m_preview = new HoroscopePreview(m_chart, o, this);
        layout->addWidget(m_preview, 0, Qt::AlignHCenter | Qt::AlignTop);
        m_overlay = new CardOverlay(this);
    }

    const HoroscopePtr& chart() const { return m_chart; }
    HoroscopePreview* preview() const { return m_preview; }
    bool isCurrent() const { return m_current; }

    void setCurrent(bool current)
    {
        if (m_current == current)
            return;
        m_current = current;
        update();
    }
    void setLeaving(bool leaving)
    {
        m_leaving = leaving;
        if (leaving)
            setCurrent(false);
    }
    void setDragging(bool dragging)
    {
        if (dragging) {
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.3);
            setGraphicsEffect(effect);
        } else {
            setGraphicsEffect(nullptr);
        }
    }

    bool accepts(const HoroscopePtr& dragged) const override
    {
        return !m_leaving && dragged && dragged.get() != m_chart.get() &&
               std::dynamic_pointer_cast<RadixHoroscope>(dragged) && std::dynamic_pointer_cast<RadixHoroscope>(m_chart);
    }
    void setHovered(bool hovered) override
    {
        DropZone::setHovered(hovered);
        m_overlay->setGeometry(rect());
        m_overlay->setVisible(hovered);
        if (hovered)
            m_overlay->raise();
    }
    bool overlayShown() const { return m_overlay->isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_current)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeData::current().primaryColor);
        p.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 10, 10);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        DropZone::resizeEvent(event);
        m_overlay->setGeometry(rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_pressPos = e->globalPosition();
        } else if (e->button() == Qt::MiddleButton) {
            m_middle = true;
        }
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        const QPointF global = e->globalPosition();
        guarded(this, [&] {
            if (!m_dragging) {
                if ((global - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                    return;
                m_dragging = true;
                m_strip->beginDrag(this, global);
                return;
            }
            m_strip->dragMove(global);
        });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPointF global = e->globalPosition();
        if (e->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            if (m_dragging) {
                m_dragging = false;
                QPointer<PreviewStrip> strip(m_strip);
                guarded(this, [&] { strip->endDrag(global); });
            } else if (rect().contains(e->position().toPoint())) {
                const HoroscopePtr chart = m_chart;
                guarded(this, [&] { m_strip->select(chart); });
            }
        } else if (e->button() == Qt::MiddleButton && m_middle) {
            m_middle = false;
            if (rect().contains(e->position().toPoint())) {
                const HoroscopePtr chart = m_chart;
                guarded(this, [&] { m_strip->closeChart(chart); });
            }
        }
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            const HoroscopePtr chart = m_chart;
            guarded(this, [&] { m_strip->closeChart(chart); });
            e->accept();
            return;
        }
        DropZone::keyPressEvent(e);
    }

private:
    HoroscopePtr m_chart;
    HoroscopePreview* m_preview;
    CardOverlay* m_overlay;
    bool m_current = false;
    bool m_leaving = false;
    bool m_pressed = false;
    bool m_middle = false;
    bool m_dragging = false;
    QPointF m_pressPos;
};

// The copy of a dragged card that follows the pointer.
class DragCopy : public QWidget {
public:
    DragCopy(const HoroscopePtr& chart, const PreviewStripOptions& options, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("stripDragCopy"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        // Room for the shadow around the box.
        layout->setContentsMargins(kShadow + 10, kShadow + 10, kShadow + 10, kShadow + 10);
        HoroscopePreview::Options o;
        o.size = options.previewSize;
        o.showDetails = options.showDetails;
        o.color = QColor(Qt::white);
        layout->addWidget(new HoroscopePreview(chart, o, this));
        const int width = int(std::lround(options.previewSize + 20));
        setFixedWidth(width + 2 * kShadow);
        adjustSize();
    }
    static constexpr int kShadow = 12;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        // A soft black shadow under the box, darkest (about 38 %) beneath it.
        p.setPen(Qt::NoPen);
        for (int i = kShadow / 2; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 16));
            p.drawRoundedRect(box.adjusted(-i, -i + 3, i, i + 3), 10 + i, 10 + i);
        }
        QColor fill = ThemeData::current().primaryColor;
        fill.setAlpha(220);
        p.setBrush(fill);
        p.drawRoundedRect(box, 10, 10);
    }
};

// One chart's unit (the gap before its card, then the card), scaled along the strip's axis and
// faded as it enters and leaves.
class StripUnit : public QWidget {
public:
    StripUnit(const PreviewStripOptions& options, HoroscopePtr chart, ItemState state, PreviewStrip* strip,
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

    const HoroscopePtr& chart() const { return m_chart; }
    ItemState state() const { return m_state; }
    GapZone* gap() const { return m_gap; }
    StripCard* card() const { return m_card; }
    double value() const { return m_value; }

    std::function<void()> onExited;
    std::function<void()> onEntered;

    void setState(ItemState state)
    {
        const bool first = !m_started;
        if (!first && state == m_state)
            return;
        m_started = true;
        m_state = state;
        const int run = ++m_runs;
        const bool leaving = state == ItemState::leaving;
        setAttribute(Qt::WA_TransparentForMouseEvents, leaving);
        m_card->setLeaving(leaving);
        if (state == ItemState::steady)
            return;
        const double target = leaving ? 0.0 : 1.0;
        m_animation->stop();
        const int ms = int(std::lround(animationMs(std::chrono::milliseconds(PreviewStrip::kItemMs)) *
                                       std::abs(target - m_value)));
        QPointer<StripUnit> self(this);
        auto done = [self, run, leaving] {
            if (!self || self->m_runs != run)
                return;
            const auto callback = leaving ? self->onExited : self->onEntered;
            if (callback)
                callback();
        };
        if (ms <= 0) {
            setValue(target);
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

    QSize sizeHint() const override
    {
        const QSize full = m_body->sizeHint();
        const double f = easeInOutCubic().valueForProgress(m_value);
        if (m_axis == Qt::Vertical)
            return QSize(full.width(), int(std::lround(full.height() * f)));
        return QSize(int(std::lround(full.width() * f)), full.height());
    }
    QSize minimumSizeHint() const override
    {
        const QSize hint = sizeHint();
        return m_axis == Qt::Vertical ? QSize(0, hint.height()) : QSize(hint.width(), 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeBody();
    }

private:
    void setValue(double value)
    {
        m_value = value;
        applyValue();
    }
    void applyValue()
    {
        const double f = easeInOutCubic().valueForProgress(m_value);
        if (f >= 1.0) {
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
    // The body keeps its full size, anchored at the start, and is cut by the unit.
    void placeBody()
    {
        const QSize full = m_body->sizeHint();
        if (m_axis == Qt::Vertical)
            m_body->setGeometry(0, 0, width(), full.height());
        else
            m_body->setGeometry(0, 0, full.width(), height());
    }

    HoroscopePtr m_chart;
    Qt::Orientation m_axis;
    QWidget* m_body;
    GapZone* m_gap;
    StripCard* m_card;
    QVariantAnimation* m_animation;
    ItemState m_state = ItemState::steady;
    double m_value = 1.0;
    int m_runs = 0;
    bool m_started = false;
};

} // namespace strip_detail

using namespace strip_detail;

// ---------------------------------------------------------------------------------------------
// PreviewStrip

PreviewStrip::PreviewStrip(PreviewStripOptions options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("previewStrip"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const bool vertical = m_options.axis == Qt::Vertical;
    if (m_options.scrollable) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("previewStripScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // The column is as wide as its cards; the wheel and the drag scroll it.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_content = new QWidget();
        m_content->setObjectName(QStringLiteral("previewStripContent"));
        auto* box = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, m_content);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        m_layout = box;
        m_scroll->setWidget(m_content);
        outer->addWidget(m_scroll);
    } else {
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("previewStripContent"));
        if (vertical) {
            auto* box = new QVBoxLayout(m_content);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            box->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            m_layout = box;
        } else {
            m_layout = new FlowLayout(m_content, 0, 0, FlowLayout::Alignment::center);
        }
        outer->addWidget(m_content);
    }
    m_trailing = new TrailingZone(m_options, this, m_content);

    m_autoScrollTimer = new QTimer(this);
    m_autoScrollTimer->setInterval(kTickMs);
    connect(m_autoScrollTimer, &QTimer::timeout, this, [this] { guarded(this, [&] { autoScrollTick(); }); });

    m_previous = HoroscopeManager::horoscopes();
    QPointer<PreviewStrip> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->syncWithManager(); });
    });
    m_onClose = HoroscopeManager::onClose().listen([self](const HoroscopePtr&) {
        if (!self)
            return;
        guarded(self, [&] {
            self->syncWithManager();
            if (const HoroscopePtr current = HoroscopeManager::current())
                self->doScroll(current);
        });
    });
    m_onSwitch = HoroscopeManager::onSwitch().listen([self](const SwitchEvent& e) {
        if (!self)
            return;
        guarded(self, [&] {
            self->syncWithManager();
            self->doScroll(e.horoscope);
        });
    });
    m_onOpen = HoroscopeManager::onOpen().listen([self](const HoroscopeOpenEvent& e) {
        if (!self)
            return;
        guarded(self, [&] {
            self->syncWithManager();
            self->doScroll(e.horoscope);
        });
    });
    m_onSaved = Events::on([self](const Event& e) {
        if (self && e.name == QLatin1String("horoscope.saved"))
            guarded(self, [&] { self->rebuild(); });
    });
    rebuild();
}

PreviewStrip::~PreviewStrip()
{
    stopAutoScroll();
    if (m_drag.copy)
        delete m_drag.copy;
}

StripUnit* PreviewStrip::unitOf(const HoroscopePtr& chart) const
{
    return chart ? m_units.value(chart.get()) : nullptr;
}

void PreviewStrip::syncWithManager()
{
    const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
    auto isOpen = [&](const Horoscope* h) {
        return std::any_of(open.begin(), open.end(), [h](const HoroscopePtr& o) { return o.get() == h; });
    };
    auto leaving = [&](const Horoscope* h) {
        return std::any_of(m_leaving.begin(), m_leaving.end(), [h](const Leaving& l) { return l.chart.get() == h; });
    };
    for (qsizetype i = 0; i < m_previous.size(); ++i) {
        const HoroscopePtr& chart = m_previous.at(i);
        if (isOpen(chart.get()) || leaving(chart.get()))
            continue;
        m_entering.remove(chart.get());
        HoroscopePtr anchor;
        for (qsizetype j = i + 1; j < m_previous.size(); ++j)
            if (isOpen(m_previous.at(j).get())) {
                anchor = m_previous.at(j);
                break;
            }
        m_leaving.append({chart, anchor});
    }
    for (const HoroscopePtr& chart : open) {
        const bool seen = std::any_of(m_previous.begin(), m_previous.end(),
                                      [&](const HoroscopePtr& p) { return p.get() == chart.get(); });
        if (seen)
            continue;
        removeLeaving(chart.get());
        m_entering.insert(chart.get());
    }
    m_previous = open;
    rebuild();
}

void PreviewStrip::removeLeaving(const Horoscope* chart)
{
    m_leaving.erase(std::remove_if(m_leaving.begin(), m_leaving.end(),
                                   [chart](const Leaving& l) { return l.chart.get() == chart; }),
                    m_leaving.end());
}

void PreviewStrip::rebuild()
{
    if (m_building)
        return;
    m_building = true;
    const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
    const HoroscopePtr current = HoroscopeManager::current();
    auto isOpen = [&](const Horoscope* h) {
        return std::any_of(open.begin(), open.end(), [h](const HoroscopePtr& o) { return o.get() == h; });
    };

    struct Slot {
        HoroscopePtr chart;
        ItemState state;
        qsizetype index;
    };
    QList<Slot> entries;
    for (qsizetype i = 0; i < open.size(); ++i) {
        const HoroscopePtr& chart = open.at(i);
        for (const Leaving& l : m_leaving)
            if (l.anchor.get() == chart.get())
                entries.append({l.chart, ItemState::leaving, -1});
        entries.append({chart, m_entering.contains(chart.get()) ? ItemState::entering : ItemState::steady, i});
    }
    for (const Leaving& l : m_leaving)
        if (!l.anchor || !isOpen(l.anchor.get()))
            entries.append({l.chart, ItemState::leaving, -1});

    QPointer<PreviewStrip> self(this);
    QSet<const Horoscope*> keep;
    QList<StripUnit*> ordered;
    StripCard* newCurrentCard = nullptr;
    for (const Slot& slot : entries) {
        const Horoscope* key = slot.chart.get();
        if (keep.contains(key))
            continue;
        keep.insert(key);
        StripUnit* unit = m_units.value(key);
        if (!unit) {
            unit = new StripUnit(m_options, slot.chart, slot.state, this, m_content);
            const HoroscopePtr chart = slot.chart;
            unit->onExited = [self, key] {
                if (!self)
                    return;
                guarded(self, [&] {
                    self->removeLeaving(key);
                    self->rebuild();
                });
            };
            unit->onEntered = [self, key] {
                if (!self)
                    return;
                guarded(self, [&] {
                    self->m_entering.remove(key);
                    self->rebuild();
                });
            };
            m_units.insert(key, unit);
            if (slot.state != ItemState::leaving && current && key == current.get())
                newCurrentCard = unit->card();
        } else {
            unit->setState(slot.state);
        }
        if (slot.index >= 0)
            unit->gap()->index = slot.index;
        unit->card()->setCurrent(slot.state != ItemState::leaving && current && key == current.get());
        unit->card()->preview()->refresh();
        ordered.append(unit);
    }
    for (auto it = m_units.begin(); it != m_units.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        StripUnit* gone = it.value();
        it = m_units.erase(it);
        gone->hide();
        gone->deleteLater();
    }

    // The units in order, then the trailing zone.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (StripUnit* unit : ordered) {
        m_layout->addWidget(unit);
        unit->show();
    }
    if (auto* box = qobject_cast<QBoxLayout*>(m_layout))
        box->addWidget(m_trailing, m_options.scrollable ? 1 : 0);
    else
        m_layout->addWidget(m_trailing);
    m_trailing->show();
    m_trailingTarget = open.size();
    m_trailing->index = m_trailingTarget;
    m_layout->invalidate();

    // The current card takes the keyboard when it first shows and nothing else holds it.
    if (newCurrentCard && isVisible() && window() && !window()->focusWidget())
        newCurrentCard->setFocus(Qt::OtherFocusReason);
    m_building = false;
}

QList<HoroscopePtr> PreviewStrip::displayed() const
{
    QList<HoroscopePtr> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* unit = dynamic_cast<StripUnit*>(m_layout->itemAt(i)->widget()))
            out.append(unit->chart());
    return out;
}

bool PreviewStrip::isLeaving(const HoroscopePtr& chart) const
{
    const StripUnit* unit = unitOf(chart);
    return unit && unit->state() == ItemState::leaving;
}

bool PreviewStrip::isEntering(const HoroscopePtr& chart) const
{
    return chart && m_entering.contains(chart.get());
}

double PreviewStrip::unitValue(const HoroscopePtr& chart) const
{
    const StripUnit* unit = unitOf(chart);
    return unit ? unit->value() : -1.0;
}

QWidget* PreviewStrip::cardOf(const HoroscopePtr& chart) const
{
    StripUnit* unit = unitOf(chart);
    return unit ? unit->card() : nullptr;
}

HoroscopePreview* PreviewStrip::previewOf(const HoroscopePtr& chart) const
{
    StripUnit* unit = unitOf(chart);
    return unit ? unit->card()->preview() : nullptr;
}

QWidget* PreviewStrip::gapZoneOf(const HoroscopePtr& chart) const
{
    StripUnit* unit = unitOf(chart);
    return unit ? unit->gap() : nullptr;
}

QWidget* PreviewStrip::trailingZone() const
{
    return m_trailing;
}

QWidget* PreviewStrip::dragCopy() const
{
    return m_drag.copy;
}

QWidget* PreviewStrip::hoverZone() const
{
    return m_drag.hover && m_drag.hover->isHovered() ? m_drag.hover.data() : nullptr;
}

void PreviewStrip::moveTo(const HoroscopePtr& chart, qsizetype target)
{
    const QList<HoroscopePtr>& list = HoroscopeManager::horoscopes();
    qsizetype from = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).get() == chart.get()) {
            from = i;
            break;
        }
    if (from < 0)
        return;
    // A zone built before a chart closed can aim past the end.
    qsizetype to = std::clamp<qsizetype>(target, 0, list.size());
    if (from < to)
        --to;
    if (to == from)
        return;
    HoroscopeManager::reorder(from, to);
    rebuild();
}

void PreviewStrip::combine(const HoroscopePtr& target, const HoroscopePtr& dragged)
{
    const auto first = std::dynamic_pointer_cast<RadixHoroscope>(target);
    const auto second = std::dynamic_pointer_cast<RadixHoroscope>(dragged);
    if (!first || !second || first == second)
        return;
    auto pair = std::make_shared<SynastryHoroscope>(*first, *second);
    pair->paintMode = SynastryPaintMode::innerOuter;
    HoroscopeManager::add(pair);
    if (m_options.onSelect)
        m_options.onSelect(pair);
}

void PreviewStrip::select(const HoroscopePtr& chart)
{
    const HoroscopePtr current = HoroscopeManager::current();
    if (!chart || chart == current)
        return;
    HoroscopeManager::switchTo(chart, current);
    if (m_options.onSelect)
        m_options.onSelect(chart);
}

void PreviewStrip::closeChart(const HoroscopePtr& chart)
{
    HoroscopeManager::close(chart);
}

void PreviewStrip::doScroll(const HoroscopePtr& chart)
{
    if (!m_options.scrollable || !chart)
        return;
    QPointer<PreviewStrip> self(this);
    QTimer::singleShot(0, this, [self, chart] {
        if (!self)
            return;
        guarded(self, [&] {
            StripUnit* unit = self->unitOf(chart);
            if (!unit || unit->state() == ItemState::leaving)
                return;
            const bool vertical = self->m_options.axis == Qt::Vertical;
            QScrollBar* bar = vertical ? self->m_scroll->verticalScrollBar() : self->m_scroll->horizontalScrollBar();
            self->m_content->layout()->activate();
            const QWidget* card = unit->card();
            const QPoint at = card->mapTo(self->m_content, QPoint(0, 0));
            const double viewport = vertical ? self->m_scroll->viewport()->height() : self->m_scroll->viewport()->width();
            const double extent = vertical ? card->height() : card->width();
            const double start = vertical ? at.y() : at.x();
            const int target = std::clamp(int(std::lround(start - kScrollAlignment * (viewport - extent))), 0,
                                          bar->maximum());
            if (self->m_scrollAnimation) {
                self->m_scrollAnimation->stop();
                self->m_scrollAnimation->deleteLater();
                self->m_scrollAnimation = nullptr;
            }
            const int ms = animationMs(std::chrono::milliseconds(kScrollMs));
            if (ms <= 0 || bar->value() == target) {
                bar->setValue(target);
                return;
            }
            auto* animation = new QVariantAnimation(self);
            animation->setDuration(ms);
            animation->setEasingCurve(easeInOutCubic());
            animation->setStartValue(bar->value());
            animation->setEndValue(target);
            QPointer<QScrollBar> b(bar);
            connect(animation, &QVariantAnimation::valueChanged, self, [b](const QVariant& v) {
                if (b)
                    b->setValue(v.toInt());
            });
            self->m_scrollAnimation = animation;
            animation->start();
        });
    });
}

DropZone* PreviewStrip::zoneAt(const QPointF& globalPos) const
{
    const QPoint global = globalPos.toPoint();
    if (m_scroll) {
        const QWidget* viewport = m_scroll->viewport();
        if (!viewport->rect().contains(viewport->mapFromGlobal(global)))
            return nullptr;
    }
    auto hit = [&](DropZone* zone) {
        return zone->isVisible() && zone->rect().contains(zone->mapFromGlobal(global));
    };
    for (StripUnit* unit : m_units) {
        if (unit->state() == ItemState::leaving)
            continue;
        if (hit(unit->card()))
            return unit->card();
        if (hit(unit->gap()))
            return unit->gap();
    }
    return hit(m_trailing) ? m_trailing : nullptr;
}

void PreviewStrip::setHover(DropZone* zone)
{
    if (zone == m_drag.hover)
        return;
    if (m_drag.hover)
        m_drag.hover->setHovered(false);
    m_drag.hover = zone;
    if (zone)
        zone->setHovered(zone->accepts(m_drag.chart));
}

void PreviewStrip::beginDrag(StripCard* card, const QPointF& globalPos)
{
    if (m_drag.chart || !card)
        return;
    m_drag.chart = card->chart();
    m_drag.card = card;
    card->setDragging(true);
    QWidget* top = window();
    auto* copy = new DragCopy(m_drag.chart, m_options, top);
    m_drag.copy = copy;
    copy->show();
    copy->raise();
    dragMove(globalPos);
}

void PreviewStrip::dragMove(const QPointF& globalPos)
{
    if (!m_drag.chart)
        return;
    if (m_drag.copy) {
        QWidget* top = m_drag.copy->parentWidget();
        m_drag.copy->move(top->mapFromGlobal(globalPos.toPoint()) - QPoint(DragCopy::kShadow, DragCopy::kShadow));
        m_drag.copy->raise();
    }
    setHover(zoneAt(globalPos));
    onAutoScroll(globalPos);
}

void PreviewStrip::endDrag(const QPointF& globalPos, bool drop)
{
    if (!m_drag.chart)
        return;
    stopAutoScroll();
    DropZone* zone = drop ? zoneAt(globalPos) : nullptr;
    const HoroscopePtr chart = m_drag.chart;
    if (m_drag.card)
        m_drag.card->setDragging(false);
    if (m_drag.copy) {
        m_drag.copy->hide();
        m_drag.copy->deleteLater();
    }
    setHover(nullptr);
    m_drag = {};
    if (!zone || !zone->accepts(chart))
        return;
    if (zone->kind() == DropZone::Kind::card)
        combine(static_cast<StripCard*>(zone)->chart(), chart);
    else
        moveTo(chart, zone->index);
}

void PreviewStrip::onAutoScroll(const QPointF& globalPos)
{
    if (!m_scroll)
        return;
    const bool vertical = m_options.axis == Qt::Vertical;
    const QScrollBar* bar = vertical ? m_scroll->verticalScrollBar() : m_scroll->horizontalScrollBar();
    if (!bar || width() <= 0 || height() <= 0)
        return;
    const QRect area(m_scroll->mapToGlobal(QPoint(0, 0)), m_scroll->size());
    int direction = 0;
    if (vertical) {
        if (globalPos.y() < area.top() + kEdge)
            direction = -1;
        else if (globalPos.y() > area.top() + area.height() - kEdge)
            direction = 1;
    } else {
        if (globalPos.x() < area.left() + kEdge)
            direction = -1;
        else if (globalPos.x() > area.left() + area.width() - kEdge)
            direction = 1;
    }
    if (direction == m_autoScrollDirection)
        return;
    m_autoScrollDirection = direction;
    m_autoScrollTimer->stop();
    if (direction != 0)
        m_autoScrollTimer->start();
}

void PreviewStrip::autoScrollTick()
{
    if (!m_scroll)
        return;
    QScrollBar* bar = m_options.axis == Qt::Vertical ? m_scroll->verticalScrollBar() : m_scroll->horizontalScrollBar();
    const int next = std::clamp(bar->value() + m_autoScrollDirection * kTickStep, 0, bar->maximum());
    if (next != bar->value())
        bar->setValue(next);
}

void PreviewStrip::stopAutoScroll()
{
    if (m_autoScrollTimer)
        m_autoScrollTimer->stop();
    m_autoScrollDirection = 0;
}

void PreviewStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

} // namespace orvelle
