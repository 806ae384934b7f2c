/*
 * Lists the aspect patterns of the current chart and lights the tapped one on the wheel. calculate
 * fetches the patterns into m_result, highlight passes a choice to the shared wheel, and rebuild
 * redraws the table from m_result and m_selected. m_selected is the single record of the choice:
 * the table's own selection is only set from it, and mouse presses are caught before the table
 * acts on them. Code that changes the choice calls highlight before the rebuild, so that wheel and
 * table agree.
 */
#include "ui/rectification/aspect_patterns_page.h"

#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Texts::pick chooses the language at the moment of the call, so a finished map keeps its language
// until it is built again.
QHash<QString, QString> buildNames()
{
    const QString teaching = Texts::pick(QStringLiteral("Nevelő oppozíció"), QStringLiteral("Teaching opposition"));
    return {
        {AspectPatternKeys::gyertyatarto, Texts::pick(QStringLiteral("Gyertyatartó"), QStringLiteral("Candle stick"))},
        {AspectPatternKeys::keresztkvadrat, Texts::pick(QStringLiteral("Keresztkvadrát"), QStringLiteral("Grand cross"))},
        {AspectPatternKeys::nagytrigon, Texts::pick(QStringLiteral("Nagytrigon"), QStringLiteral("Grand trine"))},
        {AspectPatternKeys::nevelooppozicio, teaching},
        {AspectPatternKeys::oldottkvadrat1, Texts::pick(QStringLiteral("Oldott kvadrát 1."), QStringLiteral("Resolved square 1"))},
        {AspectPatternKeys::oldottkvadrat2, Texts::pick(QStringLiteral("Oldott kvadrát 2."), QStringLiteral("Resolved square 2"))},
        // The engine reports it apart, but it reads as the teaching opposition.
        {AspectPatternKeys::oldottoppozicio, teaching},
        {AspectPatternKeys::sarkany, Texts::pick(QStringLiteral("Sárkány"), QStringLiteral("Dragon"))},
        {AspectPatternKeys::stellium, QStringLiteral("Stellium")},
        {AspectPatternKeys::tkvadrat, Texts::pick(QStringLiteral("T-kvadrát"), QStringLiteral("T-square"))},
    };
}

} // namespace

void AspectPatternsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("aspect-patterns"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new AspectPatternsPage(c.parent); });
}

QString AspectPatternsPage::patternName(const QString& key)
{
    // A key without an entry is returned as it is, so a new pattern shows its key and not a blank.
    return buildNames().value(key, key);
}

AspectPatternsPage::AspectPatternsPage(QWidget* parent)
    : FrameWidget(parent)
{
    // Made under the page: a table that gets its parent later is restyled whole.
    m_table = new QTableWidget(0, 2, this);
    setObjectName(QStringLiteral("aspectPatternsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_table->setObjectName(QStringLiteral("aspectPatternsTable"));
    // The selected pattern's name is white like its glyphs; the tables' own selection text
    // colour would leave it dark on the selection.
    m_table->setStyleSheet(QStringLiteral("#aspectPatternsTable { selection-color: white; }"));
    nameColumns();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setFixedHeight(35);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->setDefaultSectionSize(34);
    // Taps are handled here, so a second tap on the selected row can clear it.
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table);

    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<AspectPatternsPage>(this)](const HoroscopePtr&) {
        if (!self)
            return;
        // One rebuild: the selection goes with the old chart's patterns.
        guarded(self, [&] {
            // Must come before calculate, which drops only an index past the end: row 1 of the old
            // chart would otherwise stay marked in a new list of three.
            self->highlight(-1);
            self->calculate();
        });
    });
    guarded(this, [&] { calculate(); });
}

AspectPatternsPage::~AspectPatternsPage()
{
    // Cancelled first, so that no chart change reaches the page while it is being taken down.
    m_onChange.cancel();
    // Closing the frame leaves the wheel without highlights and with planet selection on. A wheel
    // already so is left alone: telling it would only draw it once more.
    AstrogramController& wheel = AstrogramController::instance();
    if (wheel.canHighlight() && !wheel.settings()->highlightedPlanets && !wheel.settings()->selectedPlanet)
        return;
    // Undoes what highlight set on the shared wheel, which outlives this page; the event then
    // makes the change visible.
    wheel.setCanHighlight(true);
    wheel.settings()->highlightedPlanets.reset();
    wheel.settings()->selectedPlanet.reset();
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void AspectPatternsPage::calculate()
{
    // A synastry pair or an uncomputed chart has no patterns of its own.
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    // Without a chart the list is empty, and the rebuild leaves a table with no rows.
    m_result = chart ? getAspectPatterns(chart->result->aspects, chart->result->planets) : QList<AspectPattern>();
    // With patterns 0 to 2, a selected 3 no longer exists and becomes -1, the value for no
    // selection.
    if (m_selected >= m_result.size())
        m_selected = -1;
    rebuild();
}

void AspectPatternsPage::nameColumns()
{
    m_table->setHorizontalHeaderLabels({Texts::pick(QStringLiteral("Név"), QStringLiteral("Name")).toUpper(),
                                        Texts::pick(QStringLiteral("Bolygók"), QStringLiteral("Planets")).toUpper()});
}

void AspectPatternsPage::changeEvent(QEvent* event)
{
    FrameWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        guarded(this, [&] {
            // Replaced outright, because rebuild fills the names only when they are empty and
            // would go on showing the old language.
            m_names = buildNames();
            nameColumns();
            rebuild();
        });
}

void AspectPatternsPage::showPattern(int index)
{
    highlight(index);
    rebuild();
}

// Sets the wheel but not the table; callers follow it with a rebuild. An index past the end counts
// as none: 5 in a list of three clears the highlight, just as -1 does.
void AspectPatternsPage::highlight(int index)
{
    if (index >= m_result.size())
        index = -1;
    m_selected = index;
    AstrogramController& wheel = AstrogramController::instance();
    if (index < 0)
        wheel.settings()->highlightedPlanets.reset();
    else
        wheel.settings()->highlightedPlanets = m_result[index].planets;
    // A planet picked on the wheel gives way to the pattern, and planet picking stays off until
    // the pattern is cleared.
    wheel.settings()->selectedPlanet.reset();
    wheel.setCanHighlight(index < 0);
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void AspectPatternsPage::rebuild()
{
    ++m_builds;
    if (m_names.isEmpty())
        m_names = buildNames();
    m_table->clearContents();
    m_table->setRowCount(int(m_result.size()));
    for (int row = 0; row < m_result.size(); ++row) {
        const AspectPattern& pattern = m_result[row];
        const bool selected = row == m_selected;
        // Only the selected row carries a colour, used for both its name and its glyphs; the
        // others pass none.
        const std::optional<QColor> color = selected ? std::optional<QColor>(QColor(Qt::white)) : std::nullopt;
        auto* name = new QTableWidgetItem(m_names.value(pattern.name, pattern.name));
        name->setTextAlignment(Qt::AlignCenter);
        if (color)
            name->setForeground(*color);
        m_table->setItem(row, 0, name);
        QString glyphs;
        for (const Planet p : pattern.planets)
            glyphs += p.value();
        // Made without a parent: setCellWidget hands it to the table, which then owns it.
        auto* planets = new GlyphLine();
        planets->setObjectName(QStringLiteral("patternPlanets"));
        planets->setRuns({GlyphRun{glyphs, true, color, std::nullopt}}, std::nullopt, color, 2);
        planets->setAlignment(Qt::AlignCenter);
        // Lets a press on the glyphs fall through to the viewport, where eventFilter waits for it.
        planets->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_table->setItem(row, 1, new QTableWidgetItem());
        m_table->setCellWidget(row, 1, planets);
    }
    // The rows are new, so the table's selection is set again from m_selected.
    m_table->clearSelection();
    if (m_selected >= 0)
        m_table->selectRow(m_selected);
}

void AspectPatternsPage::tapRow(int row)
{
    // With row 2 selected, a tap on 2 clears it and a tap on 1 moves to 1. rowAt gives -1 below
    // the last row, so a tap on the empty area clears too.
    showPattern(row < 0 || row == m_selected ? -1 : row);
}

bool AspectPatternsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        const int row = m_table->rowAt(int(e->position().y()));
        guarded(this, [&] { tapRow(row); });
        // Swallowed, or the table would select the row itself and undo a tap meant to clear it.
        return true;
    }
    // Qt sends the second press of a quick pair as a double click; dropping it makes the pair
    // count as one tap, not select and clear.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonDblClick)
        return true;
    return FrameWidget::eventFilter(watched, event);
}

void AspectPatternsPage::mousePressEvent(QMouseEvent* event)
{
    // Presses on the page's margin, outside the table, land here and clear the choice.
    guarded(this, [&] { showPattern(-1); });
    FrameWidget::mousePressEvent(event);
}

} // namespace orvelle
