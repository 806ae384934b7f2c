/*
 * Keeps three toggle buttons in step with a shared flag array and the wheel's paint mode, on top
 * of a blurred picture of the wheel. A press rewrites the flags, sets the mode, refits the wheel
 * if the mode changed, raises the event and ends in refresh(), which takes the labels from the
 * current chart and the checked states from the flags. Requests for a new picture from the
 * controller, the wheel and the widget's own events go through scheduleBackdrop(), which merges
 * them into one queued capture. No picture is taken until setBackdropSource() has named a widget.
 */
#include "ui/views/synastry_switcher.h"

#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/views/pair_labels.h"
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "wheel/astrogram.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

// A given flag list is shared, so presses write into the caller's object. A null one is replaced
// by a private list with the second toggle on.
SynastrySwitcher::SynastrySwitcher(SynastryToggleButtonsPtr synastryToggleButtons, AstrogramController* controller,
                                   QWidget* parent)
    : QWidget(parent),
      m_flags(synastryToggleButtons ? std::move(synastryToggleButtons)
                                    : std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false})),
      m_controller(controller)
{
    setObjectName(QStringLiteral("synastrySwitcher"));
    // Toggle buttons of the theme; this group's own size, weight and corners.
    setStyleSheet(QStringLiteral("#synastrySwitcher QPushButton { border-radius: 5px; font-size: 14px; font-weight: 400; }"));
    // The group stands on a blur of the wheel beneath it, kept in step with the wheel.
    m_backdrop = new BackdropOverlay(this, BackdropOptions{QColor(Qt::transparent), kBackdropSigma});
    m_backdrop->setObjectName(QStringLiteral("synastryBackdrop"));
    // The overlay is only a picture: it lets the mouse through and is lowered so that it stays
    // under the buttons.
    m_backdrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_backdrop->lower();
    connect(m_controller, &AstrogramController::changed, this, &SynastrySwitcher::scheduleBackdrop);
    connect(m_controller, &AstrogramController::transformChanged, this, &SynastrySwitcher::scheduleBackdrop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setFixedSize(buttonWidth, buttonHeight);
        button->setFont(font);
        button->setProperty("role", QStringLiteral("toggle"));
        button->setFocusPolicy(Qt::NoFocus);
        // Bound to clicked, not toggled: setChecked() in refresh() emits only toggled, so
        // refreshing never counts as a press.
        connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    // Comes last because it reads the font of the first button and writes to all three.
    refresh();
}

void SynastrySwitcher::refresh()
{
    const PairLabels labels = pairLabels(*m_controller, m_controller->currentChart());
    m_labels = {labels.first, labels.second, Texts::pick(QStringLiteral("Mindkettő"), QStringLiteral("Both")).toLower()};
    // Names are cut only where even the widest button cannot hold them.
    const QFontMetrics metrics(m_buttons[0]->font());
    int width = buttonWidth;
    for (const QString& label : m_labels)
        width = std::max(width, metrics.horizontalAdvance(label) + 16);
    // One width serves all three buttons: a longest label of 100 pixels gives 116, one of 200
    // gives 216, cut to 160.
    width = std::min(width, int(widestButton));
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = m_buttons[size_t(i)];
        button->setFixedWidth(width);
        // At the full 160 pixels the text gets 146; the tooltip keeps the whole name.
        button->setText(metrics.elidedText(m_labels[size_t(i)], Qt::ElideRight, width - 14));
        button->setToolTip(m_labels[size_t(i)]);
        button->setChecked((*m_flags)[size_t(i)]);
    }
    // The wheel beneath may have been drawn afresh with the new state.
    scheduleBackdrop();
}

// The source is held weakly, so a destroyed wheel simply ends the pictures. The unique connection
// allows the same wheel to be set again without a second signal per drawing.
void SynastrySwitcher::setBackdropSource(QWidget* source)
{
    m_backdropSource = source;
    if (auto* wheel = qobject_cast<Astrogram*>(source))
        connect(wheel, &Astrogram::drawn, this, &SynastrySwitcher::scheduleBackdrop, Qt::UniqueConnection);
    scheduleBackdrop();
}

void SynastrySwitcher::scheduleBackdrop()
{
    // Many changes in one turn of the event loop (a fit animating) give one picture.
    if (m_backdropPending)
        return;
    m_backdropPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the capture, so that a request arriving during it queues another picture
        // instead of being lost.
        m_backdropPending = false;
        updateBackdrop();
    }, Qt::QueuedConnection);
}

void SynastrySwitcher::updateBackdrop()
{
    // Nothing is lost while hidden, since showEvent() asks again.
    if (!m_backdropSource || !isVisible())
        return;
    // A wheel about to be drawn afresh would be drawn (or waited for) in the picture: its picture
    // is taken once it has been drawn.
    if (auto* wheel = qobject_cast<Astrogram*>(m_backdropSource.data()); wheel && wheel->drawsAfresh())
        return;
    // The overlay is in no layout, so it is fitted to the group here, before the picture is taken.
    m_backdrop->setGeometry(rect());
    m_backdrop->capture(m_backdropSource);
}

void SynastrySwitcher::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleBackdrop();
}

// After a move a different part of the wheel lies beneath the group.
void SynastrySwitcher::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBackdrop();
}

void SynastrySwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleBackdrop();
}

void SynastrySwitcher::press(int index)
{
    *m_flags = {index == 0, index == 1, index == 2};
    // Read before the new mode is set, as the comparison below decides on the refit. Pressing the
    // selected toggle again leaves the view as the user had it.
    const SynastryPaintMode before = m_controller->synastryPaintMode();
    const SynastryPaintMode mode = index == 2   ? SynastryPaintMode::separated
                                   : index == 1 ? SynastryPaintMode::outerInner
                                                : SynastryPaintMode::innerOuter;
    m_controller->setSynastryPaintMode(mode);
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(m_controller->currentChart()))
        pair->paintMode = mode;
    if (mode != before)
        m_controller->fitScreen(QMarginsF(0, 56, 0, 0));
    Events::trigger(QStringLiteral("astrogram.changed"));
    // Also ticks the pressed button again: Qt unticks a checkable button that is clicked while
    // checked.
    refresh();
}

} // namespace orvelle
