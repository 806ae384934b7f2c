#include "ui/rectification/glahn_directions_page.h"

#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/rectification/lazy_pages.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// A direction's month ("-38-06": a historical year, no year 0) as a count of months, so that
// years before the era and below 1000 sort as time runs; none for a text of another form.
std::optional<qint64> glahnMonthCount(const QString& date, int* year = nullptr, int* month = nullptr)
{
    const qsizetype dash = date.lastIndexOf(QLatin1Char('-'));
    bool yearOk = false, monthOk = false;
    const int y = dash > 0 ? date.left(dash).toInt(&yearOk) : 0;
    const int m = dash > 0 ? date.mid(dash + 1).toInt(&monthOk) : 0;
    if (!yearOk || !monthOk || y == 0 || m < 1 || m > 12)
        return std::nullopt;
    if (year)
        *year = y;
    if (month)
        *month = m;
    return qint64(astronomicalYear(y)) * 12 + (m - 1);
}

// The month as every date of the program reads ("i.e. 38. 06" for B.C. 38).
QString glahnDateText(const QString& date)
{
    int year = 0, month = 0;
    if (!glahnMonthCount(date, &year, &month))
        return date;
    return DateTimeExtension::YYMM(ChartDateTime(year, month, 1));
}

// Made straight into its parent: a finished card given a parent would take the style again,
// widget by widget.
QWidget* houseCard(int house, const QList<GlahnDirection>& directions, QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("glahnHouseCard"));
    card->setProperty("house", house);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 10);
    auto* heading = Headline::h3((NumExtension::toHouseString(house) + Texts::pick(". ház", ". house")).toUpper(),
                                 ThemeData::current().primaryColor, std::nullopt, std::nullopt, card);
    heading->setObjectName(QStringLiteral("glahnHouseHeading"));
    l->addWidget(heading);
    // Painted: a quarter holds a dozen cards, and a table view each stalls the opening.
    auto* table = new GlyphGrid({Texts::pick("Fényszög", "Aspect"), Texts::pick("Jegy", "Zodiac"), Texts::pick("Időpont", "Date"), Texts::pick("Kor", "Age")},
                                35, card);
    table->setObjectName(QStringLiteral("glahnHouseTable"));
    table->setKeepsColumnsWhole(true);
    table->setRowCount(int(directions.size()));
    for (int row = 0; row < directions.size(); ++row) {
        const GlahnDirection& d = directions[row];
        table->setCell(row, 0, GlyphCell::line({GlyphRun{d.aspect.value() + QLatin1Char(' ') + d.glyph, true}}));
        table->setCell(row, 1, GlyphCell::line({GlyphRun{d.zodiac.value(), true}}));
        table->setText(row, 2, glahnDateText(d.date));
        table->setText(row, 3, Texts::get()->lblAge(int(d.age)));
    }
    l->addWidget(table);
    return card;
}

// What a card takes before its rows: the heading, the table's header and the gap below.
constexpr int kCardChrome = 95;
constexpr int kRowEstimate = 30;
// Cards are built up to about a screen's height at once; the rest follow in slices of this
// many milliseconds, so opening the frame never stalls on cards out of view.
constexpr int kFirstScreen = 900;
constexpr qint64 kSliceMs = 6;

// A quarter's house cards, the highest house first as the clock runs.
class QuarterCards : public QScrollArea {
public:
    QuarterCards(const QMap<int, QList<GlahnDirection>>& houses, QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("glahnQuarter"));
        scrollSidewaysWithShift(this);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        m_content = new QWidget();
        m_layout = new QVBoxLayout(m_content);
        m_layout->setContentsMargins(10, 0, 10, 10);
        m_layout->addStretch(1);
        setWidget(m_content);
        for (auto it = houses.constEnd(); it != houses.constBegin();) {
            --it;
            m_pending.append({it.key(), it.value()});
        }
        int shown = 0;
        while (!m_pending.isEmpty() && shown < kFirstScreen) {
            shown += kCardChrome + kRowEstimate * int(m_pending.first().second.size());
            buildNext();
        }
        scheduleRest();
    }
    // Builds the cards still waiting, now.
    void finish()
    {
        while (!m_pending.isEmpty())
            buildNext();
    }

private:
    void buildNext()
    {
        const auto [house, directions] = m_pending.takeFirst();
        m_layout->insertWidget(m_layout->count() - 1, houseCard(house, directions, m_content));
    }
    void scheduleRest()
    {
        if (m_pending.isEmpty())
            return;
        QTimer::singleShot(0, this, [this] {
            QElapsedTimer slice;
            slice.start();
            guarded(this, [&] {
                while (!m_pending.isEmpty() && slice.elapsed() < kSliceMs)
                    buildNext();
            });
            scheduleRest();
        });
    }

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<std::pair<int, QList<GlahnDirection>>> m_pending;
};

QWidget* quarterTab(const QMap<int, QList<GlahnDirection>>& houses, QWidget* parent)
{
    if (houses.isEmpty()) {
        auto* none = new QLabel(Texts::pick("Nincs adat", "No data"), parent);
        none->setObjectName(QStringLiteral("glahnNoData"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color:%1").arg(ThemeData::current().hintColor.name()));
        return none;
    }
    return new QuarterCards(houses, parent);
}

} // namespace

GlahnDirectionsTable::GlahnDirectionsTable(QWidget* parent, Calculator calculator)
    : QWidget(parent), m_calculator(std::move(calculator)), m_tabs(new QTabBar(this)), m_pages(new LazyPages(this))
{
    setObjectName(QStringLiteral("glahnDirectionsTable"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_tabs->setObjectName(QStringLiteral("glahnTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; padding: 0 8px; }"));
    for (int i = 0; i < 4; ++i)
        m_tabs->addTab(QString());
    nameTabs();
    l->addWidget(m_tabs, 0, Qt::AlignHCenter);
    l->addWidget(m_pages, 1);
    // A quarter's cards are built when its tab is first shown: all four at once stall the opening.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &LazyPages::showPage);

    guarded(this, [&] { calculate(); });
    m_listener = Events::on([self = QPointer<GlahnDirectionsTable>(this)](const Event& e) {
        if (!self)
            return;
        // The language and the theme are settings: the cards are built again in them.
        if (e.name == QStringLiteral("settings.changed")) {
            self->m_inputs.reset();
            self->nameTabs();
        }
        else if (e.name != QStringLiteral("astrogram.changed") && e.name != QStringLiteral("frame.closed"))
            return;
        guarded(self, [&] { self->calculate(); });
    });
}

GlahnDirectionsTable::~GlahnDirectionsTable() = default;

void GlahnDirectionsTable::nameTabs()
{
    static const char* const labels[4][2] = {{"0 - 25. év", "0 - 25. years"},
                                             {"25 - 50. év", "25 - 50. years"},
                                             {"50 - 75. év", "50 - 75. years"},
                                             {"75 - 100. év", "75 - 100. years"}};
    for (int i = 0; i < 4; ++i)
        m_tabs->setTabText(i, Texts::pick(labels[i][0], labels[i][1]));
}

QWidget* GlahnDirectionsTable::quarterPage(int index)
{
    QWidget* page = m_pages->page(index);
    if (auto* cards = page ? page->findChild<QuarterCards*>() : nullptr)
        cards->finish();
    return page;
}

GlahnDirectionsTable::Inputs GlahnDirectionsTable::inputsOf(const RadixHoroscopePtr& chart)
{
    Inputs in;
    in.chart = chart;
    in.year = chart->result->dateTime.year();
    in.month = chart->result->dateTime.month();
    for (const HouseCuspInfoPtr& cusp : chart->result->houses)
        in.values << cusp->longitude;
    for (const PlanetInfoPtr& planet : chart->result->planets) {
        in.values << double(int(planet->planet)) << planet->longitude;
        in.glyphs << planet->glyph;
    }
    return in;
}

bool GlahnDirectionsTable::sameInputs(const Inputs& a, const Inputs& b) const
{
    const RadixHoroscopePtr chart = a.chart.lock();
    return chart && chart == b.chart.lock() && a.year == b.year && a.month == b.month && a.values == b.values
           && a.glyphs == b.glyphs;
}

void GlahnDirectionsTable::calculate()
{
    // Read from the chart current now, never from fields kept since an earlier chart.
    const RadixHoroscopePtr chart = FrameSupport::currentRadix();
    if (!chart) {
        m_inputs.reset();
        m_directions.clear();
        rebuild();
        return;
    }
    // The frame hears of every change of the wheel (its own type and title included); the
    // directions follow the chart only.
    Inputs inputs = inputsOf(chart);
    if (m_inputs && sameInputs(*m_inputs, inputs)) {
        // A chart replaced by its edited copy may have dropped its extras.
        if (!chart->extras.contains(QStringLiteral("glahnDirections")))
            chart->extras.insert(QStringLiteral("glahnDirections"), m_directions);
        return;
    }
    // From the reading the chart is cast for, as its header and the wheel's clock show it.
    m_directions = m_calculator(chart->result->dateTime, chart->result->houses, chart->result->planets);
    m_inputs = std::move(inputs);
    chart->extras.insert(QStringLiteral("glahnDirections"), m_directions);
    rebuild();
}

QMap<int, QMap<int, QList<GlahnDirection>>> GlahnDirectionsTable::grouped() const
{
    QMap<int, QMap<int, QList<GlahnDirection>>> quarters;
    for (int q = 1; q <= 4; ++q)
        quarters[q];
    for (const GlahnDirection& d : m_directions)
        quarters[std::clamp(d.quarter, 1, 4)][d.house].append(d);
    for (auto& houses : quarters)
        for (auto& list : houses)
            std::stable_sort(list.begin(), list.end(),
                             [](const GlahnDirection& a, const GlahnDirection& b) {
                                 const std::optional<qint64> ma = glahnMonthCount(a.date), mb = glahnMonthCount(b.date);
                                 return ma && mb ? *ma < *mb : a.date < b.date;
                             });
    return quarters;
}

void GlahnDirectionsTable::rebuild()
{
    const QMap<int, QMap<int, QList<GlahnDirection>>> quarters = grouped();
    m_pages->reset(4, [quarters](int index, QWidget* parent) { return quarterTab(quarters.value(index + 1), parent); });
}

void GlahnDirectionsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("glahn-directions"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new GlahnDirectionsPage(c.parent); });
}

GlahnDirectionsPage::GlahnDirectionsPage(QWidget* parent, GlahnDirectionsTable::Calculator calculator)
    : FrameWidget(parent), m_table(new GlahnDirectionsTable(this, std::move(calculator)))
{
    setObjectName(QStringLiteral("glahnDirectionsPage"));
    followWheelTitle(this, QStringLiteral("Glahn-életkör"), QStringLiteral("Glahn life cycle"));
    keepWheelKind(this, AstrogramType::glahn, QStringLiteral("Glahn-életkör"), QStringLiteral("Glahn life cycle"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 10, 0, 0);
    l->addWidget(m_table);
}

void GlahnDirectionsPage::show()
{
    QPointer<GlahnDirectionsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            wheel.reset(AstrogramType::glahn, wheel.synastryPaintMode(), Texts::pick("Glahn-életkör", "Glahn life cycle").toUpper());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

} // namespace orvelle
