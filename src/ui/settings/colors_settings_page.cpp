/*
 * Builds a scrolling column of cards with colour buttons for planets, aspects, elements, dignities
 * and the fixed stars, and a switch for using colours in the tables. buildBody() reads the current
 * values from App::settings() while it builds, and each control's callback writes its own value
 * back through apply(). colorRow() makes the single cells and flow() wraps cells or whole cards
 * into rows. installDefaults() puts back the whole colour set together with the switch.
 */
#include "ui/settings/colors_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/settings/display_settings_page.h"
#include "ui/widgets/controls/colorpicker_button.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// A colour button before its label (a glyph or a text).
QWidget* colorRow(const QString& name, const QColor& color, QWidget* label, std::function<void(const QColor&)> onChanged,
                  int width = 80)
{
    auto* cell = new QWidget();
    // A width of 0 leaves the cell at its natural size, which the rows with written labels use;
    // glyph cells keep 80 and so line up in columns when the flow wraps.
    if (width > 0)
        cell->setFixedWidth(width);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto* button = new ColorpickerButton(color, cell);
    button->setObjectName(name);
    button->setFixedSize(35, 35);
    // The cell is the context object, so Qt drops the connection when the cell is destroyed and
    // the callback cannot run for a button that is gone.
    QObject::connect(button, &ColorpickerButton::colorChanged, cell, [cell, onChanged = std::move(onChanged)](const QColor& c) {
        guarded(cell, [&] { onChanged(c); });
    });
    row->addWidget(button);
    label->setParent(cell);
    row->addWidget(label);
    row->addStretch();
    return cell;
}

// Takes colour cells as well as whole cards and makes them children of a new holder. The holder
// itself has no parent until the caller puts it into a card or layout.
QWidget* flow(const QList<QWidget*>& cells, int gap = 8)
{
    auto* holder = new QWidget();
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new FlowLayout(holder, gap);
    layout->setContentsMargins(16, 4, 16, 8);
    for (QWidget* c : cells) {
        c->setParent(holder);
        layout->addWidget(c);
    }
    return holder;
}

QLabel* text(const QString& t)
{
    auto* label = new QLabel(t);
    // By default QLabel guesses the format and would render a text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ColorsSettingsPage::ColorsSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Színek"), QStringLiteral("Colors")}, true, parent)
{
    setObjectName(QStringLiteral("colorsSettingsPage"));
    // A virtual call made in the base constructor would not reach this class's overrides, so the
    // body is asked for here.
    rebuild();
}

QWidget* ColorsSettingsPage::buildBody()
{
    // This reference into the live settings serves only the building; the callbacks capture their
    // key by value and reach the settings through apply().
    const UIColors& colors = App::settings().colors;
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    // With no horizontal bar the content has to fit the width of the view, which is why the cells
    // sit in wrapping flows.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);

    QList<QWidget*> planets;
    QList<Planet> order = Planet::all();
    // Appended by hand, so it comes last. Were it part of Planet::all() too, it would show twice
    // under the same object name.
    order << Planet(Planet::MOON_DESC_NODE);
    for (Planet planet : order)
        planets << colorRow(QStringLiteral("color_planet_") + planet.value(), colors.planets.value(planet),
                            new AstroSign(planet.value(), std::nullopt, 20), [this, planet](const QColor& c) {
                                apply([&](Settings& s) { s.colors.planets[planet] = c; });
                            });
    column->addWidget(new SettingsCard(Texts::pick(QStringLiteral("Bolygók"), QStringLiteral("Planets")), {flow(planets)}));

    QList<QWidget*> aspects;
    for (Aspect aspect : Aspect::values()) {
        // NONE gets no button, so no colour can be set for it here.
        if (aspect == Aspect::NONE)
            continue;
        aspects << colorRow(QStringLiteral("color_aspect_") + aspect.value(), colors.aspects.value(aspect),
                            new AstroSign(aspect.value(), std::nullopt, 20), [this, aspect](const QColor& c) {
                                apply([&](Settings& s) { s.colors.aspects[aspect] = c; });
                            });
    }
    column->addWidget(new SettingsCard(Texts::pick(QStringLiteral("Fényszögek"), QStringLiteral("Aspects")), {flow(aspects)}));

    // The elements take their labels from this table, unlike the dignities below, whose toString()
    // supplies the text.
    const QList<std::pair<AstroElement, Tr>> elementRows{
        {AstroElement::FIRE, {QStringLiteral("Tűz"), QStringLiteral("Fire")}},
        {AstroElement::EARTH, {QStringLiteral("Föld"), QStringLiteral("Earth")}},
        {AstroElement::AIR, {QStringLiteral("Levegő"), QStringLiteral("Air")}},
        {AstroElement::WATER, {QStringLiteral("Víz"), QStringLiteral("Water")}}};
    QList<QWidget*> elements;
    for (const auto& entry : elementRows) {
        // Copied out of the pair so that the lambda can keep it by value; elementRows is gone once
        // this method returns, while the buttons live on.
        const AstroElement element = entry.first;
        const Tr label = entry.second;
        elements << colorRow(QStringLiteral("color_element_") + element.value(), colors.elements.value(element),
                             text(label.text()), [this, element](const QColor& c) {
                                 apply([&](Settings& s) { s.colors.elements[element] = c; });
                             }, 0);
    }
    QList<QWidget*> dignities;
    for (DignityType kind : DignityType::values())
        dignities << colorRow(QStringLiteral("color_dignity_") + kind.name(), colors.dignities.value(kind),
                              text(kind.toString()), [this, kind](const QColor& c) {
                                  apply([&](Settings& s) { s.colors.dignities[kind] = c; });
                              }, 0);
    QWidget* stars = colorRow(QStringLiteral("color_fixedStars"), colors.fixedStars,
                              text(Texts::pick(QStringLiteral("Állócsillagok"), QStringLiteral("Fixed stars"))),
                              [this](const QColor& c) { apply([&](Settings& s) { s.colors.fixedStars = c; }); }, 0);
    QList<QWidget*> small{new SettingsCard(Texts::pick(QStringLiteral("Elemek"), QStringLiteral("Elements")), elements),
                          new SettingsCard(Texts::pick(QStringLiteral("Méltóságok"), QStringLiteral("Dignities")), dignities),
                          new SettingsCard(Texts::pick(QStringLiteral("További színek"), QStringLiteral("Additional colors")),
                                           {stars})};
    // Equal widths let the cards stand as a regular row. With the gap of 16 they need 3 x 200 + 2
    // x 16 = 632 pixels side by side; in a narrower view the last ones wrap.
    for (QWidget* card : small) {
        card->setFixedWidth(200);
    }
    QWidget* smallRow = flow(small, 16);
    // Takes back the margins flow() has just set, so these cards line up with the ones placed
    // directly in the column.
    smallRow->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(smallRow);

    auto* tables = new ToggleTile(
        Texts::pick(QStringLiteral("Színek használata a táblázatokban"), QStringLiteral("Use colors on tables")),
        App::settings().useColorsOnTables,
        [this](bool on) { apply([&](Settings& s) { s.useColorsOnTables = on; }); });
    tables->setObjectName(QStringLiteral("toggle_useColorsOnTables"));
    tables->toggle()->setObjectName(QStringLiteral("switch_useColorsOnTables"));
    column->addWidget(new SettingsCard(
        Texts::pick(QStringLiteral("Egyéb színbeállítások"), QStringLiteral("Other color settings")), {tables}));
    // Takes up the spare height, so the cards stay together at the top of a tall window.
    column->addStretch();
    // Handed over once its layout is in place, as QScrollArea expects; the area owns the content
    // from here on.
    scroll->setWidget(content);
    return scroll;
}

void ColorsSettingsPage::installDefaults(Settings& s)
{
    // Replaces the whole colour set, not single entries, with a default-constructed one; the
    // switch takes its value from Settings::defaults() instead.
    s.colors = UIColors();
    s.useColorsOnTables = Settings::defaults().useColorsOnTables;
}

} // namespace orvelle
