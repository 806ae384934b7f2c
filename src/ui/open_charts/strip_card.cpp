/*
 * Shows one open chart as a card and turns mouse and key input into calls on the strip, which does
 * the selecting, closing, moving and pairing. A left press only arms the card; the moves after it
 * decide between a drag, reported through beginDrag, dragMove and endDrag, and a click, settled at
 * release. As a drop zone the card takes a radix chart to pair with its own and shows an overlay
 * while hovered. A leaving card takes no drops and ignores its own keys while it goes.
 */
#include "ui/open_charts/strip_card.h"

#include "ui/open_charts/horoscope_preview.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/open_charts/strip_card_overlay.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QVBoxLayout>

namespace orvelle::strip_detail {

StripCard::StripCard(const PreviewStripOptions& options, HoroscopePtr chart, PreviewStrip* strip, QWidget* parent)
    : DropZone(Kind::card, strip, parent), m_chart(std::move(chart))
{
    setObjectName(QStringLiteral("stripCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    HoroscopePreview::Options o;
    o.size = options.previewSize;
    // The name's row lends most of the field's padding at its sides: two words of a name fit
    // beside the close button on the strip's narrow card.
    o.titleReach = options.showDetails ? 0 : kTitleReach;
    // The reach is taken off the side margins only: 15 - 6 = 9 on a narrow card, the full 15 with
    // details.
    layout->setContentsMargins(15 - o.titleReach, 15, 15 - o.titleReach, 15);
    o.showClose = true;
    o.showDetails = options.showDetails;
    o.onClose = options.onClose;
    o.color = options.textColor;
    m_preview = new HoroscopePreview(m_chart, o, this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_overlay = new CardOverlay(this);
}

void StripCard::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void StripCard::setLeaving(bool leaving)
{
    m_leaving = leaving;
    // A closing card also gives up the current mark. Nothing here stops a later setCurrent(true),
    // so set the leaving state last.
    if (leaving)
        setCurrent(false);
}

void StripCard::setDragging(bool dragging)
{
    if (dragging) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.3);
        setGraphicsEffect(effect);
    } else {
        // Qt deletes the installed effect when it is replaced, so the card keeps no pointer to it.
        setGraphicsEffect(nullptr);
    }
}

bool StripCard::accepts(const HoroscopePtr& dragged) const
{
    // A pair needs two different radix charts, so a null chart, the card's own chart or any other
    // kind on either side is refused.
    return !m_leaving && dragged && dragged.get() != m_chart.get() &&
           std::dynamic_pointer_cast<RadixHoroscope>(dragged) && std::dynamic_pointer_cast<RadixHoroscope>(m_chart);
}

void StripCard::setHovered(bool hovered)
{
    DropZone::setHovered(hovered);
    // Geometry is set again before showing, and raise() puts the overlay above the preview, its
    // sibling.
    m_overlay->setGeometry(rect());
    m_overlay->setVisible(hovered);
    if (hovered)
        m_overlay->raise();
}

bool StripCard::overlayShown() const
{
    return m_overlay->isVisible();
}

void StripCard::paintEvent(QPaintEvent*)
{
    const bool ring = showsKeyFocus();
    if (!m_current && !ring)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = ThemeData::current();
    if (m_current) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.primaryColor);
        // The field is inset by 5, while the ring's 2 px line around 1.5 covers 0.5 to 2.5, which
        // leaves a gap between the two.
        p.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 10, 10);
    }
    if (ring) {
        // Outside the current card's field, in the cards' own text colour, so it shows on both.
        const QColor ink = m_preview->textColor();
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 13, 13);
    }
}

void StripCard::resizeEvent(QResizeEvent* event)
{
    DropZone::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void StripCard::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressPos = e->globalPosition();
    } else if (e->button() == Qt::MiddleButton) {
        m_middle = true;
    }
    // Accepting keeps the press from passing on to the parent widget.
    e->accept();
}

void StripCard::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    const QPointF global = e->globalPosition();
    guarded(this, [&] {
        if (!m_dragging) {
            // Small jitters stay a click: with a start distance of 10, a move of 6 across and 3
            // down counts 9 and starts nothing.
            if ((global - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return;
            m_dragging = true;
            // The move that crosses the threshold only begins the drag, at the present pointer
            // position; dragMove gets the moves that follow.
            m_strip->beginDrag(this, global);
            return;
        }
        m_strip->dragMove(global);
    });
}

void StripCard::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF global = e->globalPosition();
    if (e->button() == Qt::LeftButton && m_pressed) {
        // The flags are cleared before the strip is called, so an event arriving during the call
        // finds the card idle.
        m_pressed = false;
        if (m_dragging) {
            m_dragging = false;
            QPointer<PreviewStrip> strip(m_strip);
            // A drag ends wherever the button is released; only a click has to end inside the
            // card.
            guarded(this, [&] { strip->endDrag(global); });
        } else if (rect().contains(e->position().toPoint())) {
            // The local copy keeps the chart alive through the call, even if the card and its
            // m_chart go meanwhile.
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

void StripCard::keyPressEvent(QKeyEvent* e)
{
    // Keypad keys carry a modifier of their own; masking it lets the keypad's Enter and arrows
    // count as unmodified.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const HoroscopePtr chart = m_chart;
    if (mods == Qt::NoModifier && !m_leaving) {
        switch (e->key()) {
        case Qt::Key_Delete:
            guarded(this, [&] { m_strip->closeChart(chart); });
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            guarded(this, [&] { m_strip->choose(chart); });
            e->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            // Left and Up both mean the previous card, so the same keys work in a column, a row or
            // a wrap.
            const int step = e->key() == Qt::Key_Left || e->key() == Qt::Key_Up ? -1 : 1;
            guarded(this, [&] { m_strip->focusNeighbour(chart, step); });
            e->accept();
            return;
        }
        default:
            break;
        }
    }
    DropZone::keyPressEvent(e);
}

void StripCard::focusInEvent(QFocusEvent* e)
{
    // The window coming back to the front gives the keys back as they came.
    if (e->reason() != Qt::ActiveWindowFocusReason)
        m_keyFocus = e->reason() != Qt::MouseFocusReason;
    update();
    DropZone::focusInEvent(e);
}

void StripCard::focusOutEvent(QFocusEvent* e)
{
    // m_keyFocus stays as it was; showsKeyFocus() also asks for hasFocus(), so this repaint drops
    // the ring and the window's return can restore it.
    update();
    DropZone::focusOutEvent(e);
}

} // namespace orvelle::strip_detail
