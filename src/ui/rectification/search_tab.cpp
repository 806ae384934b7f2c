/*
 * Runs a birth-time search for the current chart and shows the candidates as bars and table rows;
 * picking one gives the chart that time. search() hands a request to BirthTimeSearch, whose
 * signals store the result on the chart that started it and lead back to rebuild(), which brings
 * the widgets in line with the state. Results live on the chart, while the tab keeps the mode, the
 * search time and a weak reference to a result hidden by a mode switch. Table rows are refilled
 * when the result pointer changes, so a new result has to arrive as a new object.
 */
#include "ui/rectification/search_tab.h"

#include "core/app.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/rectification/birth_time_search.h"
#include "ui/rectification/correction_support.h"
#include "ui/rectification/primary_correction_chart.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/input/sideways_wheel.h"
#include "ui/widgets/overlays/toast.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <numeric>

namespace orvelle {

using namespace correction_ui;

namespace {

constexpr int kWideBoxes = 450;  // the number boxes stand side by side from this width
constexpr int kBoxesWidth = 400;
constexpr int kStartWidth = 350;
const QColor kFullDayHintRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);

QString modeLabel(PrimaryCorrectionSearchMode mode)
{
    switch (mode) {
    case PrimaryCorrectionSearchMode::acceptedOnly:
        return t("csak elfogadott", "only accepted");
    case PrimaryCorrectionSearchMode::fullDay:
        return t("Egész nap", "Whole day");
    // Serves PrimaryCorrectionSearchMode::all, the mode that clearing the whole-day box sets.
    default:
        return t("±30 perc", "±30 min");
    }
}

QLabel* oneLine(QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Ignored horizontally, the label asks for no width of its own, so a long text gives way to
    // the value beside it instead of widening the panel.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Splits the modes into two kinds: acceptedOnly and all count as the same kind wherever results
// are kept, swapped or hidden.
bool isWholeDay(PrimaryCorrectionSearchMode mode)
{
    return mode == PrimaryCorrectionSearchMode::fullDay;
}

// These pixel sizes are shared by SearchResultCells::paint() and ResultCellWidths::cell(), so that
// the measured widths match what is drawn.
constexpr int kAcceptedMark = 24;
constexpr int kAcceptedGap = 5;
constexpr int kHouseMark = 18;
constexpr int kHouseMarkGap = 10;
constexpr int kResultCellPadding = 8; // either side of a cell's widest line

QFont pointFont(const QFont& base, int points)
{
    QFont f = base;
    f.setPointSize(points);
    return f;
}

// The result table's cells, painted from their items' roles: a row costs no widget, so even a
// whole day's many candidates show as soon as the search ends.
class SearchResultCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Chooses the layout by the kind that rebuildResult() stores in each item of a candidate's
    // row. Items of hour rows carry no kind and get the default painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant kind = index.data(Search::CellKindRole);
        if (!kind.isValid()) {
            QStyledItemDelegate::paint(painter, option, index); // an hour row
            return;
        }
        // The row's ground, selection and focus as the style draws them, without text.
        QStyleOptionViewItem ground = option;
        // This copies the item's display text into the option; it is cleared next, or the style
        // would draw it beneath the lines painted below.
        initStyleOption(&ground, index);
        ground.text.clear();
        ground.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* view = option.widget;
        // An option may come without a widget, and the application's style then stands in.
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, view);

        // The view uses one painter for many cells, so the font and pen set here must be undone by
        // restore() before the next cell is drawn.
        painter->save();
        const QRect box = option.rect.adjusted(2, 2, -2, -2);
        const QString first = index.data(Qt::DisplayRole).toString();
        const QString second = index.data(Search::SecondLineRole).toString();
        const int mark = index.data(Search::MarkRole).toInt();
        const QFont font = option.font;
        const QFont small = pointFont(font, 10);
        const QColor text = textColor(view);
        const int cx = box.center().x();
        // The kind equals the column number, 0 to 3. ResultCellWidths::cell() has the same four
        // cases, and a change to one layout needs the same change there.
        switch (kind.toInt()) {
        case 0: { // the time over the date
            // Both lines are centred as one block: with heights of 16 and 12 pixels h is 28, and
            // the first line starts 14 pixels above the centre.
            const int h = QFontMetrics(font).height() + QFontMetrics(small).height();
            int y = box.center().y() - h / 2;
            y += line(painter, box, y, first, font, text);
            line(painter, box, y, second, small, hintColor());
            break;
        }
        case 1: { // the accepted mark over valid / all
            // Mark and count are centred together. With a mark and a 13-pixel text line the block
            // is 24 + 5 + 13 = 42 pixels high and starts 21 above the centre; without a mark the
            // count alone is centred.
            const int markHeight = mark > 0 ? kAcceptedMark + kAcceptedGap : 0;
            int y = box.center().y() - (markHeight + QFontMetrics(small).height()) / 2;
            if (mark > 0) {
                // A mark of 2 gives the filled icon and 1 the plain one; rebuildResult() chooses
                // the value.
                Icons::draw(*painter, mark == 2 ? Icon::successFilled : Icon::success,
                            QRectF(cx - kAcceptedMark / 2.0, y, kAcceptedMark, kAcceptedMark), kGreen);
                y += markHeight;
            }
            line(painter, box, y, first, small, hintColor());
            break;
        }
        case 2: { // the house marks side by side
            // Two marks take 2 * 18 + 10 = 46 pixels and start 23 left of the centre. With no
            // marks the max() keeps the gap from counting as -10.
            const int width = mark * kHouseMark + std::max(0, mark - 1) * kHouseMarkGap;
            const int x = cx - width / 2;
            for (int k = 0; k < mark; ++k)
                drawHouseMark(*painter,
                              QRectF(x + k * (kHouseMark + kHouseMarkGap), box.center().y() - kHouseMark / 2.0,
                                     kHouseMark, kHouseMark),
                              text);
            break;
        }
        default: { // directed, then valid, by priority
            const QFont twelve = pointFont(font, 12);
            const int h = QFontMetrics(font).height() + QFontMetrics(twelve).height();
            int y = box.center().y() - h / 2;
            y += line(painter, box, y, first, font, text);
            line(painter, box, y, second, twelve, kGreen);
            break;
        }
        }
        painter->restore();
    }

private:
    // One line centred across the box, ending in an ellipsis when too long; its height.
    static int line(QPainter* painter, const QRect& box, int top, const QString& text, const QFont& font,
                    const QColor& colour)
    {
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(colour);
        // The rectangle is exactly as high as the font, so a caller that adds the returned height
        // to its y places the next line directly below.
        painter->drawText(QRect(box.left(), top, box.width(), metrics.height()), Qt::AlignCenter,
                          metrics.elidedText(text, Qt::ElideRight, box.width()));
        return metrics.height();
    }
};

// The widths that show the result's cells whole. Rows differ in their digits only: a text is
// measured in the shape of the widest digit, once per shape.
class ResultCellWidths {
public:
    // The order of the three metrics, table font, 10 points, 12 points, is the index that text()
    // takes. The loop finds the widest of the ten digits separately for each font, as it may
    // differ between them.
    explicit ResultCellWidths(const QFont& font)
        : m_metrics{QFontMetrics(font), QFontMetrics(pointFont(font, 10)), QFontMetrics(pointFont(font, 12))}
    {
        for (size_t i = 0; i < m_metrics.size(); ++i) {
            // Starting below zero makes the first digit win at least once, so m_widestDigit is set
            // even in a font that reports no width for digits.
            int widest = -1;
            for (char16_t d = u'0'; d <= u'9'; ++d)
                if (const int w = m_metrics[i].horizontalAdvance(QChar(d)); w > widest) {
                    widest = w;
                    m_widestDigit[i] = QChar(d);
                }
        }
    }

    // Returns the width a cell needs, following the layouts of paint(). Two house marks need 46 +
    // 2 * 8 = 62 pixels. paint() draws in a box 2 pixels in from each side, which the padding of 8
    // covers, so a column this wide does not cut its text.
    int cell(int kind, const QString& first, const QString& second, int mark)
    {
        int inner = 0;
        switch (kind) {
        case 0: inner = std::max(text(0, first), text(1, second)); break;
        case 1: inner = std::max(mark > 0 ? kAcceptedMark : 0, text(1, first)); break;
        case 2: inner = mark * kHouseMark + std::max(0, mark - 1) * kHouseMarkGap; break;
        default: inner = std::max(text(0, first), text(2, second));
        }
        return inner + 2 * kResultCellPadding;
    }

private:
    // 0 the table's font, 1 its 10 and 2 its 12 points.
    int text(size_t font, const QString& value)
    {
        // If 8 is the widest digit, "12:34:56" and "08:15:30" both become "88:88:88", so a whole
        // day of times costs one measurement. The shape is at least as wide as the digits it
        // replaces.
        QString shape = value;
        for (QChar& c : shape)
            if (c.isDigit())
                c = m_widestDigit[font];
        // The cache is kept per font, because the same shape has a different width in each of
        // them.
        auto at = m_widths[font].constFind(shape);
        if (at == m_widths[font].constEnd())
            at = m_widths[font].insert(shape, m_metrics[font].horizontalAdvance(shape));
        return *at;
    }

    std::array<QFontMetrics, 3> m_metrics;
    std::array<QChar, 3> m_widestDigit;
    std::array<QHash<QString, int>, 3> m_widths;
};

} // namespace

// The share of a search as a ring with its percentage inside.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }
    void setValue(double value)
    {
        m_value = value;
        update();
    }
    // Rounds to a whole percentage, so 0.456 reads 46%. The value is not clamped here, unlike the
    // arc in paintEvent().
    QString text() const { return QString::number(std::lround(m_value * 100)) + QLatin1Char('%'); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        QColor track = primaryColor();
        track.setAlpha(40);
        p.setPen(QPen(track, 5));
        p.drawEllipse(box);
        p.setPen(QPen(primaryColor(), 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // start of 90 * 16 is therefore the top, and the negative span runs clockwise: a value of
        // 0.25 gives -1440, a quarter turn. The clamp keeps the span within one full circle.
        p.drawArc(box, 90 * 16, -int(std::lround(360 * 16 * std::clamp(m_value, 0.0, 1.0))));
        p.setPen(textColor(this));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    double m_value = 0;
};

// The mode and the search time are taken before the widgets are built, and the widgets exist
// before any signal or listener is connected, since the handlers go through rebuild(), which uses
// nearly all of them. The final rebuild() fills in the first state.
Search::Search(QList<LifeEventPtr> lifeEvents, WorkerThread* worker, QWidget* parent)
    : QWidget(parent), m_lifeEvents(std::move(lifeEvents)), m_search(new BirthTimeSearch(worker, this))
{
    setObjectName(QStringLiteral("correctionSearch"));
    // A chart that already carries a result opens the tab in that result's mode, so the switch and
    // the mode text agree with the rows shown.
    if (const RadixHoroscopePtr chart = currentChart(); chart && chart->primaryCorrectionSearch)
        m_mode = chart->primaryCorrectionSearch->mode;
    takeSearchTime();
    build();

    connect(m_search, &BirthTimeSearch::progressed, this, [this](double v) { guarded(this, [&] { onProgress(v); }); });
    connect(m_search, &BirthTimeSearch::ready, this, [this](const PrimaryCorrectionSearchResult& result) {
        guarded(this, [&] {
            // The result goes to the chart the search was started for, not to whichever is current
            // now. It must be stored before stopSearching(), which lets go of m_searchChart.
            if (m_searchChart)
                m_searchChart->primaryCorrectionSearch = std::make_shared<PrimaryCorrectionSearchResult>(result);
            stopSearching();
            // Puts the ring back to zero and, through rebuild(), shows the result just stored.
            onProgress(0);
        });
    });
    connect(m_search, &BirthTimeSearch::failed, this, [this](const QString& message) {
        guarded(this, [&] {
            qCWarning(lcUi).noquote() << QStringLiteral("Birth-time search failed: ") + message;
            stopSearching();
            rebuild();
            Toast::error(this, t("A keresés nem sikerült: ", "The search failed: ") + message);
        });
    });

    // Events with other names are ignored. After a save the panel reads the chart again, including
    // the original date and time.
    m_onEvent = Events::on([this](const Event& e) {
        if (e.name == QLatin1String("horoscope.saved"))
            guarded(this, [this] { rebuild(); });
    });
    m_onSwitch = HoroscopeManager::onSwitch().listen([this](const SwitchEvent&) {
        guarded(this, [this] {
            // The running search belongs to the chart being left, so it ends before the new
            // chart's search time is taken. m_mode is not changed by a switch.
            stopSearching();
            m_setAside.reset(); // the new chart's own result shows, whatever its mode
            takeSearchTime();
            rebuild();
        });
    });
    m_onChange = HoroscopeManager::onChange().listen([this](const HoroscopePtr&) {
        guarded(this, [this] {
            const RadixHoroscopePtr chart = currentChart();
            // With a result the search time stays at its centre, also after a candidate was adopted.
            if (chart && !chart->primaryCorrectionSearch)
                m_searchDateTime = chart->dateTime;
            rebuild();
        });
    });
    rebuild();
}

// The subscriptions hold lambdas that capture this, so they are cancelled first. stopSearching()
// can still use m_search, a child object that lives until the base class deletes its children.
Search::~Search()
{
    m_onEvent.cancel();
    m_onSwitch.cancel();
    m_onChange.cancel();
    stopSearching();
    m_disposed = true;
}

RadixHoroscopePtr Search::currentChart() const
{
    return correction_ui::currentChart();
}

// A search in progress is not restarted. The counts, the Start button, the hint and the bars
// follow at once, while the table rows stay as they are as long as the result is the same.
void Search::setLifeEvents(QList<LifeEventPtr> lifeEvents)
{
    m_lifeEvents = std::move(lifeEvents);
    rebuild();
}

bool Search::isSearching() const
{
    return m_search->isSearching();
}

double Search::progress() const
{
    return m_search->progress();
}

// Null entries and inactive events are skipped. The count for priority 1 also decides whether a
// whole-day search may start.
int Search::activeCount(int priority) const
{
    int n = 0;
    for (const LifeEventPtr& e : m_lifeEvents)
        n += (e && e->isActive && e->priority == priority) ? 1 : 0;
    return n;
}

// With active counts of 0 / 4 / 2 a whole-day search cannot start, while the other modes can, even
// with no active event at all.
bool Search::canStart() const
{
    if (isSearching())
        return false;
    return m_mode != PrimaryCorrectionSearchMode::fullDay || activeCount(1) > 0;
}

// Centres the search on the time of the chart's stored result, or on the chart's own time if it
// has none. Without a chart the previous search time stays.
void Search::takeSearchTime()
{
    const RadixHoroscopePtr chart = currentChart();
    if (!chart)
        return;
    if (chart->primaryCorrectionSearch)
        m_searchDateTime =
            DoubleExtension::toDateTimeFromHoroscope(chart->primaryCorrectionSearch->julianDay, chart->chartFields())
                .withUtc(true);
    else
        m_searchDateTime = chart->dateTime;
}

// Changes the mode without starting or stopping a search, then decides which stored result, if
// any, may be seen in it.
void Search::setMode(PrimaryCorrectionSearchMode mode)
{
    m_mode = mode;
    // The other mode's result would keep its bars and rows where this mode's controls were a
    // moment ago: it stays on the chart, out of sight until its mode is back, and this mode's
    // own last result comes back.
    const RadixHoroscopePtr chart = currentChart();
    // Swaps only if the kept result is of the wanted kind and the shown one is not, or is missing.
    // With a whole-day result shown and a ±30 minute one kept, switching to ±30 minutes exchanges
    // them, and switching back exchanges them again, so neither is lost.
    if (chart && chart->otherKindOfSearch && isWholeDay(chart->otherKindOfSearch->mode) == isWholeDay(mode)
        && (!chart->primaryCorrectionSearch || isWholeDay(chart->primaryCorrectionSearch->mode) != isWholeDay(mode)))
        std::swap(chart->primaryCorrectionSearch, chart->otherKindOfSearch);
    // Read after the swap: a result that is still of the other kind means this mode has none of
    // its own. It is hidden through m_setAside rather than removed from the chart.
    const auto result = chart ? chart->primaryCorrectionSearch : nullptr;
    if (result && isWholeDay(result->mode) != isWholeDay(mode))
        m_setAside = result;
    else
        m_setAside.reset();
    rebuild();
}

// Ends any running search first, even if it then throws because there is no computed chart. The
// new request is made from the mode, life events and search time as they stand at this moment.
void Search::search()
{
    stopSearching();
    const RadixHoroscopePtr chart = currentChart();
    if (!chart || !chart->result)
        throw Error(t("Nincs kiszámolt képlet a kereséshez.", "There is no computed chart to search."));
    // The other kind's last result stays for when its mode is back; this kind's gives way.
    if (const auto& shown = chart->primaryCorrectionSearch; shown && isWholeDay(shown->mode) != isWholeDay(m_mode))
        chart->otherKindOfSearch = shown;
    // With the old result gone, rebuildResult() hides the bars and the table while the search
    // runs.
    chart->primaryCorrectionSearch.reset();
    m_setAside.reset();
    const QVariantMap request = BirthTimeSearch::request(*chart, m_lifeEvents, m_mode, m_searchDateTime);
    // Set after stopSearching(), which would clear it, and before start(), so that the ready
    // handler has a chart to store the result on.
    m_searchChart = chart;
    m_search->start(request);
    rebuild();
}

// Also called from the ready and failed handlers, after a search has ended by itself. Once
// m_searchChart is released, a ready signal that still arrives stores nothing, unless another
// search has been started by then.
void Search::stopSearching()
{
    m_search->stop();
    m_searchChart.reset();
    App::showProgress(0);
}

// Passes the value to the application's progress display and to the ring. The rebuild() on every
// step stays cheap, as rebuildResult() returns early when there is no result or the same one.
void Search::onProgress(double value)
{
    if (m_disposed)
        return;
    App::showProgress(value);
    if (m_ring)
        m_ring->setValue(value);
    rebuild();
}

void Search::selectResult(const PrimaryCorrectionSearchResultItem& item)
{
    const RadixHoroscopePtr chart = currentChart();
    if (!chart)
        return;
    // The state is kept only when the chart turns from unmodified to modified. Picking a second
    // candidate finds isModified set and leaves the earlier state in place, so restore() compares
    // with the chart as it was before the first pick.
    if (!chart->isModified)
        chart->stateBeforeAdoption = std::make_shared<const Json>(chart->stateForComparison());
    // The chart's own rule and calendar turn the instant back into its clock reading.
    chart->dateTime = DoubleExtension::toDateTimeFromHoroscope(item.julianDay, chart->chartFields()).withUtc(true);
    chart->isModified = true;
    HoroscopeManager::reCalculate();
}

// Gives the chart back its original time. If something else was edited after a candidate was
// adopted, the two states differ and the chart stays marked as modified.
void Search::restore()
{
    const RadixHoroscopePtr chart = currentChart();
    if (!chart)
        return;
    chart->dateTime = chart->originalDateTime;
    // Back as it stood before a candidate was adopted, the chart has nothing left to save.
    if (chart->isModified && chart->stateBeforeAdoption && *chart->stateBeforeAdoption == chart->stateForComparison())
        chart->isModified = false;
    HoroscopeManager::reCalculate();
}

// The field is 0 for hours, 1 for minutes and 2 for seconds, in the order build() creates the
// boxes. At 10:59:30 a minute value of 60 gives 11:00:30; at 00:10:00 an hour value of -1 gives
// 23:10:00 on the day before.
void Search::changeField(int field, int value)
{
    const ChartDateTime& d = m_searchDateTime;
    qint64 parts[3] = {d.hour(), d.minute(), d.second()};
    parts[field] = value;
    // Values one past either end carry into the next field, as a clock would.
    const std::optional<ChartDateTime> moved = ChartDateTime::rollOver(d.year(), d.month(), d.day(), parts[0], parts[1],
                                                                       parts[2], d.calendar(), d.isUtc());
    // When no valid time comes out, the old one stays, and rebuild() writes it back into the
    // boxes.
    if (moved)
        m_searchDateTime = *moved;
    rebuild();
}

void Search::showSearchTime()
{
    // Without the blockers each setValue() that changes a box would call changeField() and so
    // rebuild() again, while the other boxes still show the old time.
    const QSignalBlocker b1(m_hour), b2(m_minute), b3(m_second);
    m_hour->setValue(m_searchDateTime.hour());
    m_minute->setValue(m_searchDateTime.minute());
    m_second->setValue(m_searchDateTime.second());
}

// The width at which nothing has to scroll sideways: the content's minimum, which includes the
// table's minimum width set by rebuildResult(), plus room for the vertical scroll bar and the
// frame.
int Search::neededWidth() const
{
    return m_scroll->widget()->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width()
           + 2 * m_scroll->frameWidth();
}

// Creates the widgets once and connects them. Fixed texts are left to retranslate() and everything
// that depends on the chart or the mode to rebuild(), so both can run again later without creating
// widgets.
void Search::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("searchScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A frame narrower than the controls and the result's columns scrolls sideways to them.
    scrollSidewaysWithShift(scroll);
    // A click gives it the arrow keys; Tab goes to the controls inside, as the area shows no focus.
    scroll->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll->viewport());
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 24);
    column->setSpacing(10);

    // The panel.
    auto* panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("searchPanel"));
    panel->setProperty("role", "card");
    auto* pc = new QVBoxLayout(panel);
    pc->setContentsMargins(12, 10, 12, 10);
    pc->setSpacing(5);
    auto* originalRow = new QHBoxLayout();
    auto* originalColumn = new QVBoxLayout();
    originalColumn->setSpacing(2);
    m_originalCaption = caption(QString(), panel);
    // Whole, as the date and time it restores: a narrow frame scrolls sideways to it.
    m_original = new QLabel(panel);
    m_original->setTextFormat(Qt::PlainText);
    m_original->setObjectName(QStringLiteral("originalDateTime"));
    originalColumn->addWidget(m_originalCaption);
    originalColumn->addWidget(m_original);
    originalRow->addLayout(originalColumn, 1);
    m_restore = new QPushButton(panel);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    // Outlined: a quieter action than the start of a search.
    const QColor primary = primaryColor();
    // Its own rule outweighs the application's, so the hover and Tab marks are restated here.
    QColor faint = primary;
    faint.setAlpha(30);
    m_restore->setStyleSheet(QStringLiteral("QPushButton#restoreButton { background: transparent; color: %1; "
                                            "border: 1px solid %1; border-radius: 4px; padding: 5px 12px; }"
                                            "QPushButton#restoreButton:hover, QPushButton#restoreButton[keyFocus=\"true\"]"
                                            " { background: %2; }")
                                 .arg(primary.name(), faint.name(QColor::HexArgb)));
    originalRow->addWidget(m_restore, 0, Qt::AlignVCenter);
    pc->addLayout(originalRow);
    pc->addWidget(divider(panel));
    m_settingsCaption = caption(QString(), panel);
    pc->addWidget(m_settingsCaption);
    // Adds a line with a caption on the left and the given value on the right. The caption is
    // created here and handed back through the reference, so that retranslate() can set its text.
    auto row = [&](QLabel*& text, QWidget* value) {
        auto* r = new QHBoxLayout();
        text = oneLine(panel);
        r->addWidget(text, 1);
        r->addWidget(value, 0, Qt::AlignRight);
        pc->addLayout(r);
    };
    m_activeCounts = new QLabel(panel);
    m_activeCounts->setObjectName(QStringLiteral("activeCounts"));
    row(m_activeText, m_activeCounts);
    m_modeLabel = new QLabel(panel);
    m_modeLabel->setObjectName(QStringLiteral("modeLabel"));
    row(m_intervalText, m_modeLabel);
    pc->addSpacing(12);
    pc->addWidget(divider(panel));
    m_fullDay = new QCheckBox(panel);
    m_fullDay->setObjectName(QStringLiteral("fullDaySwitch"));
    row(m_fullDayText, m_fullDay);
    column->addWidget(panel);

    // The number boxes.
    m_boxes = new QWidget(content);
    m_boxes->setObjectName(QStringLiteral("searchTimeBoxes"));
    m_boxes->setMaximumWidth(kBoxesWidth);
    // Hidden for a whole-day search, they keep their room: Start stays where the pointer found it.
    QSizePolicy keepRoom = m_boxes->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_boxes->setSizePolicy(keepRoom);
    m_boxesLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_boxes);
    m_boxesLayout->setContentsMargins(0, 0, 0, 0);
    m_boxesLayout->setSpacing(8);
    // Pointers to the members let one loop create all three boxes and still store each in its own
    // field.
    QSpinBox** boxes[3] = {&m_hour, &m_minute, &m_second};
    const int maxima[3] = {24, 60, 60};
    const char* names[3] = {"hourBox", "minuteBox", "secondBox"};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QWidget(m_boxes);
        auto* cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        m_boxLabels[i] = new QLabel(cell);
        auto* box = new QSpinBox(cell);
        box->setObjectName(QString::fromLatin1(names[i]));
        // One step beyond either end is allowed so that the arrows can carry into the next field.
        // The box holds -1 or 24 just until changeField() has rolled the time over and
        // showSearchTime() has written the proper value back.
        box->setRange(-1, maxima[i]);
        box->setSingleStep(1);
        // A typed number counts when it is finished, with Enter or on leaving the box. Otherwise
        // the 1 of 15 would already move the time and rewrite the box during typing.
        box->setKeyboardTracking(false);
        cl->addWidget(m_boxLabels[i]);
        cl->addWidget(box);
        m_boxesLayout->addWidget(cell, 1);
        *boxes[i] = box;
        connect(box, &QSpinBox::valueChanged, this, [this, i](int v) { guarded(this, [&] { changeField(i, v); }); });
    }
    column->addWidget(m_boxes);

    m_start = new QPushButton(content);
    m_start->setObjectName(QStringLiteral("startSearchButton"));
    m_start->setProperty("variant", "raised");
    m_start->setMaximumWidth(kStartWidth);
    column->addWidget(m_start);
    m_fullDayHint = new QLabel(content);
    m_fullDayHint->setObjectName(QStringLiteral("fullDayHint"));
    m_fullDayHint->setWordWrap(true);
    m_fullDayHint->setAlignment(Qt::AlignCenter);
    setTextColor(m_fullDayHint, kFullDayHintRed);
    column->addWidget(m_fullDayHint);

    // While searching.
    m_searching = new QWidget(content);
    m_searching->setObjectName(QStringLiteral("searchingBox"));
    auto* sc = new QVBoxLayout(m_searching);
    sc->setAlignment(Qt::AlignHCenter);
    m_searchingText = new QLabel(m_searching);
    m_searchingText->setAlignment(Qt::AlignCenter);
    m_ring = new ProgressRing(m_searching);
    sc->addWidget(m_searchingText, 0, Qt::AlignHCenter);
    sc->addWidget(m_ring, 0, Qt::AlignHCenter);
    column->addWidget(m_searching);

    // The result.
    m_chart = new PrimaryCorrectionChart(content);
    m_chart->setContentsMargins(0, 0, 20, 0);
    m_chart->setOnSelect([this](const PrimaryCorrectionSearchResultItem& item) {
        guarded(this, [&] { selectResult(item); });
    });
    auto* chartBox = new QWidget(content);
    auto* chartLayout = new QVBoxLayout(chartBox);
    chartLayout->setContentsMargins(0, 20, 20, 20);
    chartLayout->addWidget(m_chart);
    // Lets rebuildResult() reach the surrounding box from m_chart and hide the bars together with
    // their margins.
    m_chart->setProperty("box", QVariant::fromValue<QObject*>(chartBox));
    column->addWidget(chartBox);
    m_resultHeader = new QWidget(content);
    auto* hl = new QHBoxLayout(m_resultHeader);
    hl->setContentsMargins(0, 16, 0, 0);
    auto* heading = new Headline(QString(), HeadlineLevel::h1, std::nullopt, QMargins(0, 0, 0, 0), std::nullopt, m_resultHeader);
    m_resultsTitle = heading->label();
    hl->addWidget(heading, 1);
    m_resultInterval = new QLabel(m_resultHeader);
    m_resultInterval->setObjectName(QStringLiteral("resultInterval"));
    hl->addWidget(m_resultInterval, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_resultHeader);
    m_table = new QTableWidget(content);
    m_table->setObjectName(QStringLiteral("searchResultTable"));
    m_table->setColumnCount(4);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setFixedHeight(35);
    // The user cannot drag the columns; their widths come from fitColumns().
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // setItemDelegate() does not take ownership, so the table is given as parent to delete the
    // delegate with it.
    m_table->setItemDelegate(new SearchResultCells(m_table));
    // eventFilter() uses the table's resize events to share its width out again among the columns.
    m_table->installEventFilter(this);
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // rebuildResult() makes the table as high as all its rows together, so vertical scrolling is
    // left to the area around it.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_table->setShowGrid(false);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        guarded(this, [&] {
            const RadixHoroscopePtr chart = currentChart();
            // Translates the table row into an index of the result's items. With an hour row at 0
            // and candidates in rows 1 and 2, a click on row 2 gives 1; an hour row is not in the
            // list and gives -1.
            const int at = m_itemRows.indexOf(row);
            if (chart && chart->primaryCorrectionSearch && at >= 0 && at < chart->primaryCorrectionSearch->items.size())
                selectResult(chart->primaryCorrectionSearch->items[at]);
            else
                rebuildResult(); // an hour row: the selection stays where it was
        });
    });
    column->addWidget(m_table);
    column->addStretch(1);

    connect(m_restore, &QPushButton::clicked, this, [this] { guarded(this, [this] { restore(); }); });
    // rebuild() sets this box with its signals blocked, so a redraw does not come through here and
    // change the mode.
    connect(m_fullDay, &QCheckBox::toggled, this, [this](bool on) {
        guarded(this, [&] { setMode(on ? PrimaryCorrectionSearchMode::fullDay : PrimaryCorrectionSearchMode::all); });
    });
    connect(m_start, &QPushButton::clicked, this, [this] { guarded(this, [this] { search(); }); });
    // Comes last because it writes to labels, buttons and table headings that must all exist by
    // then.
    retranslate();
}

// Sets just the texts that do not depend on state. The mode and the result's interval are
// translated as rebuild() writes them, so after a language change it has to follow.
void Search::retranslate()
{
    m_originalCaption->setText(t("Eredeti időpont", "Original date & time").toUpper());
    m_restore->setText(t("Visszaállítás", "Restore"));
    m_settingsCaption->setText(t("Beállítások", "Settings").toUpper());
    m_activeText->setText(t("Aktív események:", "Active life events:"));
    m_intervalText->setText(t("Intervallum:", "Interval:"));
    m_fullDayText->setText(t("24 órás keresés", "24-hours search"));
    m_boxLabels[0]->setText(t("Óra", "Hour"));
    m_boxLabels[1]->setText(t("Perc", "Minute"));
    m_boxLabels[2]->setText(t("Mperc", "Sec"));
    m_start->setText(t("Keresés indítása", "Start search"));
    m_fullDayHint->setText(t("24 órás kereséshez legalább egy első körös eseményt meg kell adni.",
                             "For a 24-hour search, at least one first priority event must be specified."));
    m_searchingText->setText(t("Keresés...", "Searching..."));
    m_resultsTitle->setText(t("Találatok", "Results"));
    m_table->setHorizontalHeaderLabels({t("Időpont", "Date").toUpper(), t("Elfogadható", "Acceptable").toUpper(),
                                        t("Mundán", "Mundane").toUpper(), t("Eloszlás", "Distribution").toUpper()});
    // The next rebuildResult() then refills the table, which also measures the column widths
    // against the new headings.
    m_shownResult.reset(); // the rows' texts too
}

void Search::changeEvent(QEvent* event)
{
    // The test of m_start leaves out a language change that arrives before build() has created the
    // widgets.
    if (event->type() == QEvent::LanguageChange && m_start)
        guarded(this, [this] {
            retranslate();
            rebuild();
        });
    QWidget::changeEvent(event);
}

void Search::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(this, [this] {
        arrangeBoxes();
        // The bars are grouped for a certain tab width, so a change of width needs new groups,
        // while a change of height alone does not.
        if (m_shownWidth != width())
            rebuildResult();
    });
}

bool Search::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class decides the return value, so the table still
    // handles its own resize.
    if (watched == m_table && event->type() == QEvent::Resize)
        guarded(this, [this] { fitColumns(); });
    return QWidget::eventFilter(watched, event);
}

void Search::fitColumns()
{
    const int n = m_table->columnCount();
    // The needs are empty while no result is shown, and a resize in that state leaves the columns
    // alone.
    if (m_columnNeeds.size() != n)
        return;
    // Equal shares of the table's width, as long as every column gets the width it needs.
    QList<int> widths(n, 0);
    QList<bool> settled(n, false);
    int left = m_table->viewport()->width();
    int open = n;
    // Columns that need more than an equal share are fixed at their need, and the rest is shared
    // out again until no open column needs more. With a width of 400 and needs of 150, 80, 80 and
    // 60 the share is 100, so the first column takes 150; the other 250 give a share of 83, which
    // is enough for all three.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int share = left / open;
        for (int c = 0; c < n; ++c)
            if (!settled[c] && m_columnNeeds[c] > share) {
                widths[c] = m_columnNeeds[c];
                settled[c] = true;
                left -= widths[c];
                --open;
                changed = true;
            }
    }
    for (int c = 0, k = 0; c < n; ++c)
        if (!settled[c]) {
            // The pixels lost in the division go one each to the first open columns: 250 over
            // three columns gives 84, 83 and 83, so the table is filled exactly. If no column is
            // open, nothing is divided.
            widths[c] = left / open + (k < left % open ? 1 : 0);
            ++k;
        }
    for (int c = 0; c < n; ++c)
        m_table->horizontalHeader()->resizeSection(c, widths[c]);
}

void Search::arrangeBoxes()
{
    m_boxesLayout->setDirection(width() >= kWideBoxes ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Reads the chart, the mode, the events and the search and writes them to the widgets, without
// changing any of them. It may therefore run after any change and as often as needed.
void Search::rebuild()
{
    const RadixHoroscopePtr chart = currentChart();
    const bool fullDay = m_mode == PrimaryCorrectionSearchMode::fullDay;
    m_original->setText(chart ? DateTimeExtension::YYMMDDHHmmss(chart->originalDateTime) : QString());
    m_activeCounts->setText(QStringLiteral("%1 / %2 / %3").arg(activeCount(1)).arg(activeCount(2)).arg(activeCount(3)));
    m_modeLabel->setText(modeLabel(m_mode));
    {
        // With signals on, a changed tick would run setMode() in the middle of the redraw, which
        // could alter the mode and swap the chart's results.
        const QSignalBlocker block(m_fullDay);
        m_fullDay->setChecked(fullDay);
    }
    m_boxes->setVisible(!fullDay);
    showSearchTime();
    arrangeBoxes();
    m_start->setEnabled(canStart());
    // Tells the user why Start is disabled in whole-day mode.
    m_fullDayHint->setVisible(fullDay && activeCount(1) == 0);
    m_searching->setVisible(isSearching());
    m_ring->setValue(progress());
    rebuildResult();
}

// Takes one of three ways: with nothing to show it hides and empties the result widgets, with the
// result already in the table it at most moves the selection, and with another result it fills the
// table anew.
void Search::rebuildResult()
{
    const RadixHoroscopePtr chart = currentChart();
    std::shared_ptr<PrimaryCorrectionSearchResult> result = chart ? chart->primaryCorrectionSearch : nullptr;
    // An expired m_setAside locks to null and cannot match here, as result is not null at this
    // point.
    if (result && result == m_setAside.lock())
        result.reset();
    const bool shown = result && !result->items.isEmpty();
    auto* chartBox = qobject_cast<QWidget*>(m_chart->property("box").value<QObject*>());
    // Relies on shown being tested first, since result may be null. A whole-day result is listed
    // in the table without bars.
    chartBox->setVisible(shown && !isWholeDay(result->mode));
    m_resultHeader->setVisible(shown);
    m_table->setVisible(shown);
    if (!shown) {
        // Lets go of the result as well as the row lists, so that the same result is filled in
        // afresh when it comes back.
        m_shownResult.reset();
        m_itemRows.clear();
        m_itemTimes.clear();
        m_columnNeeds.clear();
        m_table->setRowCount(0);
        m_table->setMinimumWidth(0);
        return;
    }
    int activeAll = 0;
    for (const LifeEventPtr& e : m_lifeEvents)
        activeAll += (e && e->isActive) ? 1 : 0;
    const int tabWidth = width();
    // Done on every call, before the early return below, because the bars depend on the tab's
    // width, the chart and the active events as well as on the result.
    m_chart->setData(PrimaryCorrectionChart::buildGroups(*result, *chart, tabWidth), result->items, activeAll);
    m_resultInterval->setText(result->getInterval(chart->chartFields()));

    m_shownWidth = tabWidth;
    // The chart's time and the times in m_itemTimes go through the same withUtc(true) and are
    // compared in milliseconds, so an adopted candidate is found again as an equal number.
    const qint64 present = chart->dateTime.withUtc(true).toMSecsSinceEpoch();
    // The rows change with the result and the language; the chart's time only moves the selection.
    if (m_shownResult == result) {
        if (m_shownDateTime != chart->dateTime) {
            m_shownDateTime = chart->dateTime;
            m_table->clearSelection();
            // A chart time that matches no candidate gives -1, and the table is left without a
            // selection.
            const int at = int(m_itemTimes.indexOf(present));
            if (at >= 0)
                m_table->selectRow(m_itemRows[at]);
        }
        return;
    }
    m_shownResult = result;
    m_shownDateTime = chart->dateTime;

    const RadixChartFields fields = chart->chartFields();
    const int allEvents = int(chart->lifeEvents.size());
    const bool fullDay = isWholeDay(result->mode);
    // The rows first: an hour row before each hour's first item in a whole-day result.
    QList<ChartDateTime> times;
    times.reserve(result->items.size());
    m_itemRows.clear();
    m_itemTimes.clear();
    QList<int> hourRows;
    int rows = 0;
    // No hour equals -1, so the first item gets an hour row whatever its time.
    int lastHour = -1;
    for (const PrimaryCorrectionSearchResultItem& item : result->items) {
        const ChartDateTime time = DoubleExtension::toDateTimeFromHoroscope(item.julianDay, fields).withUtc(true);
        // Candidates at 00:12, 00:40 and 01:05 give hour rows 0 and 3 and item rows 1, 2 and 4.
        // This counts on the items coming in order of time; otherwise an hour would get more than
        // one row.
        if (fullDay && time.hour() != lastHour) {
            lastHour = time.hour();
            hourRows << rows++;
        }
        times << time;
        m_itemRows << rows++;
        m_itemTimes << time.toMSecsSinceEpoch();
    }

    // Updates stay off until the table is complete, so that it is not painted half filled.
    m_table->setUpdatesEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(rows);
    const QFont font = m_table->font();
    // One object serves the whole fill, so a text shape met in an earlier row is not measured
    // again.
    ResultCellWidths cellWidths(font);
    QList<int> needs(4, 0);
    // Each column starts from the width of its heading, and the cells below can only raise it.
    for (int c = 0; c < 4; ++c)
        needs[c] = m_table->horizontalHeader()->sectionSizeHint(c);
    const QColor primary = primaryColor();
    QColor hourGround = primary;
    hourGround.setAlpha(40);
    QFont bold = font;
    bold.setBold(true);
    for (const int row : hourRows) {
        // An hour row is directly followed by the first item of that hour, so row + 1 is found in
        // m_itemRows, and its index is valid for times too.
        const int hour = times[m_itemRows.indexOf(row + 1)].hour();
        auto* label = new QTableWidgetItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
        label->setFont(bold);
        label->setForeground(primary);
        label->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(row, 0, label);
        for (int c = 1; c < 4; ++c)
            m_table->setItem(row, c, new QTableWidgetItem());
        for (int c = 0; c < 4; ++c) {
            m_table->item(row, c)->setFlags(Qt::ItemIsEnabled); // cannot be chosen
            m_table->item(row, c)->setBackground(hourGround);
        }
    }
    // Hour rows use a bold font that ResultCellWidths does not measure, so their text is added to
    // the first column's need here.
    if (!hourRows.isEmpty())
        needs[0] = std::max(needs[0], QFontMetrics(bold).horizontalAdvance(QStringLiteral("00:00")) + 2 * kResultCellPadding);

    int selectedRow = -1;
    for (qsizetype i = 0; i < result->items.size(); ++i) {
        const PrimaryCorrectionSearchResultItem& item = result->items[i];
        const ChartDateTime& time = times[i];
        const int row = m_itemRows[i];
        if (m_itemTimes[i] == present)
            selectedRow = row;
        const int validSum = item.validCount1 + item.validCount2 + item.validCount3;
        int accepted = 0;
        // A mark requires all first-priority events to be valid. With six life events, valid
        // counts of 3, 2 and 1 then give 2, the filled mark, and 3, 1 and 1 give 1.
        if (item.allFirstPriorityValid)
            accepted = validSum == allEvents ? 2 : 1;
        // A matching axis adds a second mark only if all houses match; on its own it shows
        // nothing.
        const int houseMarks = item.allHousesMatch ? (item.anyAxisMatches ? 2 : 1) : 0;
        struct Cell {
            QString first, second;
            int mark;
        };
        // The position in this array is both the column and the kind that the painting and the
        // measuring switch on, so the order must agree with their cases.
        const Cell cells[4] = {
            {DateTimeExtension::HHmmss(time), DateTimeExtension::YYMMDD(time), 0},
            {QStringLiteral("%1 / %2").arg(validSum).arg(allEvents), QString(), accepted},
            {QString(), QString(), houseMarks},
            {QStringLiteral("%1 / %2 / %3").arg(item.directedCount1).arg(item.directedCount2).arg(item.directedCount3),
             QStringLiteral("%1 / %2 / %3").arg(item.validCount1).arg(item.validCount2).arg(item.validCount3), 0},
        };
        for (int c = 0; c < 4; ++c) {
            const Cell& cell = cells[c];
            auto* it = new QTableWidgetItem(cell.first);
            // The presence of this role is what tells a candidate's cell from an hour row's in
            // paint().
            it->setData(CellKindRole, c);
            it->setData(SecondLineRole, cell.second);
            it->setData(MarkRole, cell.mark);
            m_table->setItem(row, c, it);
            needs[c] = std::max(needs[c], cellWidths.cell(c, cell.first, cell.second, cell.mark));
        }
    }
    // Must be set before fitColumns(), which does nothing unless there is one need for each
    // column.
    m_columnNeeds = needs;
    // Every heading and cell whole: a narrower frame scrolls sideways to them.
    const int frame = 2 * m_table->frameWidth();
    m_table->setMinimumWidth(std::accumulate(needs.begin(), needs.end(), 0) + frame);
    // The event filter reacts to a change of size only, so new needs in a table of unchanged width
    // have to be applied here.
    fitColumns();
    m_table->clearSelection();
    if (selectedRow >= 0)
        m_table->selectRow(selectedRow);
    // Heading, rows and 4 spare pixels: three rows of 60 under the 35-pixel heading give 35 + 4 +
    // 180 = 219.
    int height = m_table->horizontalHeader()->height() + 4;
    for (int r = 0; r < m_table->rowCount(); ++r)
        height += m_table->rowHeight(r);
    m_table->setFixedHeight(height);
    m_table->setUpdatesEnabled(true);
}

} // namespace orvelle
