/*
 * Builds one settings page that serves two kinds of directions; the kind given at construction
 * picks which stored settings object the page reads and writes. buildBody() fills an orb field and
 * a flow of planet check boxes from that object. Edits travel back through apply(), which hands
 * over a Settings to change, and edited() finds the right part of it again. Orb text passes
 * through readOrb() and a range check first, and orbText() turns the stored number back into text
 * for the field.
 */
#include "ui/settings/directions_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <cmath>

namespace orvelle {

void DirectionsSettingsPage::registerPages()
{
    AppRouter::registerPage(QStringLiteral("PrimaryDirectionsSettingsPage"),
                            [](const RouteSettings&) -> QWidget* { return new DirectionsSettingsPage(Kind::primary); });
    AppRouter::registerPage(QStringLiteral("TertiaryDirectionsSettingsPage"),
                            [](const RouteSettings&) -> QWidget* { return new DirectionsSettingsPage(Kind::tertiary); });
}

DirectionsSettingsPage::DirectionsSettingsPage(Kind kind, QWidget* parent)
    : SettingsPageFrame(kind == Kind::primary ? Tr{QStringLiteral("Primer direkciók"), QStringLiteral("Primary directions")}
                                              : Tr{QStringLiteral("Tercier direkciók"), QStringLiteral("Tertiary directions")},
                        true, parent),
      m_kind(kind)
{
    setObjectName(kind == Kind::primary ? QStringLiteral("primaryDirectionsSettingsPage")
                                        : QStringLiteral("tertiaryDirectionsSettingsPage"));
    // Comes after m_kind is set, because buildBody() picks its settings object by it. The base
    // constructor could not do this, as this class's overrides are not reachable from there.
    rebuild();
}

QString DirectionsSettingsPage::orbText(double orb)
{
    const double magnitude = std::abs(orb);
    // Plain notation would print long runs of zeros for such sizes, and inf or nan must not get a
    // ".0" added. Zero is let through and ends up as "0.0".
    if (!std::isfinite(orb) || magnitude >= 1e21 || (magnitude > 0 && magnitude < 1e-6))
        return QString::number(orb, 'g', QLocale::FloatingPointShortest);
    // Shortest digits that still read back as the same number: 0.3 gives "0.3", while 2 gives "2"
    // and needs the ".0" below.
    QString text = QString::number(orb, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> DirectionsSettingsPage::readOrb(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    // The field's pattern lets a lone separator stand, so it counts as no number, just like an
    // empty field.
    if (text.isEmpty() || text == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The same choice serves the live settings and the Settings passed in by apply(), so reading and
// writing cannot land on different objects. The result refers into the argument and must not
// outlive it.
DirectionsSettings& DirectionsSettingsPage::edited(Settings& settings) const
{
    if (m_kind == Kind::primary)
        return settings.primaryDirectionsSettings;
    return settings.tertiaryDirectionsSettings;
}

QWidget* DirectionsSettingsPage::buildBody()
{
    // Used for the starting values only. The handlers below call edited() again on the Settings
    // they are handed, so none of them keeps this reference.
    const DirectionsSettings& stored = edited(App::settings());
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* orbBox = new QWidget(content);
    orbBox->setMaximumWidth(100);
    auto* orbColumn = new QVBoxLayout(orbBox);
    orbColumn->setContentsMargins(0, 0, 0, 0);
    orbColumn->setSpacing(2);
    auto* label = new QLabel(Texts::pick(QStringLiteral("Orbisz"), QStringLiteral("Orbis")), orbBox);
    label->setProperty("role", "hint");
    orbColumn->addWidget(label);
    m_orb = new TextFormFieldSelectAll(orbText(stored.orbis), orbBox);
    m_orb->setObjectName(QStringLiteral("directionsOrb"));
    // Digits around one optional comma or point: there is no place for a sign or an exponent.
    // "1,5" fits and readOrb() makes 1.5 of it.
    m_orb->setInputFormatters({InputFormatters::leadingMatch(QStringLiteral("\\d*[\\.,]?\\d*"))});
    m_orb->setSubmitOnBlur(true);
    connect(m_orb, &TextFormFieldSelectAll::fieldSubmitted, this,
            [this](const QString& text) { guarded(this, [&] { applyOrb(text); }); });
    orbColumn->addWidget(m_orb);
    column->addWidget(orbBox, 0, Qt::AlignLeft);

    auto* cells = new QWidget();
    cells->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* flow = new FlowLayout(cells, 8);
    flow->setContentsMargins(8, 8, 8, 8);
    for (Planet planet : Planet::values()) {
        const QString code = planet.value();
        auto* cell = new QWidget(cells);
        cell->setFixedWidth(80);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(6);
        auto* box = new QCheckBox(cell);
        box->setObjectName(QStringLiteral("planet_") + code);
        // A planet without a stored entry counts as taking part. The state is set before the
        // connection, so building the page does not count as a change.
        box->setChecked(stored.planets.value(code, true));
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) {
            guarded(this, [&] { apply([&](Settings& s) { edited(s).planets[code] = on; }); });
        });
        row->addWidget(box);
        row->addWidget(new AstroSign(code, std::nullopt, 20, cell));
        row->addStretch();
        flow->addWidget(cell);
    }
    auto* card = new SettingsCard(Texts::pick(QStringLiteral("Bolygók"), QStringLiteral("Planets")), {cells},
                                  QMargins(0, 0, 0, 0));
    column->addWidget(card);
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void DirectionsSettingsPage::applyOrb(const QString& text)
{
    // An orb that reads but lies outside the range is refused before apply() is reached, so the
    // stored one stays.
    const std::optional<double> orb = readOrb(text);
    if (orb && !SettingRange::directionsOrb().holds(*orb))
        return refuseSetting(this, m_orb, orbText(edited(App::settings()).orbis), SettingRange::directionsOrb());
    // Unreadable text keeps the orb, but is still an applied change: saved, announced, and
    // the field shows the stored orb again.
    apply([&](Settings& s) {
        if (orb)
            edited(s).orbis = *orb;
    });
}

void DirectionsSettingsPage::refresh()
{
    // A change shows the stored orb in the field, replacing text not yet applied; the boxes
    // already show what was clicked.
    if (m_orb)
        m_orb->setText(orbText(edited(App::settings()).orbis));
}

void DirectionsSettingsPage::installDefaults(Settings& s)
{
    // Whole objects are assigned to the concrete members. Assigning through the base reference
    // from edited() would copy only the DirectionsSettings part of the primary settings.
    if (m_kind == Kind::primary)
        s.primaryDirectionsSettings = PrimaryDirectionsSettings(std::nullopt, 0.3);
    else
        s.tertiaryDirectionsSettings = DirectionsSettings();
}

void DirectionsSettingsPage::restored()
{
    // refresh() updates the orb field alone; the check boxes take their state only while being
    // built, so restored planets need a new body.
    rebuild();
}

} // namespace orvelle
