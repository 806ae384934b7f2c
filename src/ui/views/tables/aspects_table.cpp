/*
 * Switches between the one-chart grid and the cross grid and keeps the choice in step with the
 * wheel. The segment controller holds the chosen index: a press on the bar writes it, its change
 * signal picks m_result and passes the mode to the wheel, and the wheel's events write it back.
 * All paths end in rebuild, at once or when the table is next shown, which creates, updates or
 * drops the grids and then relabels and places the bar. At most one of the two grid pointers is
 * set after a rebuild.
 */
#include "ui/views/tables/aspects_table.h"

#include "core/app.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/views/pair_labels.h"
#include "ui/views/result_switcher.h"
#include "ui/views/tables/aspects_detailed_table.h"
#include "ui/views/tables/aspects_synastry_table.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>

namespace orvelle {

// ---------------------------------------------------------------------------------------------
// SegmentBar

SegmentBar::SegmentBar(SegmentController* segments, QWidget* parent)
    : QWidget(parent), m_segments(segments), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("aspectsSegmentBar"));
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // The thumb's position is a fractional segment index, so 0.5 lies halfway between the first
    // two segments. Each animation step stores it and repaints.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thumb = v.toDouble();
        update();
    });
    // No labels are set yet, so the start is limited to the three possible segments instead of the
    // shown ones.
    m_thumb = std::clamp(m_segments->value().value_or(0), 0, 2);
}

void SegmentBar::setLabels(const QStringList& labels)
{
    m_labels = labels;
    // The labels must be stored first, because both the width and the limit in follow() are read
    // from them. If the third label goes while the controller holds 2, the thumb moves to segment
    // 1 and the controller keeps its 2.
    sizeSegments();
    follow();
    update();
}

void SegmentBar::setRoom(int width)
{
    if (width == m_room)
        return;
    m_room = width;
    sizeSegments();
}

QFont SegmentBar::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

// With three labels, the longest 120 px wide, a segment wants 136. A room of 400 allows (400 - 12)
// / 3 = 129, so the bar becomes 399 wide. The least width comes last and beats the room: at 300
// the segments stay 105 and the bar is 327 wide.
void SegmentBar::sizeSegments()
{
    // Names are cut only where even the widest segment, or the host's width, cannot hold them.
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    // The 16 is the 8 px of padding that paintEvent leaves on either side of the text; the two
    // must agree or labels that fit would be cut.
    for (const QString& label : std::as_const(m_labels))
        widest = std::max(widest, metrics.horizontalAdvance(label) + 16);
    int most = kWidestSegment;
    if (m_room > 0 && !m_labels.isEmpty())
        most = std::min(most, (m_room - 12) / int(m_labels.size()));
    m_segment = std::max(int(kSegmentWidth), std::min(widest, most));
    setFixedSize(sizeHint());
}

QSize SegmentBar::sizeHint() const
{
    return {int(m_labels.size()) * m_segment + 12, kHeight};
}

QRect SegmentBar::segmentRect(int index) const
{
    const int top = (kHeight - kBarHeight) / 2;
    return QRect(6 + index * m_segment, top, m_segment, kBarHeight);
}

void SegmentBar::follow()
{
    const int last = std::max(0, int(m_labels.size()) - 1);
    const double target = std::clamp(m_segments->value().value_or(0), 0, last);
    // Stopping first leaves m_thumb where the running slide had brought it, and the next slide
    // starts from there without a jump.
    m_slide->stop();
    const auto duration = App::animationDuration(std::chrono::milliseconds(200));
    // With animations off, the bar hidden or the thumb already in place, the position is set
    // directly.
    if (duration.count() <= 0 || !isVisible() || target == m_thumb) {
        m_thumb = target;
        update();
        return;
    }
    m_slide->setDuration(int(duration.count()));
    m_slide->setStartValue(m_thumb);
    m_slide->setEndValue(target);
    m_slide->start();
}

void SegmentBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) {
            // The thumb isn't moved here. The controller's change signal reaches the table, which
            // calls follow().
            m_segments->setValue(i);
            return;
        }
}

void SegmentBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = ThemeData::current();
    const QPalette& pal = palette();
    // The backdrop: the card colour over whatever lies beneath, rounded by 8.
    QColor backdrop = theme.cardColor;
    backdrop.setAlpha(200);
    p.setPen(Qt::NoPen);
    p.setBrush(backdrop);
    p.drawRoundedRect(QRectF(rect()), 8, 8);

    const QRectF bar = QRectF(segmentRect(0).topLeft(), QSizeF(m_labels.size() * m_segment, kBarHeight));
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(QPalette::Button));
    // The half pixel inset puts the 1 px frame on whole pixels, which keeps it sharp under
    // antialiasing.
    p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QRectF thumb(bar.left() + 2 + m_thumb * m_segment, bar.top() + 2, m_segment - 4, kBarHeight - 4);
    // The selection in a tint of the primary colour: the card and button colours match.
    QColor selection = theme.primaryColor;
    selection.setAlpha(48);
    p.setPen(Qt::NoPen);
    p.setBrush(selection);
    p.drawRoundedRect(thumb, 7, 7);

    const QFont font = labelFont();
    p.setFont(font);
    const QFontMetrics metrics(font);
    // The text is drawn after the thumb, so the tint lies beneath it.
    p.setPen(pal.color(QPalette::ButtonText));
    for (int i = 0; i < m_labels.size(); ++i)
        p.drawText(QRectF(segmentRect(i)).adjusted(8, 0, -8, 0), Qt::AlignCenter,
                   metrics.elidedText(m_labels[i], Qt::ElideRight, m_segment - 16));
}

// ---------------------------------------------------------------------------------------------
// AspectsTable

AspectsTable::AspectsTable(QWidget* parent)
    : tables::TableView(parent),
      m_segments(new SegmentController(AstrogramController::instance().synastryPaintMode().index(), this))
{
    setObjectName(QStringLiteral("aspectsTable"));
    m_bar = new SegmentBar(m_segments, this);
    m_result = firstResult();

    QPointer<AspectsTable> self(this);
    connect(m_segments, &SegmentController::changed, this, [this] { guarded(this, [&] { onSegmentChanged(); }); });
    // The listeners hold a QPointer and test it, so a call that comes after the table is gone does
    // nothing.
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr& chart) {
        // The table shows the current chart, whatever other open chart changed.
        if (self && chart == HoroscopeManager::current())
            guarded(self, [&] {
                self->m_result = resultOf(chart);
                self->refresh();
            });
    });
    // The change notice that follows a switch rebuilds.
    m_onSwitch = HoroscopeManager::onSwitch().listen([self](const SwitchEvent& e) {
        if (self)
            guarded(self, [&] { self->m_result = resultOf(e.horoscope); });
    });
    m_onEvent = Events::on([self](const Event& e) {
        if (self)
            guarded(self, [&] { self->onEvent(e); });
    });
    // The table isn't visible yet, so refresh() would only mark it stale; the direct call creates
    // the grid and the bar's labels now.
    guarded(this, [&] { rebuild(); });
}

AspectsTable::~AspectsTable() = default;

std::optional<CalculationResult> AspectsTable::resultOf(const HoroscopePtr& chart)
{
    if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart))
        return radix->result;
    // The pair's own paint mode decides here, unlike in firstResult(), which gives the inner chart
    // in every mode. A null chart fails both casts and gives no result.
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart))
        return pair->paintMode == SynastryPaintMode::outerInner ? pair->outer->result : pair->inner->result;
    return std::nullopt;
}

std::optional<CalculationResult> AspectsTable::firstResult()
{
    const HoroscopePtr current = AstrogramController::instance().currentChart();
    if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(current))
        return radix->result;
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current))
        return pair->inner->result;
    return std::nullopt;
}

std::optional<CalculationResult> AspectsTable::outerResult()
{
    const HoroscopePtr current = AstrogramController::instance().currentChart();
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current))
        return pair->outer->result;
    return AstrogramController::instance().outerResult();
}

void AspectsTable::onSegmentChanged()
{
    auto& wheel = AstrogramController::instance();
    const int index = m_segments->value().value_or(0);
    const HoroscopePtr current = AstrogramController::instance().currentChart();
    const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current);
    if (pair) {
        // Index 2 takes the outer result too. It is what the one-chart grid shows when the cross
        // grid can't be offered.
        m_result = index != 0 ? pair->outer->result : pair->inner->result;
    } else {
        // Without a second chart on the wheel the first chart's grid stays.
        const auto outer = wheel.outerResult();
        m_result = index != 0 && outer ? outer : firstResult();
    }
    // A segment that follows the wheel's own change finds the wheel built in that mode already,
    // and the change's announcement refreshes the grid; a press is shown at once.
    const SynastryPaintMode mode = SynastryPaintMode::fromIndex(std::clamp(index, 0, 2));
    // This has to be read before the mode is set, since afterwards the two would match in either
    // case.
    const bool followsWheel = wheel.synastryPaintMode() == mode;
    if (!followsWheel)
        wheel.setSynastryPaintMode(mode);
    // Stored in the pair so that resultOf() picks the matching chart on a later change or switch.
    if (pair)
        pair->paintMode = wheel.synastryPaintMode();
    m_bar->follow();
    if (followsWheel)
        refresh();
    else
        rebuild();
    // Following the wheel's own announcement, announcing again would only rebuild the page twice.
    if (!m_following)
        Events::trigger(QStringLiteral("astrogram.changed"));
}

void AspectsTable::onEvent(const Event& e)
{
    if (e.name == QLatin1String("revolution")) {
        // The event may carry a plain result or an optional one. Anything else leaves the payload
        // empty, and the first chart is shown.
        std::optional<CalculationResult> payload;
        if (const auto* r = e.as<CalculationResult>())
            payload = *r;
        else if (const auto* o = e.as<std::optional<CalculationResult>>())
            payload = *o;
        m_result = m_segments->value().value_or(0) != 0 && payload ? payload : firstResult();
        refresh();
    } else if (e.name == QLatin1String("astrogram.changed")) {
        // A change of the value runs the segment change, which follows quietly.
        m_following = true;
        m_segments->setValue(AstrogramController::instance().synastryPaintMode().index());
        m_following = false;
        refresh();
    } else if (e.name == QLatin1String("frame.closed")) {
        m_result = firstResult();
        refresh();
    }
}

void AspectsTable::refresh()
{
    // Behind the wheel's tab the grid would be built on every change of the wheel; it is built
    // when it is shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    rebuild();
}

void AspectsTable::showEvent(QShowEvent* event)
{
    tables::TableView::showEvent(event);
    if (m_stale)
        guarded(this, [&] { rebuild(); });
}

void AspectsTable::rebuild()
{
    m_stale = false;
    const bool two = tables::showsTwoCharts();
    const PairLabels labels = pairLabels(AstrogramController::instance(), AstrogramController::instance().currentChart());
    const std::optional<CalculationResult> first = firstResult();
    const std::optional<CalculationResult> outer = outerResult();
    // The cross grid needs the second chart; without it the third segment is not offered.
    const bool crossOffered = two && outer.has_value() && first.has_value();
    const bool cross = crossOffered && m_segments->value() == 2;

    if (cross) {
        // The lists hold pointers to the points. While the results keep the same point objects,
        // set() finds nothing replaced and skips the computation.
        SynastryGridPoints points{first->planets, outer->planets, first->ASC, outer->ASC, first->MC, outer->MC};
        if (m_detailed) {
            // The deletion waits for the event loop, so the old grid is hidden at once and its
            // pointer cleared.
            m_detailed->deleteLater();
            m_detailed->hide();
            m_detailed = nullptr;
        }
        if (!m_synastry) {
            m_synastry = new AspectsSynastryTable(labels.first, labels.second, points, this);
            // A child made after its parent is on screen stays hidden until it is shown
            // explicitly.
            m_synastry->show();
        } else {
            m_synastry->set(labels.first, labels.second, points);
        }
    } else {
        if (m_synastry) {
            m_synastry->deleteLater();
            m_synastry->hide();
            m_synastry = nullptr;
        }
        // The chosen result comes first, then the first chart's. With neither, no new grid is
        // made.
        const std::optional<CalculationResult> shown = m_result ? m_result : first;
        if (shown) {
            if (!m_detailed) {
                m_detailed = new AspectsDetailedTable(*shown, this);
                m_detailed->show();
            } else {
                m_detailed->setResult(*shown);
            }
        }
    }
    // The bar takes 35 px from y = 66 and so ends at 101; a margin of 136 leaves another 35 px
    // below it. Without a bar, the grid starts at 66 itself.
    if (ZoomableGrid* grid = m_synastry ? static_cast<ZoomableGrid*>(m_synastry) : m_detailed)
        grid->setTopMargin(two ? 136 : 66);

    QStringList segmentLabels{labels.first, labels.second};
    if (crossOffered)
        segmentLabels << Texts::pick(QStringLiteral("Összevetés"), QStringLiteral("Synastry")).toLower();
    m_bar->setLabels(segmentLabels);
    m_bar->setVisible(two);
    // Comes last, as a new grid has no geometry yet and new labels may have changed the bar's
    // width.
    placeChildren();
}

void AspectsTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void AspectsTable::placeChildren()
{
    if (m_detailed)
        m_detailed->setGeometry(rect());
    if (m_synastry)
        m_synastry->setGeometry(rect());
    // The room is set before the move because it can resize the bar, and the centring uses the new
    // width: a bar of 327 in 800 starts at 236.
    m_bar->setRoom(width());
    m_bar->move((width() - m_bar->width()) / 2, 66);
    // A grid created later than the bar would lie above it and take its presses.
    m_bar->raise();
}

} // namespace orvelle
