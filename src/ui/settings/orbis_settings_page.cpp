/*
 * Builds a grid of orb fields, a row for each point in the settings and a column for each aspect,
 * with the fixed-star and cusp fields below it. Each change of a field runs through takeOrb, which
 * stores a whole number within the range or puts the field and the setting back to the value
 * before the edit. The fields are only a view of App::settings(): showStored() fills them once the
 * body is built and again after the defaults are restored.
 */
#include "ui/settings/orbis_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <cmath>

namespace orvelle {

namespace {

// Whole orbs are written without decimals or exponent: 5.0 gives "5", 2.5 stays "2.5". The bound
// keeps the cast within what qint64 can hold; infinity fails it and NaN fails the comparison
// before it, so both go to the plain conversion.
QString orbText(double orb)
{
    return orb == std::floor(orb) && std::abs(orb) < 9e15 ? QString::number(qint64(orb)) : QString::number(orb);
}

TextFormFieldSelectAll* orbField(const QString& name, QWidget* parent)
{
    auto* f = new TextFormFieldSelectAll(QString(), parent);
    f->setObjectName(name);
    // Typing is limited to digits, yet a stored orb such as 2.5 can still appear, as showStored()
    // sets it from the settings.
    f->setInputFormatters({InputFormatters::digitsOnly()});
    // Remembers what the field showed before an edit; takeOrb reads it back through
    // valueBeforeEdit when it refuses a text.
    keepValueBeforeEdit(f);
    return f;
}

} // namespace

OrbisSettingsPage::OrbisSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Orbiszok"), QStringLiteral("Orbises")}, true, parent)
{
    setObjectName(QStringLiteral("orbisSettingsPage"));
    rebuild();
}

// The order of this list is the order of the columns, for the header signs and the fields alike.
QList<Aspect> OrbisSettingsPage::aspects()
{
    QList<Aspect> list;
    for (Aspect a : Aspect::values())
        if (a != Aspect::NONE)
            list << a;
    return list;
}

std::optional<qint64> OrbisSettingsPage::orbOf(const QString& text)
{
    return wholeSetting(text, SettingRange::orb());
}

// Gives null for an unknown pair and for a field already destroyed, so callers have to check.
TextFormFieldSelectAll* OrbisSettingsPage::cell(const QString& row, Aspect aspect) const
{
    return m_cells.value(row + aspect.value()).data();
}

QWidget* OrbisSettingsPage::buildBody()
{
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 35);
    const QList<Aspect> header = aspects();
    for (int c = 0; c < header.size(); ++c) {
        auto* glyph = new AstroSign(header[c].value(), std::nullopt, 20, content);
        glyph->setAlignment(Qt::AlignCenter);
        grid->addWidget(glyph, 0, c + 1, Qt::AlignCenter);
    }
    // The body can be built again. Clearing first keeps fields of an earlier body from staying
    // under keys that are not filled anew.
    m_cells.clear();
    const Orbises& orbs = App::settings().orbises;
    int row = 1;
    for (const auto& entry : orbs.planets) {
        // Copied, because the handlers below keep the key long after the loop's entry is gone.
        const QString key = entry.first;
        auto* glyph = new AstroSign(key, std::nullopt, 20, content);
        glyph->setFixedWidth(35);
        glyph->setAlignment(Qt::AlignCenter);
        grid->addWidget(glyph, row, 0, Qt::AlignVCenter);
        for (int c = 0; c < header.size(); ++c) {
            const Aspect aspect = header[c];
            TextFormFieldSelectAll* f = orbField(QStringLiteral("orb_") + key + aspect.value(), content);
            f->setAlignment(Qt::AlignCenter);
            f->setMinimumWidth(44);
            connect(f, &TextFormFieldSelectAll::changed, this, [this, f, key, aspect](const QString& text) {
                guarded(this, [&] {
                    // The setting is read at each keystroke, so the text passed on is the one
                    // stored just before this keystroke, not the one from when the page was built.
                    takeOrb(f, text, orbText(App::settings().orbises.planets.at(key).value(aspect, 0)),
                            [&](Settings& s, double orb) { s.orbises.planets[key][aspect] = orb; });
                });
            });
            grid->addWidget(f, row, c + 1);
            // The same joining of row key and aspect letter as in cell(); the two have to stay
            // alike or the field is not found.
            m_cells.insert(key + aspect.value(), f);
        }
        ++row;
    }
    column->addLayout(grid);

    auto* fields = new QHBoxLayout();
    fields->setSpacing(8);
    auto labelled = [&](const QString& label, TextFormFieldSelectAll* f) {
        auto* box = new QVBoxLayout();
        box->setSpacing(2);
        auto* l = new QLabel(label, content);
        l->setProperty("role", "hint");
        box->addWidget(l);
        box->addWidget(f);
        fields->addLayout(box, 1);
    };
    m_fixedStars = orbField(QStringLiteral("orb_fixedStars"), content);
    m_angular = orbField(QStringLiteral("orb_angular"), content);
    m_intermediate = orbField(QStringLiteral("orb_intermediate"), content);
    labelled(Texts::pick(QStringLiteral("Állócsillagok"), QStringLiteral("Fixed stars")), m_fixedStars);
    labelled(Texts::pick(QStringLiteral("Sarokházak"), QStringLiteral("Angular houses")), m_angular);
    labelled(Texts::pick(QStringLiteral("Közbenső házak"), QStringLiteral("Intermediate houses")), m_intermediate);
    connect(m_fixedStars, &TextFormFieldSelectAll::changed, this, [this](const QString& text) {
        guarded(this, [&] {
            takeOrb(m_fixedStars, text, orbText(App::settings().orbises.fixedStars),
                    [](Settings& s, double orb) { s.orbises.fixedStars = orb; });
        });
    });
    // One handler serves both cusp fields; field and cusp are captured by value, since the loop
    // variables end with each pass.
    for (auto [f, cusp] : {std::pair{m_angular.data(), Cusp(Cusp::ANGULAR)}, {m_intermediate.data(), Cusp(Cusp::INTERMEDIATE)}})
        connect(f, &TextFormFieldSelectAll::changed, this, [this, f, cusp](const QString& text) {
            guarded(this, [&] {
                // Cusp orbs are whole numbers in the settings, unlike the others, hence the plain
                // number text and the cast when storing.
                takeOrb(f, text, QString::number(App::settings().orbises.cusps.value(cusp, 0)),
                        [cusp](Settings& s, double orb) { s.orbises.cusps[cusp] = int(orb); });
            });
        });
    column->addLayout(fields);
    column->addStretch();
    scroll->setWidget(content);
    // Comes last, because it writes into the fields created above.
    showStored();
    return scroll;
}

// Since each keystroke stores, a refusal may have to undo earlier ones. Suppose a field shows 8,
// the user types 500 over it and 500 is beyond the range: 5 and 50 were stored on the way, so the
// field returns to 8 and 8 is stored again.
void OrbisSettingsPage::takeOrb(QLineEdit* field, const QString& text, const QString& stored,
                                const std::function<void(Settings&, double)>& store)
{
    if (const std::optional<qint64> value = orbOf(text)) {
        apply([&](Settings& s) { store(s, double(*value)); });
        return;
    }
    const QString before = valueBeforeEdit(field, stored);
    refuseSetting(this, field, before, SettingRange::orb());
    // A keystroke on the way may have stored a part of the refused value.
    bool readable = false;
    // An empty field before the edit stands for 0, as in orbOf. Reading it as a double lets a
    // fractional orb such as 2.5 come back unchanged.
    const double orb = before.trimmed().isEmpty() ? 0 : before.toDouble(&readable);
    // If the setting still holds the earlier value there is nothing to undo, and no needless save
    // is made.
    if (before != stored && (readable || before.trimmed().isEmpty()))
        apply([&](Settings& s) { store(s, orb); });
}

void OrbisSettingsPage::showStored()
{
    // Setting a text is no edit: nothing is stored again.
    const Orbises& orbs = App::settings().orbises;
    // Goes by the settings, not by the grid: a point without a row is passed over, and an aspect
    // missing from a point shows 0.
    for (const auto& entry : orbs.planets)
        for (Aspect aspect : aspects())
            if (TextFormFieldSelectAll* f = cell(entry.first, aspect))
                f->setText(orbText(entry.second.value(aspect, 0)));
    m_fixedStars->setText(orbText(orbs.fixedStars));
    m_angular->setText(QString::number(orbs.cusps.value(Cusp::ANGULAR, 0)));
    m_intermediate->setText(QString::number(orbs.cusps.value(Cusp::INTERMEDIATE, 0)));
}

// Replaces the orbs as a whole and leaves the other settings alone; the fields follow in
// restored().
void OrbisSettingsPage::installDefaults(Settings& s)
{
    s.orbises = OrbisDefaults();
}

void OrbisSettingsPage::restored()
{
    showStored();
}

} // namespace orvelle
