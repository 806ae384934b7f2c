#include "ui/views/synastry_switcher.h"

#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/views/pair_labels.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

SynastrySwitcher::SynastrySwitcher(SynastryToggleButtonsPtr synastryToggleButtons, AstrogramController* controller,
                                   QWidget* parent)
    : QWidget(parent),
      m_flags(synastryToggleButtons ? std::move(synastryToggleButtons)
                                    : std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false})),
      m_controller(controller)
{
    setObjectName(QStringLiteral("synastrySwitcher"));
    setAttribute(Qt::WA_StyledBackground);
    // Colours come from the palette the theme sets; the group stands on a veil of the window.
    setStyleSheet(QStringLiteral(
        "#synastrySwitcher { background: palette(window); border-radius: 6px; }"
        "#synastrySwitcher QPushButton { border: 1px solid palette(mid); border-radius: 5px; padding: 0 6px;"
        " background: transparent; color: palette(button-text); }"
        "#synastrySwitcher QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }"));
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
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    refresh();
}

void SynastrySwitcher::refresh()
{
    const PairLabels labels = pairLabels(*m_controller, m_controller->currentChart());
    m_labels = {labels.first, labels.second, Texts::pick(QStringLiteral("Mindkettő"), QStringLiteral("Both")).toLower()};
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = m_buttons[size_t(i)];
        const QFontMetrics metrics(button->font());
        button->setText(metrics.elidedText(m_labels[size_t(i)], Qt::ElideRight, buttonWidth - 14));
        button->setToolTip(m_labels[size_t(i)]);
        button->setChecked((*m_flags)[size_t(i)]);
    }
}

void SynastrySwitcher::press(int index)
{
    *m_flags = {index == 0, index == 1, index == 2};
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
    refresh();
}

} // namespace orvelle
