/*
 * Shows the chart's scores in six titled sections, each a grid that divides the same scoring map
 * in another way. calculate() fills the map from the houses and planets, and fill() looks up its
 * buckets by key and hands them to the grids with labels in the chosen language. The two steps are
 * separate, so a rebuild can renew the labels without scoring again. Keys and labels are matched
 * only by their position in parallel lists.
 */
#include "ui/views/tables/scoring_table.h"

#include "calc/calc.h"
#include "core/text/texts.h"
#include "ui/views/tables/scoring_short_table.h"
#include "ui/views/tables/scoring_wide_table.h"

#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

using namespace tables;

namespace {

// These parts form the keys of the scoring map, alone or joined in pairs by an underscore. Their
// order is also the order of display, so any reordering must be repeated in the label lists in
// fill().
const QStringList kElements = {"fire", "earth", "air", "water"};
const QStringList kModalities = {"cardinal", "fixed", "mutable"};
const QStringList kAreas = {"life", "activity", "contact", "trial"};
const QStringList kKinds = {"heel", "follower", "declining"};
const QStringList kThermal = {"positive", "negative"};
const QStringList kSeasonKeys = {"spring", "summer", "autumn", "winter"};
const QStringList kDirections = {"south", "north", "east", "west"};
const QStringList kQuarters = {"quarter_I", "quarter_II", "quarter_III", "quarter_IV"};

// The language is picked at each call, so labels built by a later fill follow the current choice.
// The literals hold accented letters and are therefore read as UTF-8.
QStringList picked(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QStringList out;
    for (const auto& [hu, en] : pairs)
        out << Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en));
    return out;
}

} // namespace

// Lists the keys in the order of the sections: 12 elemental pairs, 2 thermal, 4 seasonal, 4
// directional, 4 quarterly and 12 house pairs, 38 in all. fill() does not read this list, so a
// section added there must be added here too.
QStringList ScoringTable::shownKeys()
{
    QStringList keys;
    for (const QString& e : kElements)
        for (const QString& m : kModalities)
            keys << e + QLatin1Char('_') + m;
    keys << kThermal << kSeasonKeys << kDirections << kQuarters;
    for (const QString& a : kAreas)
        for (const QString& k : kKinds)
            keys << a + QLatin1Char('_') + k;
    return keys;
}

ScoringTable::ScoringTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("scoringTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(5);
    // The grids start empty and get their labels and items from fill().
    m_elemental = new ScoringWideTable({}, {}, {});
    m_elemental->setObjectName(QStringLiteral("elementalGrid"));
    m_thermal = new ScoringShortTable({}, {});
    m_seasonal = new ScoringShortTable({}, {});
    m_directional = new ScoringShortTable({}, {});
    m_quarterly = new ScoringShortTable({}, {});
    m_houses = new ScoringWideTable({}, {}, {});
    m_houses->setObjectName(QStringLiteral("houseKindsGrid"));
    // The order of this array is the order of the sections from top to bottom.
    const std::pair<Tr, QWidget*> sections[] = {
        {{QStringLiteral("Elemi felosztás"), QStringLiteral("Elemental division")}, m_elemental},
        {{QStringLiteral("Hőmérsékleti felosztás"), QStringLiteral("Thermal division")}, m_thermal},
        {{QStringLiteral("Évszakok szerinti felosztás"), QStringLiteral("Seasonal division")}, m_seasonal},
        {{QStringLiteral("Égtájak szerinti felosztás"), QStringLiteral("Directional division")}, m_directional},
        {{QStringLiteral("Negyedek szerinti felosztás"), QStringLiteral("Quarterly division")}, m_quarterly},
        {{QStringLiteral("Házak szerinti felosztás"), QStringLiteral("House-based division")}, m_houses},
    };
    for (const auto& [title, grid] : sections) {
        m_column->addWidget(heading(title));
        m_column->addWidget(card(grid, 10));
    }

    // This comes after all six grids exist, because fill() writes to each of them.
    m_onEvent = computeAndFollow([this] { calculate(); }, [this] { fill(); });
}

// The side margins share out the width beyond the maximum. At 1150 wide, 200 is left over and each
// side gets 100; at 800 the half difference is -75, which the lower bound turns into 0.
void ScoringTable::resizeEvent(QResizeEvent* event)
{
    // At most 950 wide, centred in what the table area gives.
    const int side = std::max(0, (width() - kMaxWidth) / 2);
    m_column->setContentsMargins(side, 0, side, 0);
    TableView::resizeEvent(event);
}

void ScoringTable::calculate()
{
    // The chart's stored result stands in when there is no current table result. If both are
    // absent, the map keeps the scores of the last calculation.
    std::optional<CalculationResult> result = currentTableResult();
    if (!result)
        if (const RadixHoroscopePtr chart = chartInUse())
            result = chart->result;
    if (result)
        m_scoring = Calc::scoring(result->houses, result->planets);
}

// Places the switcher and refills the grids from the stored map; the scores themselves change only
// through calculate().
void ScoringTable::rebuild()
{
    placeSwitcher(m_column);
    fill();
}

void ScoringTable::fill()
{
    // A key absent from the map gives a default item, so the list keeps its length and later items
    // stay beside their own labels.
    const auto item = [this](const QString& key) { return m_scoring.contains(key) ? m_scoring.at(key) : ScoringItem{}; };
    const auto items = [&](const QStringList& keys) {
        QList<ScoringItem> out;
        for (const QString& k : keys)
            out << item(k);
        return out;
    };
    const auto grid = [&](const QStringList& rows, const QStringList& columns) {
        QList<QList<ScoringItem>> out;
        for (const QString& r : rows) {
            QList<ScoringItem> line;
            // The row part comes first in the key: row "fire" and column "cardinal" look up
            // "fire_cardinal".
            for (const QString& c : columns)
                line << item(r + QLatin1Char('_') + c);
            out << line;
        }
        return out;
    };
    // The wide tables take the column labels first and the row labels second, while the grid
    // helper takes the row keys first. Swapping either pair would put scores under the wrong
    // headings.
    m_elemental->set(picked({{"Kardinális", "Cardinal"}, {"Szilárd", "Fixed"}, {"Változó", "Mutable"}}),
                     picked({{"Tűz", "Fire"}, {"Föld", "Earth"}, {"Levegő", "Air"}, {"Víz", "Water"}}),
                     grid(kElements, kModalities));
    m_thermal->set(picked({{"Pozitív", "Positive"}, {"Negatív", "Negative"}}), items(kThermal));
    m_seasonal->set(picked({{"Tavasz", "Spring"}, {"Nyár", "Summer"}, {"Ősz", "Autumn"}, {"Tél", "Winter"}}),
                    items(kSeasonKeys));
    m_directional->set(picked({{"Dél", "South"}, {"Észak", "North"}, {"Kelet", "East"}, {"Nyugat", "West"}}),
                       items(kDirections));
    m_quarterly->set(picked({{"I. negyed", "I. quarter"},
                             {"II. negyed", "II. quarter"},
                             {"III. negyed", "III. quarter"},
                             {"IV. negyed", "IV. quarter"}}),
                     items(kQuarters));
    // The areas are the rows and the kinds the columns, so the first cell shows "life_heel" and
    // the last "trial_declining".
    m_houses->set(picked({{"Sarok", "Heel"}, {"Követő", "Follower"}, {"Hanyatló", "Declining"}}),
                  picked({{"Élet", "Life"}, {"Cselekvés", "Activity"}, {"Kapcsolat", "Contact"}, {"Megpróbáltatás", "Trial"}}),
                  grid(kAreas, kKinds));
}

} // namespace orvelle
