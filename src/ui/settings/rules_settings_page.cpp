/*
 * Shows two cards of settings: radio buttons for the conjunction rule, and a switch for directions
 * that connect through a conjunction. buildBody() reads App::settings() to set the controls, and
 * each control then writes its own change back through apply(). RulesBody holds the cards in a
 * wrapping layout and fits their width to the page on resize. installDefaults() puts the rules
 * section back to its defaults.
 */
#include "ui/settings/rules_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/settings/display_settings_page.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace orvelle {

namespace {

constexpr int kCardWidth = 500;

// The two cards wrap; each is at most 500 wide and no wider than the page allows.
class RulesBody : public QWidget {
public:
    RulesBody(const QList<QWidget*>& cards) : m_cards(cards)
    {
        auto* flow = new FlowLayout(this, 8);
        flow->setContentsMargins(16, 8, 16, 16);
        for (QWidget* card : cards) {
            card->setParent(this);
            flow->addWidget(card);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The 32 taken off is the left and right margin of 16 each. A body 600 wide gives cards of
        // 500, one 400 wide gives 368, and one 210 wide stays at the floor of 200.
        const int w = std::max(200, std::min(kCardWidth, event->size().width() - 32));
        // A card that already has this width is skipped, so a resize above the cap asks for no new
        // layout.
        for (QWidget* card : m_cards)
            if (card->width() != w)
                card->setFixedWidth(w);
    }

private:
    QList<QWidget*> m_cards;
};

} // namespace

RulesSettingsPage::RulesSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Szabályok"), QStringLiteral("Rules")}, true, parent)
{
    setObjectName(QStringLiteral("rulesSettingsPage"));
    rebuild();
}

QWidget* RulesSettingsPage::buildBody()
{
    const Rules& rules = App::settings().rules;
    const QList<std::pair<ConjunctionRule, Tr>> rows{
        {ConjunctionRule::ORBIS, {QStringLiteral("Orbisz szerint"), QStringLiteral("By orbis")}},
        {ConjunctionRule::HOUSE, {QStringLiteral("Ház azonos"), QStringLiteral("Same house")}},
        {ConjunctionRule::ZODIAC, {QStringLiteral("Jegy azonos"), QStringLiteral("Same zodiac")}},
        {ConjunctionRule::HOUSE_OR_ZODIAC, {QStringLiteral("Ház vagy jegy azonos"), QStringLiteral("Same house or zodiac")}},
        {ConjunctionRule::HOUSE_AND_ZODIAC, {QStringLiteral("Ház és jegy azonos"), QStringLiteral("Same house and zodiac")}}};
    auto* scroll = new QScrollArea();
    // The group makes the radio buttons exclude one another; as a child of the scroll area it is
    // deleted along with it.
    auto* group = new QButtonGroup(scroll);
    QList<QWidget*> radios;
    for (const auto& row : rows) {
        // A copy for the click handler, since rows is gone once this method returns.
        const ConjunctionRule rule = row.first;
        auto* radio = new QRadioButton(row.second.text());
        radio->setObjectName(QStringLiteral("rule_") + rule.value());
        radio->setMinimumHeight(36);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setChecked(rules.conjunction == rule);
        group->addButton(radio);
        // setChecked() does not emit clicked, so marking the stored rule above never counts as a
        // choice.
        connect(radio, &QRadioButton::clicked, this, [this, rule] {
            guarded(this, [&] {
                // A click on the button already chosen still emits clicked; the comparison keeps
                // it from storing the same rule again.
                if (App::settings().rules.conjunction != rule)
                    apply([&](Settings& s) { s.rules.conjunction = rule; });
            });
        });
        radios << radio;
    }
    auto* conjunction = new SettingsCard(
        Texts::pick(QStringLiteral("Együttállásnak vehető"), QStringLiteral("Can be considered conjunction")), radios);
    auto* through = new ToggleTile(Texts::pick(QStringLiteral("Együttálláson keresztül is lehet direkciós kapcsolat"),
                                               QStringLiteral("Directional connection can be through conjunction")),
                                   rules.directionAspectThroughConjunction, [this](bool on) {
                                       apply([&](Settings& s) { s.rules.directionAspectThroughConjunction = on; });
                                   });
    through->setObjectName(QStringLiteral("toggle_directionAspectThroughConjunction"));
    through->toggle()->setObjectName(QStringLiteral("switch_directionAspectThroughConjunction"));
    auto* primary =
        new SettingsCard(Texts::pick(QStringLiteral("Primer pontosítás"), QStringLiteral("Primary correction")), {through});

    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new RulesBody({conjunction, primary}));
    return scroll;
}

void RulesSettingsPage::installDefaults(Settings& s)
{
    // Replaces the rules alone; the other sections of s stay as they are.
    s.rules = Rules();
}

} // namespace orvelle
