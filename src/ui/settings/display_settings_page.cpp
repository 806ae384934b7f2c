/*
 * Builds the display page from cards of switches, check boxes and drop-downs, and holds the row
 * widgets they are made of. buildBody() calls one builder per section; the builders read
 * App::settings() for the starting state and give the controls callbacks that make a small change
 * through apply(). The theme takes a separate path: a dialog returns the mode, and setThemeMode()
 * stores it, saves and switches the ThemeHost. A switch row does not keep a flipped state of its
 * own but waits for the page to show the stored value.
 */
#include "ui/settings/display_settings_page.h"

#include "core/app.h"
#include "core/log.h"
#include "ui/widgets/style/theme_host.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Compared with the width of DisplayLowerCards itself, not of the window: 649 still gives one
// column, 650 gives two.
constexpr int kLowerBreakpoint = 650;

// The horizontal size policy is Ignored, so a long title asks for no width of its own; the row's
// stretch decides how much it gets, and the label shortens the text to fit.
QLabel* tileTitle(const QString& text, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A check box before a glyph, in a cell 80 wide.
QWidget* glyphCheck(const QString& name, const QString& glyph, bool checked, std::function<void(bool)> onChanged,
                    QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setFixedWidth(80);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    auto* box = new QCheckBox(cell);
    box->setObjectName(name);
    box->setChecked(checked);
    // The cell is the connection's context, so the handler goes away together with the cell. The
    // box already has its state by now, so setting it up reports no change.
    QObject::connect(box, &QCheckBox::toggled, cell, [cell, onChanged = std::move(onChanged)](bool on) {
        guarded(cell, [&] { onChanged(on); });
    });
    row->addWidget(box);
    auto* sign = new AstroSign(glyph, std::nullopt, 20, cell);
    sign->setObjectName(name + QStringLiteral("_glyph"));
    row->addWidget(sign);
    row->addStretch();
    return cell;
}

// Puts the cells into a holder whose flow layout breaks them over as many lines as the width
// needs.
QWidget* wrapRow(const QList<QWidget*>& cells, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* flow = new FlowLayout(holder, 0);
    flow->setContentsMargins(16, 4, 16, 8);
    for (QWidget* c : cells) {
        // The glyph cells are made without a parent; from here on the holder owns them and deletes
        // them with itself.
        c->setParent(holder);
        flow->addWidget(c);
    }
    return holder;
}

// The theme chooser: three radio rows; a choice closes it with the mode.
class ThemeDialog : public AbstractDialog {
public:
    // Reads the current mode once to mark its row. The dialog changes no setting itself: the
    // chosen mode leaves it as an int through closeWith(), and showThemeDialog() turns that back
    // into a ThemeMode.
    ThemeDialog()
    {
        setObjectName(QStringLiteral("themeDialog"));
        setTitle(Texts::pick(QStringLiteral("Téma kiválasztása"), QStringLiteral("Choose theme")));
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        const ThemeMode current = App::settings().themeMode;
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark, ThemeMode::system}) {
            auto* radio = new QRadioButton(DisplaySettingsPage::themeLabel(mode), content);
            radio->setObjectName(QStringLiteral("theme_%1").arg(int(mode)));
            radio->setChecked(mode == current);
            radio->setMinimumHeight(36);
            radio->setCursor(Qt::PointingHandCursor);
            // clicked rather than toggled: choosing the mode that is already marked closes the
            // dialog too, and the setChecked() above does not.
            connect(radio, &QRadioButton::clicked, this, [this, mode] { closeWith(int(mode)); });
            column->addWidget(radio);
        }
        setContent(content);
    }
};

// The closed field shows the chosen entry's text; one wider than the field (a Hungarian label in
// a narrow window) ends in an ellipsis instead of being cut mid-letter.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override
    {
        QComboBox::initStyleOption(option);
        // Asks the style for the width of the text part alone, without frame and arrow. The base
        // call must come first, since it fills the option that is measured and whose text is
        // shortened. Only this painted copy changes; the entry keeps its full text.
        const int room = style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxEditField, this).width();
        option->currentText = fontMetrics().elidedText(option->currentText, Qt::ElideRight, room);
    }
};

} // namespace

// --- ToggleTile ---

ToggleTile::ToggleTile(const QString& title, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QFrame(parent), m_onChanged(std::move(onChanged))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    m_title = new QLabel(title, this);
    // Shows the title literally, so characters that look like markup are not interpreted.
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title, 1);
    m_switch = new SettingsSwitch(this);
    m_switch->setChecked(value);
    row->addWidget(m_switch);
    // The row owns the flip: the switch shows the stored value until the page shows it anew.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool) {
        // The click has already flipped the switch, so this puts it back, and the callback gets
        // the opposite of the restored state. From off: the click makes it on, this line makes it
        // off, and the callback receives true. setChecked() emits no clicked signal, so the
        // handler does not call itself.
        m_switch->setChecked(!m_switch->isChecked());
        guarded(this, [&] { m_onChanged(!m_switch->isChecked()); });
    });
}

QString ToggleTile::title() const
{
    return m_title->text();
}

// Covers clicks beside the switch. The wanted value is the opposite of what the switch shows, and
// the switch is left alone here as well, so both ways of clicking report the same value.
void ToggleTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released outside it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded(this, [&] { m_onChanged(!m_switch->isChecked()); });
}

// --- DropdownTile ---

DropdownTile::DropdownTile(const QString& title, const QVariant& value, const QList<Entry>& entries,
                           std::function<void(const QVariant&)> onChanged, QWidget* parent)
    : QFrame(parent), m_entries(entries)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    row->addWidget(tileTitle(title, this), 1);
    m_combo = new ElidingComboBox(this);
    // Together with the Ignored policy of the title and the equal stretches, this splits the row
    // in halves whatever the length of the entries.
    m_combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont glyphFont = m_combo->font();
    glyphFont.setFamily(Fonts::glyphFamily());
    glyphFont.setPixelSize(20);
    // Fills the list and selects the entry equal to the given value. If no entry matches, the
    // combo box keeps the first one, which Qt selects when it is added. Glyph entries get their
    // font per item, which affects the opened list only.
    for (int i = 0; i < entries.size(); ++i) {
        m_combo->addItem(entries[i].label, entries[i].value);
        if (entries[i].glyph)
            m_combo->setItemData(i, glyphFont, Qt::FontRole);
        if (entries[i].value == value)
            m_combo->setCurrentIndex(i);
    }
    // Called by hand for the starting entry, because the activated signal below comes only from
    // the user's choice.
    fontForCurrent();
    row->addWidget(m_combo, 1);
    // activated fires for choices the user makes, not for setCurrentIndex(), so showing a stored
    // value never writes it back. It also fires when the same entry is chosen again.
    connect(m_combo, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
        fontForCurrent();
        guarded(this, [&] { onChanged(m_entries.value(index).value); });
    });
}

void DropdownTile::fontForCurrent()
{
    // The closed field draws its text in its own font: a glyph entry needs the glyph font there.
    QFont f = font();
    // value() gives a default entry with glyph off when the index is -1, so an empty combo box
    // simply gets the plain font of the row.
    if (m_entries.value(m_combo->currentIndex()).glyph) {
        f.setFamily(Fonts::glyphFamily());
        f.setPixelSize(20);
    }
    m_combo->setFont(f);
}

// --- DisplayLowerCards ---

DisplayLowerCards::DisplayLowerCards(QWidget* signs, QWidget* positions, QWidget* others, QWidget* parent)
    : QWidget(parent), m_signs(signs), m_positions(positions), m_others(others)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // Takes over the three cards, so they live and die with this widget whichever layout is in
    // use.
    for (QWidget* w : {signs, positions, others})
        w->setParent(this);
    // Starts with one column; the first resize that is wide enough changes to two.
    arrange(false);
}

void DisplayLowerCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rearranges only when the breakpoint is crossed, so dragging the window within one range does
    // not touch the grid.
    const bool two = width() >= kLowerBreakpoint;
    if (two != m_twoColumns)
        arrange(two);
}

// Moves the same three cards between cells rather than building new ones, so their switches keep
// their state.
void DisplayLowerCards::arrange(bool twoColumns)
{
    // m_twoColumns starts as false, so the first arrange(false) would look like no change.
    // m_arranged lets that call through; without it the cards would never enter the grid.
    if (m_arranged && twoColumns == m_twoColumns)
        return;
    m_arranged = true;
    m_twoColumns = twoColumns;
    // The cards must leave their old cells first, or the grid would hold them twice.
    // removeWidget() does nothing for a card that is not yet in the grid.
    for (QWidget* w : {m_signs, m_positions, m_others})
        m_grid->removeWidget(w);
    // Stretches outlast the widgets. If column 1 kept its stretch, the one-column layout would
    // still give it half of the width, though it is empty.
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 0);
    if (twoColumns) {
        // The signs card spans both rows on the left, with positions above others on the right.
        // The top alignment keeps it at its own height instead of stretching it over the two rows.
        m_grid->addWidget(m_signs, 0, 0, 2, 1, Qt::AlignTop);
        m_grid->addWidget(m_positions, 0, 1);
        m_grid->addWidget(m_others, 1, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    } else {
        m_grid->addWidget(m_signs, 0, 0);
        m_grid->addWidget(m_positions, 1, 0);
        m_grid->addWidget(m_others, 2, 0);
    }
}

// --- DisplaySettingsPage ---

DisplaySettingsPage::DisplaySettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Megjelenés"), QStringLiteral("Display")}, true, parent)
{
    setObjectName(QStringLiteral("displaySettingsPage"));
    // Runs in this constructor because the base constructor cannot yet reach the overrides of this
    // class.
    rebuild();
}

QString DisplaySettingsPage::themeLabel(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return Texts::pick(QStringLiteral("Világos"), QStringLiteral("Light"));
    case ThemeMode::dark:
        return Texts::pick(QStringLiteral("Sötét"), QStringLiteral("Dark"));
    // Takes the system mode and any value outside the named ones, so there is a label in every
    // case.
    default:
        return Texts::pick(QStringLiteral("Rendszer"), QStringLiteral("System"));
    }
}

QWidget* DisplaySettingsPage::buildBody()
{
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(buildAppearanceSection());
    column->addWidget(new Headline(Texts::pick(QStringLiteral("Kördiagram"), QStringLiteral("Chart"))));
    column->addWidget(buildPlanetsSection());
    column->addWidget(buildAspectsSection());
    column->addWidget(buildAxesAndHousesSection());
    // The three sections are made without a parent; DisplayLowerCards adopts them.
    auto* lower = new DisplayLowerCards(buildZodiacsSection(), buildPositionsSection(), buildOthersSection());
    lower->setObjectName(QStringLiteral("displayLowerCards"));
    column->addWidget(lower);
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// One builder for the plain on/off settings. The pointer to member is used twice, to read the
// starting value and to write the new one, so a tile cannot show one setting and change another.
// The key serves only for object names: "showHouses" gives "toggle_showHouses" for the row and
// "switch_showHouses" for its switch.
ToggleTile* DisplaySettingsPage::toggle(const QString& key, const QString& title, bool Settings::*field)
{
    auto* tile = new ToggleTile(title, App::settings().*field, [this, field](bool on) {
        // The field is written on the Settings that apply() hands over; the tile itself does not
        // move, and its switch follows once the page shows the stored value.
        apply([&](Settings& s) { s.*field = on; });
    });
    tile->setObjectName(QStringLiteral("toggle_") + key);
    tile->toggle()->setObjectName(QStringLiteral("switch_") + key);
    return tile;
}

QWidget* DisplaySettingsPage::buildAppearanceSection()
{
    // The row opens the chooser instead of holding a control, and the label on its right shows the
    // mode that was stored when the row was built.
    auto* theme = new SettingsTapRow([this] { showThemeDialog(); });
    theme->setObjectName(QStringLiteral("themeRow"));
    auto* row = new QHBoxLayout(theme);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(new QLabel(Texts::pick(QStringLiteral("Téma"), QStringLiteral("Theme")), theme), 1);
    auto* mode = new QLabel(themeLabel(App::settings().themeMode), theme);
    mode->setObjectName(QStringLiteral("themeModeLabel"));
    row->addWidget(mode);
    return new SettingsCard(Texts::pick(QStringLiteral("Alkalmazás"), QStringLiteral("Application")),
                            {theme, toggle(QStringLiteral("animationsEnabled"),
                                           Texts::pick(QStringLiteral("Animációk"), QStringLiteral("Animations")),
                                           &Settings::animationsEnabled)});
}

QWidget* DisplaySettingsPage::buildPlanetsSection()
{
    QList<QWidget*> cells;
    QList<Planet> planets = Planet::all();
    // The descending node is added by hand to the list from Planet::all(), so it gets a check box
    // after the others.
    planets << Planet(Planet::MOON_DESC_NODE);
    for (Planet planet : planets) {
        const QString code = planet.value();
        // The starting state comes from isPlanetShown(), while a click writes the entry under the
        // same code in showPlanets. The code is captured by value because the loop variable is
        // gone when the click comes.
        cells << glyphCheck(QStringLiteral("planet_") + code, code, App::settings().isPlanetShown(code),
                            [this, code](bool on) { apply([&](Settings& s) { s.showPlanets[code] = on; }); }, nullptr);
    }
    return new SettingsCard(Texts::pick(QStringLiteral("Bolygók"), QStringLiteral("Planets")), {wrapRow(cells, nullptr)});
}

QWidget* DisplaySettingsPage::buildAspectsSection()
{
    QList<QWidget*> cells;
    for (Aspect aspect : Aspect::values()) {
        // NONE stands for no aspect, so there is nothing to show or hide for it.
        if (aspect == Aspect::NONE)
            continue;
        const QString code = aspect.value();
        cells << glyphCheck(QStringLiteral("aspect_") + code, code, App::settings().isAspectShown(code),
                            [this, code](bool on) { apply([&](Settings& s) { s.showAspects[code] = on; }); }, nullptr);
    }
    // The entries carry strings rather than numbers, and AspectLineDesign::parse() must be able to
    // read the same two words back in the callback. Any design other than OPACITY is shown as the
    // dashed one.
    const QString current = App::settings().aspectLineDesign == AspectLineDesign::OPACITY ? QStringLiteral("opacity")
                                                                                           : QStringLiteral("dashed");
    auto* design = new DropdownTile(
        Texts::pick(QStringLiteral("Fényszögerősség jelzése"), QStringLiteral("Show aspect strength")), current,
        {{QStringLiteral("opacity"),
          Texts::pick(QStringLiteral("Vonalvastagság és halványítás"), QStringLiteral("Line thickness and opacity"))},
         {QStringLiteral("dashed"), Texts::pick(QStringLiteral("Szaggatott vonal"), QStringLiteral("Dashed line"))}},
        [this](const QVariant& v) {
            // A word that does not parse leaves the stored design as it is, without an apply().
            const std::optional<AspectLineDesign> parsed = AspectLineDesign::parse(v.toString());
            if (parsed)
                apply([&](Settings& s) { s.aspectLineDesign = *parsed; });
        });
    design->comboBox()->setObjectName(QStringLiteral("aspectLineDesign"));
    return new SettingsCard(Texts::pick(QStringLiteral("Fényszögek"), QStringLiteral("Aspects")),
                            {wrapRow(cells, nullptr), design});
}

QWidget* DisplaySettingsPage::buildAxesAndHousesSection()
{
    auto* axes = new SettingsCard(Texts::pick(QStringLiteral("Tengelyek"), QStringLiteral("Axes")),
                                  {toggle(QStringLiteral("showAscDesc"), QStringLiteral("Asc - Desc"), &Settings::showAscDesc),
                                   toggle(QStringLiteral("showMcIc"), QStringLiteral("MC - IC"), &Settings::showMcIc)});
    auto* houses = new SettingsCard(
        Texts::pick(QStringLiteral("Házak"), QStringLiteral("Houses")),
        {toggle(QStringLiteral("showHouses"), Texts::pick(QStringLiteral("Házsarkak"), QStringLiteral("House cusps")),
                &Settings::showHouses),
         toggle(QStringLiteral("showHouseScopes"),
                Texts::pick(QStringLiteral("Házak hatásköre"), QStringLiteral("House scopes")),
                &Settings::showHouseScopes)});
    // A plain holder that gives the two cards equal halves; unlike the lower cards they stay side
    // by side at any width.
    auto* pair = new QWidget();
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(axes, 1);
    row->addWidget(houses, 1);
    return pair;
}

// These tiles are independent of each other: switching one off neither changes nor disables the
// rest.
QWidget* DisplaySettingsPage::buildZodiacsSection()
{
    return new SettingsCard(
        Texts::pick(QStringLiteral("Jegyek"), QStringLiteral("Zodiacs")),
        {toggle(QStringLiteral("showZodiacLords"),
                Texts::pick(QStringLiteral("Jelek uralkodói"), QStringLiteral("Rulers of zodiacs")),
                &Settings::showZodiacLords),
         toggle(QStringLiteral("showPolarities"), Texts::pick(QStringLiteral("Polaritás"), QStringLiteral("Polarity")),
                &Settings::showPolarities),
         toggle(QStringLiteral("showElementColors"),
                Texts::pick(QStringLiteral("Jelek színezése"), QStringLiteral("Coloring zodiacs")),
                &Settings::showElementColors)});
}

QWidget* DisplaySettingsPage::buildPositionsSection()
{
    return new SettingsCard(
        Texts::pick(QStringLiteral("Pozíciók"), QStringLiteral("Positions")),
        {toggle(QStringLiteral("showPlanetPositions"),
                Texts::pick(QStringLiteral("Bolygópozíciók"), QStringLiteral("Planet positions")),
                &Settings::showPlanetPositions),
         toggle(QStringLiteral("showHousePositions"),
                Texts::pick(QStringLiteral("Házpozíciók"), QStringLiteral("House positions")),
                &Settings::showHousePositions)});
}

QWidget* DisplaySettingsPage::buildOthersSection()
{
    // The entries hold the enum numbers and the starting value is index(); the right entry is
    // selected only because the two agree. The callback goes the other way with fromIndex().
    auto* node = new DropdownTile(
        Texts::pick(QStringLiteral("Holdcsomópont"), QStringLiteral("Moon node type")),
        App::settings().moonNodeType.index(),
        {{int(MoonNodeType::MEAN), Texts::pick(QStringLiteral("Közepes"), QStringLiteral("Mean"))},
         {int(MoonNodeType::TRUE), Texts::pick(QStringLiteral("Valódi"), QStringLiteral("True"))}},
        [this](const QVariant& v) {
            apply([&](Settings& s) { s.moonNodeType = MoonNodeType::fromIndex(v.toInt()); });
        });
    node->comboBox()->setObjectName(QStringLiteral("moonNodeType"));
    QList<DropdownTile::Entry> starts{{int(ChartStartPoint::ASC), QStringLiteral("Asc")},
                                      {int(ChartStartPoint::MC), QStringLiteral("Mc")}};
    // The signs follow Asc and Mc and are drawn as glyphs. Their numbers are ARIES plus the sign's
    // index, so the first sign gets ARIES itself and the next one ARIES + 1. This relies on
    // ChartStartPoint listing the signs without gaps in the order of Zodiac.
    for (Zodiac sign : Zodiac::values())
        starts.append({int(ChartStartPoint::ARIES) + sign.index(), sign.value(), true});
    auto* start = new DropdownTile(
        Texts::pick(QStringLiteral("Kezdőpont"), QStringLiteral("Chart start point")),
        App::settings().chartStartPoint.index(), starts, [this](const QVariant& v) {
            apply([&](Settings& s) { s.chartStartPoint = ChartStartPoint::fromIndex(v.toInt()); });
        });
    start->comboBox()->setObjectName(QStringLiteral("chartStartPoint"));
    return new SettingsCard(
        Texts::pick(QStringLiteral("Egyéb"), QStringLiteral("Others")),
        {toggle(QStringLiteral("showFixedStars"), Texts::pick(QStringLiteral("Állócsillagok"), QStringLiteral("Fixed stars")),
                &Settings::showFixedStars),
         toggle(QStringLiteral("showPlanetScope"),
                Texts::pick(QStringLiteral("Bolygó hatáskör"), QStringLiteral("Planet scope")),
                &Settings::showPlanetScope),
         toggle(QStringLiteral("showDignities"),
                Texts::pick(QStringLiteral("Méltóságok jelzése"), QStringLiteral("Show dignities")),
                &Settings::showDignities),
         node, start});
}

AppDialog* DisplaySettingsPage::showThemeDialog()
{
    // The dialog answers later, and the page may be gone by then; the QPointer turns null in that
    // case.
    QPointer<DisplaySettingsPage> self(this);
    auto* dialog = new ThemeDialog();
    return dialog->show(this, [self](const QVariant& v) {
        // A result without a value means that no mode was chosen, so the theme stays.
        if (!self || !v.isValid())
            return;
        self->setThemeMode(ThemeMode(v.toInt()));
        // setThemeMode() does not go through apply(), so the page is told to refresh here.
        self->refresh();
    });
}

void DisplaySettingsPage::setThemeMode(ThemeMode mode)
{
    // The theme is the window's: stored and applied, but no chart needs to hear of it.
    App::settings().themeMode = mode;
    // A failed save is reported but does not stop the switch: the setting in memory and the window
    // below take the new mode either way.
    if (!App::applySettings())
        Toast::error(this, Texts::pick(QStringLiteral("A beállítások mentése nem sikerült"),
                                       QStringLiteral("The settings could not be saved")));
    // There may be no theme host; then the mode is only stored.
    if (ThemeHost* host = ThemeHost::instance())
        host->setMode(mode);
}

// Copies field by field instead of replacing the whole object, because Settings also holds values
// of other pages, which a restore here must leave alone. A new switch on this page needs its line
// here to take part in the restore.
void DisplaySettingsPage::installDefaults(Settings& s)
{
    const Settings& d = Settings::defaults();
    // Named outright rather than taken from the defaults object like the fields below.
    s.themeMode = ThemeMode::system;
    s.aspectLineDesign = d.aspectLineDesign;
    s.chartStartPoint = d.chartStartPoint;
    s.showAscDesc = d.showAscDesc;
    s.showMcIc = d.showMcIc;
    s.showHouses = d.showHouses;
    s.showAspects = d.showAspects;
    s.showPlanets = d.showPlanets;
    s.showPlanetPositions = d.showPlanetPositions;
    s.showHousePositions = d.showHousePositions;
    s.showFixedStars = d.showFixedStars;
    s.showPlanetScope = d.showPlanetScope;
    s.moonNodeType = d.moonNodeType;
    // Goes back to its default too, although no control on this page sets it.
    s.useColorsOnTables = d.useColorsOnTables;
    s.showZodiacLords = d.showZodiacLords;
    s.showPolarities = d.showPolarities;
    s.showElementColors = d.showElementColors;
    s.showDignities = d.showDignities;
    // animationsEnabled and showHouseScopes stay as the user set them.
}

void DisplaySettingsPage::restored()
{
    // installDefaults() only wrote the stored mode; the window changes when the host is told.
    if (ThemeHost* host = ThemeHost::instance())
        host->setMode(App::settings().themeMode);
    // The controls read the settings while they are built, so a new body is what shows the
    // restored values.
    rebuild();
}

} // namespace orvelle
