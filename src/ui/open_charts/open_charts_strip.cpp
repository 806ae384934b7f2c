/*
 * Keeps a row or column of chart cards in step with HoroscopeManager and lets the user switch,
 * reorder and pair charts by dragging. The manager's events lead to syncWithManager, which
 * compares the open charts with the last known list and marks the differences as entering or
 * leaving. rebuild then turns the open and leaving charts into an ordered set of units, reusing
 * those that exist, so a closed chart keeps its place until its unit reports that it has gone. A
 * drag goes through beginDrag, dragMove and endDrag, which share m_drag and end in moveTo or
 * combine. Units are keyed by the chart's address, so two charts with equal data remain distinct.
 */
#include "ui/open_charts/open_charts_strip.h"

#include "ui/open_charts/strip_card.h"
#include "ui/open_charts/strip_drag_copy.h"
#include "ui/open_charts/strip_gap_zone.h"
#include "ui/open_charts/strip_trailing_zone.h"
#include "ui/open_charts/strip_unit.h"

#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace orvelle {

using namespace strip_detail;

// Sets up the container, the trailing zone and the timer, then subscribes to the manager and
// builds the first units. The trailing zone has to exist before rebuild, which places it after the
// units.
PreviewStrip::PreviewStrip(PreviewStripOptions options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("previewStrip"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const bool vertical = m_options.axis == Qt::Vertical;
    // A scrollable strip lays its units in one line along the axis. Otherwise a vertical strip is
    // a plain centred column and a horizontal one wraps its cards into rows.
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

    // The charts already open count as known, so the first rebuild shows them as steady and not as
    // entering.
    m_previous = HoroscopeManager::horoscopes();
    QPointer<PreviewStrip> self(this);
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->syncWithManager(); });
    });
    // After a close the strip scrolls to whichever chart is current now; with no current chart it
    // stays where it is.
    m_onClose = HoroscopeManager::onClose().listen([self](const HoroscopePtr&) {
        if (!self)
            return;
        guarded(self, [&] {
            self->syncWithManager();
            if (const HoroscopePtr current = HoroscopeManager::current())
                self->doScroll(current);
        });
    });
    // The sync comes before the scroll, because a chart that has just been opened has no unit to
    // scroll to until rebuild has made one.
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
    // Saving doesn't change which charts are open, so no comparison is needed; rebuild refreshes
    // each card, which reads the name and the modified flag again.
    m_onSaved = Events::on([self](const Event& e) {
        if (self && e.name == QLatin1String("horoscope.saved"))
            guarded(self, [&] { self->rebuild(); });
    });
    rebuild();
}

PreviewStrip::~PreviewStrip()
{
    stopAutoScroll();
    // The copy is a child of the window and not of the strip, so it would stay on screen if the
    // strip were destroyed in the middle of a drag.
    if (m_drag.copy)
        delete m_drag.copy;
}

// Gives null for a null chart and for one without a unit, so the accessors built on it only test
// the result.
StripUnit* PreviewStrip::unitOf(const HoroscopePtr& chart) const
{
    return chart ? m_units.value(chart.get()) : nullptr;
}

// Finds what was opened and closed since the last call. Each closed chart remembers as its anchor
// the next chart after it that is still open, and rebuild puts it just before that one. If A B C D
// becomes A D, both B and C get D as anchor and are shown as A B C D while they leave. A chart
// with no open chart after it has a null anchor and goes to the end.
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
        // A chart closed while it was still entering must not keep that mark, or it would enter
        // again if reopened.
        m_entering.remove(chart.get());
        HoroscopePtr anchor;
        for (qsizetype j = i + 1; j < m_previous.size(); ++j)
            if (isOpen(m_previous.at(j).get())) {
                anchor = m_previous.at(j);
                break;
            }
        // The entry holds the chart itself, which keeps it alive, and its address valid as a key,
        // until the unit has finished leaving.
        m_leaving.append({chart, anchor});
    }
    for (const HoroscopePtr& chart : open) {
        const bool seen = std::any_of(m_previous.begin(), m_previous.end(),
                                      [&](const HoroscopePtr& p) { return p.get() == chart.get(); });
        if (seen)
            continue;
        // A chart reopened while its unit is still leaving would otherwise be listed twice. Its
        // unit is kept and turned back to entering.
        removeLeaving(chart.get());
        m_entering.insert(chart.get());
    }
    // Must be brought up to date before the next event, or the same charts would be reported as
    // opened or closed again.
    m_previous = open;
    rebuild();
}

void PreviewStrip::removeLeaving(const Horoscope* chart)
{
    m_leaving.erase(std::remove_if(m_leaving.begin(), m_leaving.end(),
                                   [chart](const Leaving& l) { return l.chart.get() == chart; }),
                    m_leaving.end());
}

// Makes the units and the layout match the open and leaving charts. It can be called at any time:
// existing units are kept and only given their new state, index and texts, so an unchanged list
// just refreshes the cards.
void PreviewStrip::rebuild()
{
    // Calls that arrive while a build is running are dropped, so the maps and the layout aren't
    // changed under the loops below.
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
    // Leaving charts go in ahead of their anchor with index -1. With A and D open and B and C
    // leaving before D, the entries are A 0, B -1, C -1, D 1.
    for (qsizetype i = 0; i < open.size(); ++i) {
        const HoroscopePtr& chart = open.at(i);
        for (const Leaving& l : m_leaving)
            if (l.anchor.get() == chart.get())
                entries.append({l.chart, ItemState::leaving, -1});
        entries.append({chart, m_entering.contains(chart.get()) ? ItemState::entering : ItemState::steady, i});
    }
    // What is left had no anchor, or its anchor has been closed in the meantime; it goes to the
    // end.
    for (const Leaving& l : m_leaving)
        if (!l.anchor || !isOpen(l.anchor.get()))
            entries.append({l.chart, ItemState::leaving, -1});

    QPointer<PreviewStrip> self(this);
    QSet<const Horoscope*> keep;
    QList<StripUnit*> ordered;
    StripCard* newCurrentCard = nullptr;
    for (const Slot& slot : entries) {
        const Horoscope* key = slot.chart.get();
        // A chart gets one unit; of repeated entries the first one counts.
        if (keep.contains(key))
            continue;
        keep.insert(key);
        StripUnit* unit = m_units.value(key);
        if (!unit) {
            unit = new StripUnit(m_options, slot.chart, slot.state, this, m_content);
            const HoroscopePtr chart = slot.chart;
            // The key is only looked up or compared here, never dereferenced, so the callback
            // needs no hold on the chart. Once the chart is off the leaving list, rebuild finds no
            // entry for it and removes the unit.
            unit->onExited = [self, key] {
                if (!self)
                    return;
                guarded(self, [&] {
                    self->removeLeaving(key);
                    self->rebuild();
                });
            };
            // With the mark removed, rebuild sets the unit to steady.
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
        // The gap's index is the place before its own chart, counted in open charts only. A
        // leaving unit keeps its old number, which does no harm since zoneAt passes over it.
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
        // The unit may be the one whose onExited callback led here, so it is deleted later and not
        // while its own code is still running.
        gone->deleteLater();
    }

    // The units in order, then the trailing zone.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (StripUnit* unit : ordered) {
        m_layout->addWidget(unit);
        unit->show();
    }
    // In a scrollable strip the trailing zone stretches over the space the cards leave, so a drop
    // anywhere past the last card moves the chart to the end.
    if (auto* box = qobject_cast<QBoxLayout*>(m_layout))
        box->addWidget(m_trailing, m_options.scrollable ? 1 : 0);
    else
        m_layout->addWidget(m_trailing);
    m_trailing->show();
    // One past the last open chart, which moveTo reads as the end.
    m_trailingTarget = open.size();
    m_trailing->index = m_trailingTarget;
    m_layout->invalidate();

    // The current card takes the keyboard when it first shows and nothing else holds it.
    if (newCurrentCard && isVisible() && window() && !window()->focusWidget())
        newCurrentCard->setFocus(Qt::OtherFocusReason);
    m_building = false;
}

// Reads the order from the layout and not from the manager, so leaving charts are included. The
// trailing zone isn't a unit and is skipped.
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

// Gives -1 when the chart has no unit.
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

// setHover also remembers a zone that refuses the dragged chart; such a zone isn't marked as
// hovered and is not returned here.
QWidget* PreviewStrip::hoverZone() const
{
    return m_drag.hover && m_drag.hover->isHovered() ? m_drag.hover.data() : nullptr;
}

// Moves a chart into a gap, where target counts the gaps before the move. In A B C D, moving A to
// gap 2, before C, gives index 1, as taking A out shifts the rest down: B A C D. Moving D to gap 1
// needs no correction and gives A D B C. The gaps on either side of a chart both lead back to its
// own place, so nothing happens.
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

// Opens a new pair chart with the card dropped on as the first and the dragged one as the second.
// Both must be RadixHoroscope and not the same chart; other drops do nothing. The two single
// charts are not closed here.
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

// Switches to another chart and then reports it. The current chart or null is ignored without a
// report; choose is the variant that reports the current one too.
void PreviewStrip::select(const HoroscopePtr& chart)
{
    const HoroscopePtr current = HoroscopeManager::current();
    if (!chart || chart == current)
        return;
    HoroscopeManager::switchTo(chart, current);
    if (m_options.onSelect)
        m_options.onSelect(chart);
}

// Choosing the current chart needs no switch but is still reported, so that an owner such as the
// preview dialog can close on it.
void PreviewStrip::choose(const HoroscopePtr& chart)
{
    if (chart && chart == HoroscopeManager::current()) {
        if (m_options.onSelect)
            m_options.onSelect(chart);
        return;
    }
    select(chart);
}

// The unit isn't removed here; the listeners set in the constructor take care of it and let it
// leave in its place.
void PreviewStrip::closeChart(const HoroscopePtr& chart)
{
    HoroscopeManager::close(chart);
}

// Moves the keyboard focus by step in the manager's order, which passes over leaving cards. It
// stops at either end without wrapping around and doesn't switch charts.
void PreviewStrip::focusNeighbour(const HoroscopePtr& chart, int step)
{
    const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
    const qsizetype at = open.indexOf(chart);
    if (at < 0)
        return;
    const qsizetype target = at + step;
    if (target < 0 || target >= open.size())
        return;
    if (QWidget* card = cardOf(open[target])) {
        card->setFocus(Qt::OtherFocusReason);
        doScroll(open[target]);
    }
}

void PreviewStrip::doScroll(const HoroscopePtr& chart)
{
    if (!m_options.scrollable || !chart)
        return;
    QPointer<PreviewStrip> self(this);
    // Waits for the event loop, since the caller has often just rebuilt the strip and the cards
    // have no final positions yet. By then the chart may have been closed, so its unit is looked
    // up afresh.
    QTimer::singleShot(0, this, [self, chart] {
        if (!self)
            return;
        guarded(self, [&] {
            StripUnit* unit = self->unitOf(chart);
            if (!unit || unit->state() == ItemState::leaving)
                return;
            const bool vertical = self->m_options.axis == Qt::Vertical;
            QScrollBar* bar = vertical ? self->m_scroll->verticalScrollBar() : self->m_scroll->horizontalScrollBar();
            // Forces any pending layout, so that the card's position is the new one.
            self->m_content->layout()->activate();
            const QWidget* card = unit->card();
            const QPoint at = card->mapTo(self->m_content, QPoint(0, 0));
            const double viewport = vertical ? self->m_scroll->viewport()->height() : self->m_scroll->viewport()->width();
            const double extent = vertical ? card->height() : card->width();
            const double start = vertical ? at.y() : at.x();
            // The alignment shares out the free space around the card: 0 puts it at the start of
            // the view, 1 at the end. With an alignment of 0.5, a card of 100 at 600 in a view of
            // 400 gives 600 - 0.5 * 300 = 450. Cards near the ends are clamped to what the bar can
            // reach.
            const int target = std::clamp(int(std::lround(start - kScrollAlignment * (viewport - extent))), 0,
                                          bar->maximum());
            // A scroll still running would keep writing its own values to the bar, so it is
            // stopped before the new one starts from the present position.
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

// Finds the drop zone under a global position, or null. In each unit the card is tried before the
// gap, and the trailing zone comes last.
DropZone* PreviewStrip::zoneAt(const QPointF& globalPos) const
{
    const QPoint global = globalPos.toPoint();
    if (m_scroll) {
        const QWidget* viewport = m_scroll->viewport();
        // A card scrolled out of view still counts as visible to Qt, so positions outside the
        // viewport are ruled out first.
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

// Moves the highlight from the old zone to the new one. Null just clears it, and while the pointer
// stays in one zone nothing is asked or repainted again.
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

// Starts a drag unless one is already running; a set m_drag.chart is what marks a running drag for
// all the drag methods.
void PreviewStrip::beginDrag(StripCard* card, const QPointF& globalPos)
{
    if (m_drag.chart || !card)
        return;
    m_drag.chart = card->chart();
    m_drag.card = card;
    card->setDragging(true);
    // The copy's parent is the window, so it isn't cut off at the strip's edge.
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
        // The copy is shifted by kShadow up and to the left, so the pointer rests on the point
        // that far inside its corner.
        m_drag.copy->move(top->mapFromGlobal(globalPos.toPoint()) - QPoint(DragCopy::kShadow, DragCopy::kShadow));
        m_drag.copy->raise();
    }
    setHover(zoneAt(globalPos));
    onAutoScroll(globalPos);
}

// Ends the drag, and with drop false only cleans up. All drag state is cleared before the move or
// the pairing, as both change the open charts and lead to a rebuild.
void PreviewStrip::endDrag(const QPointF& globalPos, bool drop)
{
    if (!m_drag.chart)
        return;
    stopAutoScroll();
    // The zone is looked up again instead of using the last hover, as edge scrolling may have
    // moved the cards under a pointer that stood still.
    DropZone* zone = drop ? zoneAt(globalPos) : nullptr;
    const HoroscopePtr chart = m_drag.chart;
    if (m_drag.card)
        m_drag.card->setDragging(false);
    if (m_drag.copy) {
        m_drag.copy->hide();
        m_drag.copy->deleteLater();
    }
    // Has to come before m_drag is reset, because it finds the highlighted zone there.
    setHover(nullptr);
    m_drag = {};
    if (!zone || !zone->accepts(chart))
        return;
    // A drop on a card pairs the two charts; a gap or the trailing zone moves the dragged one to
    // the zone's index.
    if (zone->kind() == DropZone::Kind::card)
        combine(static_cast<StripCard*>(zone)->chart(), chart);
    else
        moveTo(chart, zone->index);
}

// Starts, turns or stops the edge scrolling according to the pointer. If kEdge were 40, a strip
// from 100 to 500 would scroll back above 140 and forward below 460; positions beyond the strip
// count as well.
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
    // Called on each pointer move. Restarting the timer every time would keep putting off its next
    // tick, so it is touched only when the direction changes.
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
    // At either end the value stays put, but the timer runs on until the pointer leaves the edge
    // or the drag ends.
    const int next = std::clamp(bar->value() + m_autoScrollDirection * kTickStep, 0, bar->maximum());
    if (next != bar->value())
        bar->setValue(next);
}

void PreviewStrip::stopAutoScroll()
{
    if (m_autoScrollTimer)
        m_autoScrollTimer->stop();
    // Without this reset, a later drag to the same edge would look like no change of direction and
    // never start the timer.
    m_autoScrollDirection = 0;
}

void PreviewStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A rebuild refreshes the kept cards, so their texts are read again in the new language.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

} // namespace orvelle
