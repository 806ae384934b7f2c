/*
 * Shows the current chart's mundane correction on thirteen tabs, one for each house and one for
 * the axes. A change of chart goes through readResult(), which stores the result, and then
 * rebuild(), which colours the tabs and gives the lazy pages a new builder; the builder reads the
 * stored result when a tab is first shown, so the two have to run in that order. House tabs set
 * the mundane and the horizon house side by side, each marking what the other shares; the axes tab
 * measures both against the decade of the axis. Each newly built page is then arranged for the
 * frame's width.
 */
#include "ui/rectification/mundane_correction_page.h"

#include "core/color_extension.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/rectification/correction_support.h"
#include "ui/rectification/lazy_pages.h"
#include "ui/frames/frame_support.h"
#include "ui/views/tables/table_support.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

const QColor kMatchGreen(0x4C, 0xAF, 0x50);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kRed(0xFF, 0x52, 0x52);
const QColor kLightGreen(0x81, 0xC7, 0x84);
// Tabs 0 to 11 are houses 1 to 12, so this is both the last tab's index and one less than the
// number of pages.
constexpr int kAxesTab = 12;

// One glyph or house label of a cell, green and semi-bold when it matches.
struct Mark {
    QString text;
    bool matched = false;
    // True for planets and signs, false for house labels, which are ordinary text.
    bool glyph = true;
};

// The cell texts come from the engine's enumerations, never from chart text.
tables::Cell markCell(const QList<Mark>& marks, int spacing, std::optional<QColor> color = std::nullopt,
                      int pixelSize = 14)
{
    // The marks share one line, but each is a run of its own, so that a single one can be green
    // among others. No marks give a cell with an empty line.
    tables::Line line;
    for (const Mark& m : marks) {
        tables::Run run{m.text, m.glyph};
        run.size = pixelSize;
        run.letterSpacing = spacing;
        // A match wins over the colour passed in; a mark with neither keeps the run's own colour.
        if (m.matched) {
            run.color = kMatchGreen;
            run.weight = 600;
        } else if (color) {
            run.color = *color;
        }
        line << run;
    }
    tables::Cell cell({line}, Qt::AlignCenter);
    cell.verticalPadding = 4;
    return cell;
}

// The axis title's sign: a glyph in the glyph font, semi-bold.
QLabel* signLabel(const QString& glyph)
{
    auto* label = new QLabel(glyph);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // Replaces the label's families: in another font the string would show as its plain characters
    // instead of the sign.
    font.setFamilies({Fonts::glyphFamily()});
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("plain", glyph);
    return label;
}

using Matcher = std::function<bool(const Analogy&)>;

QList<Mark> planetMarks(const QList<Planet>& planets, const Matcher& match)
{
    QList<Mark> marks;
    // An empty matcher means that nothing is compared, as in the ruler row of the axis tables; it
    // is tested first because calling an empty std::function throws.
    for (const Planet p : planets)
        marks << Mark{p.value(), match && match(Analogy(p)), true};
    return marks;
}

QList<Mark> zodiacMark(std::optional<Zodiac> z, const Matcher& match)
{
    // A missing sign gives no marks, and so a blank cell.
    if (!z)
        return {};
    return {Mark{z->value(), match && match(Analogy(*z)), true}};
}

// The number is what gets compared; the house string is only for show. No house gives a blank
// cell.
QList<Mark> houseMark(std::optional<int> house, const Matcher& match)
{
    if (!house)
        return {};
    return {Mark{NumExtension::toHouseString(*house), match && match(Analogy(*house)), false}};
}

// A painted table: the labels in a column of 140 pixels, the values sharing the rest, hairlines
// between the cells.
class InfoTable : public tables::PaintedGrid {
public:
    // The count takes in the label column: 2 for a house with one ruler, 3 when there is an
    // analogical one too.
    explicit InfoTable(int columns)
    {
        setObjectName(QStringLiteral("mundaneTable"));
        QList<Column> widths{Column{1, 140}};
        for (int c = 1; c < columns; ++c)
            widths << Column{1, 0};
        setColumns(widths);
        setPadding(6);
        m_count = columns;
    }
    // Brings each row to the table's column count: in a table of 3, a label with one value gets a
    // blank third cell, and values beyond the count are cut off. A value of nullopt also becomes a
    // blank cell, so later values keep their column.
    void addRow(tables::Cell label, const QList<std::optional<tables::Cell>>& values,
                std::optional<QColor> background = std::nullopt)
    {
        QList<tables::Cell> row{std::move(label)};
        for (const auto& v : values)
            row << v.value_or(tables::Cell());
        while (row.size() < m_count)
            row << tables::Cell();
        row = row.mid(0, m_count);
        // The row's background and padding replace whatever the cells brought with them, label
        // included.
        for (tables::Cell& cell : row) {
            cell.verticalPadding = 4;
            cell.background = background;
        }
        m_pending << row;
    }
    // Rows are only collected until this call, so it has to come after the last addRow().
    void finish() { setRows(m_pending); }

private:
    int m_count = 2;
    QList<QList<tables::Cell>> m_pending;
};

QLabel* alignedLabel(const QString& text, Qt::Alignment align)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    return l;
}

// Lists one house and marks in green what is also among the other house's analogies. The caller
// makes two tables with the arguments swapped, so each side is measured against its partner.
QWidget* houseTable(const MundaneCorrectionHouseInfo& info, const MundaneCorrectionHouseInfo& other)
{
    // Holding the other house by reference is enough: the matcher is used only while the table is
    // built, and the marks keep just the outcome.
    const Matcher match = [&other](const Analogy& a) { return other.analogies.contains(a); };
    const bool co = info.analogicalLord.has_value();
    auto* t = new InfoTable(co ? 3 : 2);
    using Value = std::optional<tables::Cell>;
    // Drops the second value when there is no analogical ruler. The rows below can therefore pass
    // it without asking, save where the optional itself is dereferenced.
    auto row = [&](const QString& label, Value lord, Value analogical) {
        QList<Value> values{std::move(lord)};
        if (co)
            values << std::move(analogical);
        t->addRow(tables::Cell::text(label), values);
    };
    const QString dash = QStringLiteral("- ");
    // This row and the next describe the house itself, not a ruler, so the analogical column stays
    // blank.
    row(Texts::pick("Jegy:", "Zodiac:"), markCell(zodiacMark(info.zodiac, match), 0), std::nullopt);
    row(Texts::pick("Házban állnak:", "Contains:"), markCell(planetMarks(info.planets, match), 2), std::nullopt);
    // The analogical ruler is dereferenced here, so its presence has to be tested before the cell
    // is made.
    row(Texts::pick("Ház ura:", "House ruler:"), markCell(planetMarks({info.lord}, match), 0),
        co ? Value(markCell(planetMarks({*info.analogicalLord}, match), 0)) : std::nullopt);
    row(dash + Texts::pick("jegyben:", "in zodiac:"), markCell(zodiacMark(info.lordZodiac, match), 0),
        markCell(zodiacMark(info.analogicalLordZodiac, match), 0));
    row(dash + Texts::pick("házban:", "in house:"), markCell(houseMark(info.lordHouse, match), 0),
        markCell(houseMark(info.analogicalLordHouse, match), 0));
    row(dash + Texts::pick("együtt áll:", "in conjunction:"), markCell(planetMarks(info.lordConjunctions, match), 4),
        markCell(planetMarks(info.analogicalLordConjunctions, match), 4));
    // The aspect pairs are copied into a list because planetMarks() takes a QList; the marks
    // follow the order in which the container gives them.
    row(Texts::pick("Fényszögpárok:", "Aspect pairs:"),
        markCell(planetMarks(QList<Planet>(info.lordAspectPairs.begin(), info.lordAspectPairs.end()), match), 4),
        markCell(planetMarks(QList<Planet>(info.analogicalLordAspectPairs.begin(), info.analogicalLordAspectPairs.end()),
                             match),
                 4));
    t->finish();
    return t;
}

// Lists the rulers of one axis house and marks in green what belongs to the analogies of the
// decade's sign. Unlike houseTable(), the yardstick is the axis itself, so the mundane and the
// horizon table are measured alike.
QWidget* axisTable(const MundaneCorrectionHouseInfo& info, Zodiac decade)
{
    const AnalogyRow& analogies = decade.toAnalogies();
    // The kind of analogy chooses the lookup: signs and planets go to contains(), house numbers to
    // containsHouse(). Planet comes last without a test, as the other two are ruled out by then;
    // std::get would throw on a further kind.
    const Matcher match = [&analogies](const Analogy& a) {
        if (const auto* z = std::get_if<Zodiac>(&a))
            return analogies.contains(*z);
        if (const auto* h = std::get_if<int>(&a))
            return analogies.containsHouse(*h);
        return analogies.contains(std::get<Planet>(a));
    };
    const bool co = info.analogicalLord.has_value();
    auto* t = new InfoTable(co ? 3 : 2);
    using Value = std::optional<tables::Cell>;
    // Works as in houseTable(), with a finished label cell and a background for the whole row.
    auto row = [&](tables::Cell label, Value lord, Value analogical, std::optional<QColor> background = std::nullopt) {
        QList<Value> values{std::move(lord)};
        if (co)
            values << std::move(analogical);
        t->addRow(std::move(label), values, background);
    };
    const ThemeData& theme = ThemeData::current();
    const QColor primary = theme.primaryColor;
    const QColor rulerBack = ColorExtension::lighten(theme.colorScheme.onSurface, 15);
    tables::Cell ruler = tables::Cell::text(Texts::pick("Ura", "Ruler").toUpper(), Qt::AlignCenter);
    ruler.size = 16;
    ruler.weight = 500;
    ruler.color = primary;
    // The rulers head the table in the primary colour and a larger size. They get an empty
    // matcher, so this row stays free of green even if a ruler belongs to the decade.
    row(ruler, markCell(planetMarks({info.lord}, {}), 0, primary, 16),
        co ? Value(markCell(planetMarks({*info.analogicalLord}, {}), 0, primary, 16)) : std::nullopt, rulerBack);
    const QString dash = QStringLiteral("- ");
    row(tables::Cell::text(dash + Texts::pick("jegyben:", "in zodiac:")), markCell(zodiacMark(info.lordZodiac, match), 0),
        markCell(zodiacMark(info.analogicalLordZodiac, match), 0));
    // A decade is named by a sign, so the same matcher and the same mark serve it.
    row(tables::Cell::text(dash + Texts::pick("dekádban:", "in decade:")), markCell(zodiacMark(info.lordDecade, match), 0),
        markCell(zodiacMark(info.analogicalLordDecade, match), 0));
    row(tables::Cell::text(dash + Texts::pick("házban:", "in house:")), markCell(houseMark(info.lordHouse, match), 0),
        markCell(houseMark(info.analogicalLordHouse, match), 0));
    row(tables::Cell::text(dash + Texts::pick("együtt áll:", "in conjunction:")), markCell(planetMarks(info.lordConjunctions, match), 4),
        markCell(planetMarks(info.analogicalLordConjunctions, match), 4));
    t->finish();
    return t;
}

QWidget* banner(bool matching)
{
    auto* l = alignedLabel(matching ? Texts::pick("Egyeznek az analógiák", "The analogies match").toUpper()
                                 : Texts::pick("Nem egyeznek az analógiák", "The analogies do not match").toUpper(),
                        Qt::AlignCenter);
    l->setObjectName(QStringLiteral("mundaneBanner"));
    // Both colours are opaque, so name(), which leaves out the alpha, loses nothing here.
    l->setStyleSheet(QStringLiteral("background:%1; color:white; font-weight:500; padding:8px;")
                         .arg((matching ? kTeal : kRed).name()));
    return l;
}

// A column title, then the table, 15 px apart.
QWidget* column(QWidget* title, QWidget* table)
{
    auto* w = new QWidget();
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(15);
    l->addWidget(title);
    l->addWidget(table);
    // Takes up the spare height, so that a short table beside a taller one stays at the top.
    l->addStretch(1);
    return w;
}

// Two columns side by side from 500 px on, else one above the other.
class TwoColumns : public QWidget {
public:
    // Starts side by side whatever the room; the page calls place() with the real answer once the
    // tab is built.
    TwoColumns(QWidget* left, QWidget* right) : m_left(left), m_right(right), m_grid(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("mundaneColumns"));
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(30);
        m_grid->setVerticalSpacing(30);
        place(true);
    }
    // The frame's width decides, not the column's own: side by side the columns are wider
    // than a narrow frame.
    void place(bool side)
    {
        // Comes with each resize of the page, so an unchanged arrangement is left alone. The count
        // is tested too, because at the start m_side has a value while the grid is still empty.
        if (side == m_side && m_grid->count() == 2)
            return;
        m_side = side;
        // Only takes the widgets out of their grid cells; they live on and are added again at
        // once. On the first call they are not in the grid yet, and this does nothing.
        m_grid->removeWidget(m_left);
        m_grid->removeWidget(m_right);
        m_grid->addWidget(m_left, 0, 0);
        m_grid->addWidget(m_right, side ? 0 : 1, side ? 1 : 0);
        m_grid->setColumnStretch(0, 1);
        // Stacked, the second grid column is empty and must not stretch, or it would take width
        // from the two tables.
        m_grid->setColumnStretch(1, side ? 1 : 0);
        setProperty("sideBySide", side);
    }

private:
    QWidget* m_left;
    QWidget* m_right;
    QGridLayout* m_grid;
    bool m_side = false;
};

QLabel* titleLabel(const QString& text)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("smallTitle"));
    l->setStyleSheet(QStringLiteral("font-weight:600;"));
    return l;
}

// The area takes its content while that is empty: the tab is built straight into it, so that
// nothing is styled twice by being moved there.
QScrollArea* scrolled(const std::function<void(QWidget*)>& build, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // There is no sideways scrolling, so in a narrow frame the tables stay in view by being
    // stacked in TwoColumns.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    area->setWidget(content);
    build(content);
    return area;
}

// Looks up a house or an axis, as the key says, by walking through the pairs. The optional holds a
// pointer, so callers dereference twice; nullopt means that the result has no entry for the key.
std::optional<MundaneCorrectionHouseSummaryPtr> summaryOf(const MundaneCorrectionResult& r, const MundaneHouseKey& key)
{
    for (const auto& [k, v] : r.houses)
        if (k == key)
            return v;
    return std::nullopt;
}

} // namespace

// Ties the page's name to a factory, which makes a new page under the parent that the context
// gives.
void MundaneCorrectionPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("mundane-correction"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new MundaneCorrectionPage(c.parent); });
}

// The order matters. The tabs are added before currentChanged is connected, because the first
// addTab() already sends it and the pages have no builder yet. The built signal is connected
// before the first rebuild(), so that a page built during it is arranged as well.
MundaneCorrectionPage::MundaneCorrectionPage(QWidget* parent)
    : FrameWidget(parent), m_tabs(new QTabBar()), m_previous(new QToolButton()), m_next(new QToolButton()),
      m_pages(new LazyPages())
{
    setObjectName(QStringLiteral("mundaneCorrectionPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    header->addStretch(1);
    m_previous->setObjectName(QStringLiteral("previousTab"));
    m_previous->setAutoRaise(true);
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setObjectName(QStringLiteral("nextTab"));
    m_next->setAutoRaise(true);
    m_next->setArrowType(Qt::RightArrow);
    m_tabs->setObjectName(QStringLiteral("mundaneTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    styleTabs();
    // House h stands on tab h - 1; rebuild() counts on the same order.
    for (int h = 1; h <= 12; ++h)
        m_tabs->addTab(NumExtension::toHouseString(h));
    m_tabs->addTab(Texts::pick("Tengelyek", "Axes").toUpper());
    header->addWidget(m_previous);
    header->addWidget(m_tabs, 0);
    header->addWidget(m_next);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);

    QPointer<MundaneCorrectionPage> self(this);
    // The arrows stop at the ends: from tab 0 the left one stays on 0, and from tab 12 the right
    // one stays on 12.
    connect(m_previous, &QToolButton::clicked, this, [this] { setCurrentTab(std::max(0, m_tabs->currentIndex() - 1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentTab(std::min(kAxesTab, m_tabs->currentIndex() + 1)); });
    // A tab's tables are built when it is first shown: all thirteen at once stall the opening.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &LazyPages::showPage);
    // New columns start side by side, so a page built in a narrow frame has to be arranged at once
    // and not only at the next resize.
    connect(m_pages, &LazyPages::built, this, [this] { arrangeColumns(); });

    // The listener holds a guarded pointer and does nothing once the page is gone. It ignores the
    // horoscope it is handed, since readResult() asks for the current chart itself.
    m_onChange = HoroscopeManager::onChange().listen([self](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] {
                self->readResult();
                self->rebuild();
            });
    });
    // The first filling; the listener above acts only on later changes.
    guarded(this, [&] {
        readResult();
        rebuild();
    });
}

MundaneCorrectionPage::~MundaneCorrectionPage() = default;

// Goes through the lazy pages, so asking for a tab that has not been shown builds it; the selected
// tab is not changed here.
QWidget* MundaneCorrectionPage::tabContent(int index)
{
    return m_pages->page(index);
}

// Sets the tab bar only; the page follows through currentChanged, so the two cannot drift apart.
void MundaneCorrectionPage::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

void MundaneCorrectionPage::readResult()
{
    // A pair carries no mundane correction of its own; the frame then shows nothing.
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    // Without a chart a fresh result takes the place of the old one, so nothing of the previous
    // chart is left for the builders to read.
    m_result = chart ? chart->result->mundaneCorrection : MundaneCorrectionResult();
}

// Sets the whole sheet at once, from the constructor and again after a theme change, when the rule
// for the selected tab has to be asked for anew.
void MundaneCorrectionPage::styleTabs()
{
    // The frame's own arrows page through the houses; the tab bar's scroll buttons would show a
    // second pair of arrows over the last tab.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; min-width: 30px; padding: 0 8px; border: none; background: transparent; }")
                          + correction_ui::selectedTabRule() + QStringLiteral("QTabBar::scroller { width: 0px; }"));
}

// The tab colours and the painted cells hold colours read while they were built, so a new palette
// does not reach them by itself and the pages are made again.
void MundaneCorrectionPage::changeEvent(QEvent* event)
{
    // A theme change: the selected tab's box, the labels and the tables take the new theme's colours.
    if (event->type() == QEvent::PaletteChange && m_theme.changed())
        guarded(this, [this] {
            styleTabs();
            rebuild();
        });
    FrameWidget::changeEvent(event);
}

// Has to follow each change of m_result, since pages built earlier still show the old values.
void MundaneCorrectionPage::rebuild()
{
    for (int h = 1; h <= 12; ++h) {
        const auto s = summaryOf(m_result, MundaneHouseKey(h));
        // Red needs a summary that does not match: a house without one keeps the normal text
        // colour. House 7, for instance, colours tab 6.
        m_tabs->setTabTextColor(h - 1, s && !(*s)->isMatching ? kRed : palette().color(QPalette::WindowText));
    }
    m_tabs->setTabTextColor(kAxesTab, m_result.anyAxisMatches ? palette().color(QPalette::WindowText) : kRed);
    // Thirteen pages, each built from m_result as it stands when the page is first shown, not as
    // it stood at this call.
    m_pages->reset(kAxesTab + 1, [this](int index, QWidget* parent) {
        return scrolled(
            [this, index](QWidget* content) {
                // Page indexes start at 0 and houses at 1, so page 0 builds house 1.
                if (index == kAxesTab)
                    buildAxesTab(content);
                else
                    buildHouseTab(index + 1, content);
            },
            parent);
    });
}

// At 500 pixels the columns stand side by side, at 499 one above the other. Pages not built yet
// have no columns to find; they get their turn through the built signal.
void MundaneCorrectionPage::arrangeColumns()
{
    const bool side = width() >= 500;
    // TwoColumns has no Q_OBJECT, so it is found by the object name it sets itself. The cast holds
    // as long as no other widget here takes that name.
    for (QWidget* w : m_pages->findChildren<QWidget*>(QStringLiteral("mundaneColumns")))
        static_cast<TwoColumns*>(w)->place(side);
}

void MundaneCorrectionPage::resizeEvent(QResizeEvent* event)
{
    FrameWidget::resizeEvent(event);
    arrangeColumns();
}

// Fills the empty content widget of a scroll area. A house without a summary gets a stretch and
// nothing else.
void MundaneCorrectionPage::buildHouseTab(int house, QWidget* w) const
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(0);
    const auto s = summaryOf(m_result, MundaneHouseKey(house));
    if (!s) {
        l->addStretch(1);
        return;
    }
    const MundaneCorrectionHouseSummary& summary = **s;
    l->addWidget(banner(summary.isMatching));
    l->addSpacing(10);
    const QString label = NumExtension::toHouseString(house);
    // The two calls differ in the order of their arguments: the first house is the one listed, the
    // second the one it is compared with. A planet in the mundane table is green when the horizon
    // house has it among its analogies, and the other way round.
    auto* mundane = column(titleLabel((label + Texts::pick(". mundánház", ". mundane house")).toUpper()),
                           houseTable(summary.mundane, summary.horizon));
    auto* horizon = column(titleLabel((label + Texts::pick(". horizontház", ". horizon house")).toUpper()),
                           houseTable(summary.horizon, summary.mundane));
    l->addWidget(new TwoColumns(mundane, horizon));
    l->addStretch(1);
}

// Puts the banner on top and below it a block for each axis that has a summary: a header with the
// decade, then the mundane and the horizon table.
void MundaneCorrectionPage::buildAxesTab(QWidget* w) const
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(0);
    l->addWidget(banner(m_result.anyAxisMatches));
    // The stored result has the summaries but the longitudes come from the chart, so the chart is
    // fetched again here.
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart) {
        l->addStretch(1);
        return;
    }
    const CalculationResult& r = *chart->result;
    struct AxisRow {
        Axes axis;
        QString glyph;
        double longitude;
    };
    // DSC and IC lie opposite ASC and MC: an ASC at 200 degrees puts DSC at 380, which fmod brings
    // back to 20. The blocks appear on the page in the order of this array.
    const AxisRow axes[] = {
        {Axes::ASC, QStringLiteral("n"), r.ASC->longitude},
        {Axes::DSC, QStringLiteral("p"), std::fmod(r.ASC->longitude + 180.0, 360.0)},
        {Axes::MC, QStringLiteral("o"), r.MC->longitude},
        {Axes::IC, QStringLiteral("q"), std::fmod(r.MC->longitude + 180.0, 360.0)},
    };
    const ThemeData& theme = ThemeData::current();
    for (const AxisRow& a : axes) {
        const auto s = summaryOf(m_result, MundaneHouseKey(a.axis));
        // An axis without a summary is passed over before any spacing is added, so it leaves no
        // gap.
        if (!s)
            continue;
        const MundaneCorrectionHouseSummary& summary = **s;
        // Worked out once and used for the header and for both tables, so that all three speak of
        // the same decade.
        const Zodiac decade = NumExtension::toDecade(a.longitude);
        l->addSpacing(15);
        // The on-surface colour is a faint translucent black: the box keeps its alpha (a colour
        // name without it paints solid black) and its text the page's own colour.
        const QColor back = summary.isMatching ? kLightGreen : ColorExtension::darken(theme.colorScheme.onSurface, 10);
        const std::optional<QColor> fore =
            summary.isMatching ? std::optional<QColor>(theme.colorScheme.onPrimary) : std::nullopt;
        // Without a match the style stays empty, and the text takes its colour from the page.
        const QString color = fore ? QStringLiteral("color:%1;").arg(fore->name()) : QString();
        // The five texts go in through one arg() call, which fills the places in a single pass: %2
        // gets the glyph family both times, and a percent sign inside an inserted text is not
        // taken for a place.
        auto* header = new QLabel(QStringLiteral("<div style=\"%1\"><span style=\"font-family:'%2';font-size:18px;font-weight:600\">%3</span><br>"
                                                 "<span style=\"font-family:'%2';font-size:15px;font-weight:300\">%4</span>"
                                                 "<span style=\"font-size:15px;font-weight:300\">%5</span></div>")
                                      .arg(color, Fonts::glyphFamily(), a.glyph, decade.value(),
                                           Texts::pick(" dekád", " decade").toHtmlEscaped()));
        header->setObjectName(QStringLiteral("axisHeader"));
        // The label's text is markup, so the decade and the outcome are also kept as properties
        // that can be read without parsing it.
        header->setProperty("decade", decade.value());
        header->setProperty("matching", summary.isMatching);
        header->setAlignment(Qt::AlignCenter);
        // The rule picks the label by its object name, so the selector and the name set above have
        // to stay the same.
        header->setStyleSheet(QStringLiteral("#axisHeader { background:%1; border-radius:5px; padding:6px; font-size:18px; }")
                                  .arg(AppStyle::css(back)));
        l->addWidget(header);
        l->addSpacing(15);
        // Puts the sign right after the word; the stretch keeps both at the left edge of the
        // column.
        auto title = [&](const QString& text, Zodiac z) {
            auto* t = new QWidget();
            auto* tl = new QHBoxLayout(t);
            tl->setContentsMargins(0, 0, 0, 0);
            tl->addWidget(titleLabel(text.toUpper()));
            tl->addWidget(signLabel(z.value()));
            tl->addStretch(1);
            return t;
        };
        // The title shows the sign of the house itself, while the table below is compared with the
        // decade of the axis; the two signs may differ.
        auto* mundane = column(title(Texts::pick("Mundán", "Mundane"), summary.mundane.zodiac), axisTable(summary.mundane, decade));
        auto* horizon = column(title(Texts::pick("Horizont", "Horizon"), summary.horizon.zodiac), axisTable(summary.horizon, decade));
        l->addWidget(new TwoColumns(mundane, horizon));
    }
    // Keeps the blocks together at the top when the page is taller than they are.
    l->addStretch(1);
}

} // namespace orvelle
