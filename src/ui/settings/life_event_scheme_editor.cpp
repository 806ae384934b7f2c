/*
 * Shows a form for one life event scheme and gives back the edited values as a new LifeEventDTO.
 * The constructor first copies the given scheme into the members, then sets each control from
 * them, and from then on the toggled handlers write every change back. The name is the exception:
 * it lives in its text field until result() reads it. Showing or resizing the editor also runs
 * relayout, which puts the three groups side by side or one below the other.
 */
#include "ui/settings/life_event_scheme_editor.h"

#include "core/num_extension.h"
#include "core/text/texts.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/controls/field_label.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/style/font_size.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "wheel/fonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The limit itself counts as narrow: 600 stacks the groups, 601 puts them in a row.
constexpr int narrowWidth = 600;

// Returns the titled box and hands its flow layout out through flow, which must not be null.
// Buttons added to that layout become children of the tiles widget, so callers may create them
// without a parent.
QWidget* group(const QString& title, QWidget* parent, FlowLayout** flow)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Headline::h3(title.toUpper(), std::nullopt));
    auto* tiles = new QWidget(box);
    *flow = new FlowLayout(tiles, 4);
    column->addWidget(tiles);
    column->addStretch();
    return box;
}

// Every box and radio stands in a tile of 75 px.
template <class B>
B* tile(B* button)
{
    button->setFixedWidth(75);
    return button;
}

} // namespace

LifeEventSchemeEditor::LifeEventSchemeEditor(const std::optional<LifeEventDTO>& scheme, QWidget* parent)
    : QWidget(parent)
{
    // This has to come before the controls are built, since they read their initial state from
    // these members. Without a scheme the members keep their initial values.
    if (scheme) {
        m_priority = scheme->priority;
        m_analogies = scheme->analogies;
        m_determines = scheme->determines;
        m_direction = scheme->aspectDirection;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);

    m_name = new TextFormFieldSelectAll(scheme ? scheme->name : QString(), content);
    m_name->setObjectName(QStringLiteral("schemeName"));
    column->addWidget(withLabel(Tr{QStringLiteral("Esemény"), QStringLiteral("Life event")}, m_name, content));

    column->addWidget(new QLabel(Tr{QStringLiteral("Prioritás"), QStringLiteral("Priority")}, content));
    auto* priorities = new QWidget(content);
    auto* priorityRow = new FlowLayout(priorities, 16);
    auto* priorityGroup = new QButtonGroup(this);
    for (int p = 1; p <= 3; ++p) {
        auto* radio = new QRadioButton(Tr{QStringLiteral("%1. körös").arg(p), QStringLiteral("%1. priority").arg(p)}, priorities);
        // The state is set before the handler is connected, so filling the form does not write to
        // m_priority. A priority outside 1 to 3 checks no radio and stays in m_priority until the
        // user picks one.
        radio->setChecked(m_priority == p);
        priorityGroup->addButton(radio);
        priorityRow->addWidget(radio);
        m_priorities.append(radio);
        connect(radio, &QRadioButton::toggled, this, [this, p](bool on) {
            if (on)
                m_priority = p;
        });
    }
    column->addWidget(priorities);

    // Made without a parent; it gets its owner when addLayout puts it into the column below.
    m_groups = new QBoxLayout(QBoxLayout::LeftToRight);
    m_groups->setSpacing(32);

    FlowLayout* houses = nullptr;
    QWidget* houseGroup = group(Tr{QStringLiteral("Analógiák"), QStringLiteral("Analogies")}, content, &houses);
    for (int h = 1; h <= 12; ++h) {
        auto* box = tile(new QCheckBox(NumExtension::toHouseString(h)));
        box->setChecked(m_analogies.contains(h));
        houses->addWidget(box);
        m_houses.append(box);
        // Removing before appending keeps a house from being listed twice, and puts a newly ticked
        // one last: from 2, 7, ticking 4 gives 2, 7, 4, and unticking and reticking 2 then gives
        // 7, 4, 2. Houses are thus in the order of ticking, not of number.
        connect(box, &QCheckBox::toggled, this, [this, h](bool on) {
            m_analogies.removeAll(h);
            if (on)
                m_analogies.append(h);
        });
    }
    FlowLayout* planets = nullptr;
    QWidget* planetGroup = group(Tr{QStringLiteral("Determináló bolygók"), QStringLiteral("Determining planets")}, content, &planets);
    QFont glyphs(Fonts::glyphFamily());
    setScaledSize(glyphs, font(), 1.3);
    // The loop relies on the enum values from SUN to PLUTO being consecutive. A planet of the
    // scheme outside this range gets no box, but it stays in m_determines and so in the result.
    for (int i = Planet::SUN; i <= Planet::PLUTO; ++i) {
        const Planet planet = Planet::Value(i);
        auto* box = tile(new QCheckBox(planet.value()));
        box->setFont(glyphs);
        box->setChecked(m_determines.contains(planet));
        planets->addWidget(box);
        m_planets.append(box);
        connect(box, &QCheckBox::toggled, this, [this, planet](bool on) {
            m_determines.removeAll(planet);
            if (on)
                m_determines.append(planet);
        });
    }
    FlowLayout* directions = nullptr;
    QWidget* directionGroup = group(Tr{QStringLiteral("Fényszög-közeledés"), QStringLiteral("Aspect approach")}, content, &directions);
    auto* directionButtons = new QButtonGroup(this);
    // Three slots, filled by index() and not in the order of the loop, which only decides the
    // order on screen. The three indexes must be 0, 1 and 2, because each slot is dereferenced
    // afterwards.
    m_directions = {nullptr, nullptr, nullptr};
    for (LifeEventAspectDirection d : {LifeEventAspectDirection(LifeEventAspectDirection::RECEDING),
                                       LifeEventAspectDirection(LifeEventAspectDirection::APPROACHING),
                                       LifeEventAspectDirection(LifeEventAspectDirection::ANY)}) {
        auto* radio = new QRadioButton(d.toString());
        radio->setChecked(m_direction == d);
        directionButtons->addButton(radio);
        directions->addWidget(radio);
        m_directions[d.index()] = radio;
        // A change of choice toggles two radios, the old one off and the new one on; only the one
        // going on writes, so the order of the two signals does not matter.
        connect(radio, &QRadioButton::toggled, this, [this, d](bool on) {
            if (on)
                m_direction = d;
        });
    }
    // One below the other: each radio takes its own line.
    for (QRadioButton* r : m_directions)
        r->setMinimumWidth(160);
    // Equal stretch shares the space evenly among the three groups.
    for (QWidget* g : {houseGroup, planetGroup, directionGroup})
        m_groups->addWidget(g, 1);
    column->addLayout(m_groups);
    column->addStretch();
    // Giving focus to the editor as a whole puts it into the name field.
    setFocusProxy(m_name);
}

// Starts from a fresh LifeEventDTO and not from the scheme given to the constructor, so only the
// five fields set here carry over. The name is taken as typed, even when empty; checking it is
// left to the caller.
LifeEventDTO LifeEventSchemeEditor::result() const
{
    LifeEventDTO s;
    s.name = m_name->text();
    s.priority = m_priority;
    s.analogies = m_analogies;
    s.determines = m_determines;
    s.aspectDirection = m_direction;
    return s;
}

bool LifeEventSchemeEditor::stacked() const
{
    return m_groups->direction() == QBoxLayout::TopToBottom;
}

// Setting the direction the layout already has changes nothing, so this can run on every resize.
void LifeEventSchemeEditor::relayout()
{
    const bool narrow = applicationWindowWidth(this) <= narrowWidth;
    m_groups->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The focus request is queued with m_name as its context object, so it is dropped if the field is
// destroyed before the timer fires. It is made on each show, not just the first.
void LifeEventSchemeEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
    // After the first frame the name takes the keys.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

void LifeEventSchemeEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace orvelle
