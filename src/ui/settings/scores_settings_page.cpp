/*
 * Lays out a table with one row per point: its sign and two whole-number score fields. buildBody()
 * fills the fields from App::settings() and records them in m_fields, which field() and restored()
 * use to find them again. Each edit runs through scoreOf(): a valid score is stored with apply(),
 * a refused one brings back the value from before the edit.
 */
#include "ui/settings/scores_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <limits>

namespace orvelle {

ScoresSettingsPage::ScoresSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Pontszámok"), QStringLiteral("Scores")}, true, parent)
{
    setObjectName(QStringLiteral("scoresSettingsPage"));
    rebuild();
}

QStringList ScoresSettingsPage::points()
{
    QStringList keys{Axes(Axes::ASC).value(), Axes(Axes::MC).value()};
    for (Planet p : Planet::values())
        keys << p.value();
    return keys;
}

std::optional<int> ScoresSettingsPage::scoreOf(const QString& text)
{
    // The cast to int loses nothing only while SettingRange::score() lies within the range of int.
    const std::optional<qint64> value = wholeSetting(text, SettingRange::score());
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

TextFormFieldSelectAll* ScoresSettingsPage::field(const QString& point, int which) const
{
    // An unknown point gives null, and so does a field already deleted, because QPointer clears
    // itself. Only 0 and 1 are valid for which; at() throws on anything else.
    const auto it = m_fields.find(point);
    return it == m_fields.end() ? nullptr : it->at(size_t(which)).data();
}

QWidget* ScoresSettingsPage::buildBody()
{
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    auto* content = new QWidget(scroll);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* table = new QGridLayout();
    table->setHorizontalSpacing(8);
    table->setVerticalSpacing(8);
    // Entries of an earlier body must not outlive it, so the map starts empty before the rows are
    // added.
    m_fields.clear();
    const ScoreTable& scores = App::settings().scores;
    const QStringList keys = points();
    for (int row = 0; row < keys.size(); ++row) {
        const QString key = keys[row];
        auto* glyph = new AstroSign(key, std::nullopt, 20, content);
        glyph->setFixedWidth(40);
        glyph->setAlignment(Qt::AlignCenter);
        table->addWidget(glyph, row, 0, Qt::AlignVCenter);
        // A point missing from the stored table shows 0 in both fields; the handler below falls
        // back to the same pair.
        const ScoreWeights weights = scores.value(key, ScoreWeights{0, 0});
        std::array<QPointer<TextFormFieldSelectAll>, 2> pair;
        for (int which = 0; which < 2; ++which) {
            auto* f = new TextFormFieldSelectAll(QString::number(weights[size_t(which)]), content);
            f->setObjectName(QStringLiteral("score_%1_%2").arg(key).arg(which));
            f->setFixedWidth(60);
            f->setAlignment(Qt::AlignCenter);
            f->setInputFormatters({InputFormatters::digitsOnly()});
            keepValueBeforeEdit(f);
            connect(f, &TextFormFieldSelectAll::changed, this, [this, f, key, which](const QString& text) {
                guarded(this, [&] {
                    std::optional<int> value = scoreOf(text);
                    if (!value) {
                        const QString stored =
                            QString::number(App::settings().scores.value(key, ScoreWeights{0, 0})[size_t(which)]);
                        const QString before = valueBeforeEdit(f, stored);
                        refuseSetting(this, f, before, SettingRange::score());
                        // A keystroke on the way may have stored a part of the refused value.
                        value = scoreOf(before);
                        // If 5 was in the field and typing stored 50 before 500 was refused,
                        // before is 5 and stored is 50, so 5 has to be stored again. When the two
                        // are equal, the settings already hold the right score and nothing is left
                        // to do.
                        if (!value || before == stored)
                            return;
                    }
                    // The pair is read afresh here so that the other score survives: {3, 7} with
                    // which 1 and value 9 becomes {3, 9}. A missing point starts from {0, 0}.
                    apply([&](Settings& s) {
                        ScoreWeights w = s.scores.value(key, ScoreWeights{0, 0});
                        w[size_t(which)] = *value;
                        s.scores[key] = w;
                    });
                });
            });
            table->addWidget(f, row, 1 + which, Qt::AlignVCenter);
            pair[size_t(which)] = f;
        }
        m_fields.insert(key, pair);
    }
    outer->addStretch();
    outer->addLayout(table);
    outer->addStretch();
    auto* column = new QWidget(scroll);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(content);
    // Takes the spare height, so that the rows stay together at the top of a tall page.
    v->addStretch();
    scroll->setWidget(column);
    return scroll;
}

void ScoresSettingsPage::installDefaults(Settings& s)
{
    s.scores = Settings::defaultScores();
}

void ScoresSettingsPage::restored()
{
    // Setting a text is no edit: nothing is stored again.
    const ScoreTable& scores = App::settings().scores;
    // Walks the points rather than the stored table, so a point without an entry is shown as 0
    // too; fields that no longer exist are passed over.
    for (const QString& key : points()) {
        const ScoreWeights w = scores.value(key, ScoreWeights{0, 0});
        for (int which = 0; which < 2; ++which)
            if (TextFormFieldSelectAll* f = field(key, which))
                f->setText(QString::number(w[size_t(which)]));
    }
}

} // namespace orvelle
