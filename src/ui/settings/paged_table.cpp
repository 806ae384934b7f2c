/*
 * Shows a long query result as a table that loads its rows in pages. The model counts the rows
 * first and caches records by row number; when the delegate paints a row that is not cached, its
 * question for SkeletonRole schedules the page, and dataChanged later turns the placeholder bars
 * into text. Searching and page loading wait on two separate one-shot timers, which a factory can
 * replace. reset() drops cache, selection and remembered failure and counts again. The view adds
 * keyboard, pointer and column widths, and reports a row as opened only when its record is loaded.
 */
#include "ui/settings/paged_table.h"

#include "core/log.h"
#include "core/text/texts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace orvelle {

namespace {

class QtOneShot : public OneShot {
public:
    QtOneShot() { m_timer.setSingleShot(true); }
    void start(int ms, std::function<void()> fire) override
    {
        // The previous handler goes first. Otherwise each start would add one more, and a single
        // timeout would run them all.
        QObject::disconnect(&m_timer, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fire));
        m_timer.start(ms);
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Under the style sheet Qt paints a section title without the header's elide mode, so a title
// longer than its column was cut mid-letter. The title is shortened here to the section's label
// rect, measured in the face the sheet gives the sections (12 px, weight 600, app_style.cpp).
class ElidingHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The measuring is done on a copy, so the option handed back differs from the base class's
        // only in its text.
        QStyleOptionHeader section(*option);
        section.rect = QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
        const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this).width();
        QFont face = font();
        face.setPixelSize(12);
        face.setWeight(QFont::DemiBold);
        option->text = QFontMetrics(face).elidedText(option->text, Qt::ElideRight, room);
    }
};

} // namespace

// Without a factory the timers run on QTimer; with one, the caller decides when they fire.
std::unique_ptr<OneShot> OneShot::make(const Factory& factory)
{
    return factory ? factory() : std::make_unique<QtOneShot>();
}

// --- PagedTableModel ---

PagedTableModel::PagedTableModel(PagedSource source, QStringList titles, QObject* parent, const OneShot::Factory& timers)
    : QAbstractTableModel(parent), m_source(std::move(source)), m_titles(std::move(titles)),
      m_debounce(OneShot::make(timers)), m_pageTimer(OneShot::make(timers))
{
    // Nobody can be connected to failed() during construction, so a failure of this first count is
    // kept in m_failure.
    try {
        m_count = m_source.count(m_search);
    } catch (const std::exception& e) {
        fail(e);
    }
}

PagedTableModel::~PagedTableModel()
{
    *m_alive = false;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int PagedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int PagedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

// Roles that need a record answer empty until its page is loaded. Only SkeletonRole triggers the
// loading, so other questions about a row start no query.
QVariant PagedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const auto cached = m_cache.constFind(index.row());
    // Building a row not loaded yet asks for its page.
    if (cached == m_cache.constEnd() && role == SkeletonRole)
        requestPage(index.row());
    switch (role) {
    case SkeletonRole:
        return cached == m_cache.constEnd();
    case SelectedRole:
        // An empty selection equals no row number, so this needs no separate check.
        return m_selected == index.row();
    case RecordRole:
        return cached == m_cache.constEnd() ? QVariant() : *cached;
    // The tooltip has the full text, which helps where the delegate had to shorten the cell.
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (cached == m_cache.constEnd())
            return {};
        return m_source.cell(*cached, index.column());
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::TextAlignmentRole:
    case BadgeRole:
        if (cached == m_cache.constEnd() || !m_source.decoration)
            return {};
        return m_source.decoration(*cached, index.column(), role);
    default:
        return {};
    }
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles.size())
        return m_titles[section].toUpper();
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Each call starts the wait anew, so typing "m", "ma", "mar" quickly runs one query, for "mar".
// The comparison is made when the timer fires: a text typed and taken back within the wait reloads
// nothing.
void PagedTableModel::searchChanged(const QString& text)
{
    if (m_disposed)
        return;
    m_debounce->start(debounceMs, [this, text] {
        if (text == m_search)
            return;
        m_search = text;
        reset();
    });
}

// Applied at once, without the wait of searchChanged.
void PagedTableModel::setAppliedSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    reset();
}

// Only the header texts are announced as changed, so the new list has to be as long as the old
// one: its length is also the number of columns.
void PagedTableModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, int(titles.size()) - 1);
}

// The count and the cache change only between beginResetModel and endResetModel, as Qt demands;
// the views then ask for everything again.
void PagedTableModel::reset()
{
    if (m_disposed)
        return;
    beginResetModel();
    m_cache.clear();
    m_loaded.clear();
    m_selected.reset();
    // Cleared before counting, so that a failure of this count is announced again and not just
    // logged.
    m_failShown = false;
    m_failure.clear();
    try {
        m_count = m_source.count(m_search);
    } catch (const std::exception& e) {
        // With no rows left, nothing asks for pages from a source that has just failed.
        m_count = 0;
        fail(e);
    }
    endResetModel();
}

// With a page size of 50, row 120 gives 120 / 50 * 50 = 100, the first row of its page. The method
// is const because data() calls it while painting.
void PagedTableModel::requestPage(int row) const
{
    const int start = row / pageSize * pageSize;
    if (m_disposed || m_loaded.contains(start))
        return;
    auto* self = const_cast<PagedTableModel*>(this);
    std::weak_ptr<bool> alive = m_alive;
    // Each request restarts the one timer, so in a quick scroll only the page asked for last is
    // loaded. A page passed over is not marked as loaded and is asked for again when its rows are
    // next painted.
    m_pageTimer->start(pageDelayMs, [self, start, alive] {
        // After the next frame, so a scroll does not wait on the query.
        QTimer::singleShot(0, self, [self, start, alive] {
            if (alive.lock() && !self->m_disposed)
                self->loadPage(start);
        });
    });
}

void PagedTableModel::loadPage(int start)
{
    // Checked again, since the page may have been loaded or the model disposed of while the
    // request was waiting.
    if (m_disposed || m_loaded.contains(start))
        return;
    // Taken before the query: a failed page stays placeholders until the next reset.
    m_loaded.insert(start);
    QList<QVariant> rows;
    try {
        rows = m_source.page(m_search, start, pageSize);
    } catch (const std::exception& e) {
        fail(e);
        return;
    }
    if (rows.isEmpty())
        return;
    for (int k = 0; k < rows.size(); ++k)
        m_cache.insert(start + k, rows[k]);
    // The source may return more rows than were counted. With 53 counted and 5 rows from 50 on,
    // the last row announced is min(52, 54) = 52, as dataChanged must not name rows beyond the
    // model.
    const int last = std::min(m_count - 1, start + int(rows.size()) - 1);
    if (last >= start)
        emit dataChanged(index(start, 0), index(last, columnCount() - 1));
}

// Searches the cached rows only; false means that no loaded row matched and nothing was changed.
bool PagedTableModel::replace(const std::function<bool(const QVariant&)>& which, const QVariant& record)
{
    const std::optional<int> row = rowWhere(which);
    if (!row)
        return false;
    m_cache[*row] = record;
    emit dataChanged(index(*row, 0), index(*row, columnCount() - 1));
    return true;
}

// The cache is a hash, so rows are tried in no particular order. The condition should fit one row
// at most, or which match is returned is left open.
std::optional<int> PagedTableModel::rowWhere(const std::function<bool(const QVariant&)>& which) const
{
    for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it)
        if (which(it.value()))
            return it.key();
    return std::nullopt;
}

void PagedTableModel::removeRowAt(int row)
{
    if (m_disposed)
        return;
    // Also takes -1 and rows that are not loaded: something was removed but its place is unknown,
    // so the table is counted afresh.
    if (!m_cache.contains(row) || row >= m_count) {
        reset();
        return;
    }
    beginRemoveRows({}, row, row);
    // The records behind the gap move up by one: with rows 2 to 5 cached and 3 removed, 2 stays, 4
    // becomes 3 and 5 becomes 4.
    QHash<int, QVariant> moved;
    for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it) {
        if (it.key() < row)
            moved.insert(it.key(), it.value());
        else if (it.key() > row)
            moved.insert(it.key() - 1, it.value());
    }
    m_cache = std::move(moved);
    // The moved rows no longer fill whole pages. With pages of 50 and only the first one loaded,
    // removing row 10 leaves row 49 without a record, and its page has to be open for loading
    // again.
    m_loaded.clear();
    m_count -= 1;
    // The selection keeps its row number, so it passes to the following record; it is dropped only
    // if it now lies past the end.
    if (m_selected && *m_selected >= m_count)
        m_selected.reset();
    endRemoveRows();
}

void PagedTableModel::setSelected(std::optional<int> row)
{
    const std::optional<int> before = m_selected;
    m_selected = row;
    // Both the row that lost the selection and the one that gained it need repainting; rows past
    // the end are skipped.
    for (std::optional<int> r : {before, row})
        if (r && *r < m_count)
            emit dataChanged(index(*r, 0), index(*r, columnCount() - 1), {SelectedRole});
}

// Stops both timers for good: later searches, resets and page requests return at once, while the
// rows already loaded can still be read.
void PagedTableModel::dispose()
{
    m_disposed = true;
    m_debounce->cancel();
    m_pageTimer->cancel();
}

// Each failure is logged, but only the first since the last reset is emitted, so several failing
// pages do not bring a message each.
void PagedTableModel::fail(const std::exception& e) const
{
    qCWarning(lcUi).noquote() << QStringLiteral("Paged table query failed: ") + QString::fromUtf8(e.what());
    if (m_failShown)
        return;
    m_failShown = true;
    m_failure = QString::fromUtf8(e.what());
    emit const_cast<PagedTableModel*>(this)->failed(QString::fromUtf8(e.what()));
}

// --- PagedRowDelegate ---

void PagedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QPalette& pal = option.palette;
    QColor background = Qt::transparent;
    // Selection wins over the pointer, and the pointer over the stripe of odd rows. A factor of
    // 170 lightens the highlight on a light base; 60, being below 100, darkens it on a dark one.
    if (index.data(PagedTableModel::SelectedRole).toBool())
        background = pal.color(QPalette::Highlight).lighter(pal.color(QPalette::Base).lightness() > 128 ? 170 : 60);
    else if (auto* view = qobject_cast<const PagedTableView*>(option.widget); view && view->hoveredRow() == index.row())
        background = pal.color(QPalette::Midlight);
    else if (index.row() % 2 == 1)
        background = QColor(0, 0, 0, 31);
    painter->fillRect(option.rect, background);

    const QRect cell = option.rect.adjusted(12, 0, -8, 0);
    // This question is also what makes the model load the page of the row.
    if (index.data(PagedTableModel::SkeletonRole).toBool()) {
        // A rounded bar roughly as long as a typical value of the column.
        const int width = std::min(cell.width(), index.column() < 2 ? 120 : 80);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(cell.left(), cell.center().y() - 6, width, 12), 6, 6);
        QColor skeleton = pal.color(QPalette::Text);
        skeleton.setAlpha(28);
        painter->fillPath(bar, skeleton);
    } else {
        QColor text = pal.color(QPalette::Text);
        // Columns after the first are muted where the palette has a placeholder colour; a colour
        // from the source overrides both.
        if (index.column() > 0)
            text = pal.color(QPalette::PlaceholderText).isValid() ? pal.color(QPalette::PlaceholderText) : text;
        if (const QVariant c = index.data(Qt::ForegroundRole); c.canConvert<QColor>())
            text = c.value<QColor>();
        QFont font = option.font;
        if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
            font = f.value<QFont>();
        Qt::Alignment align = Qt::AlignLeft;
        // Only the horizontal part is taken, since the drawing adds its own vertical centring.
        if (const QVariant a = index.data(Qt::TextAlignmentRole); a.isValid())
            align = Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
        painter->setFont(font);
        const QFontMetrics metrics(font);
        QString shown = metrics.elidedText(index.data().toString(), Qt::ElideRight, cell.width());
        if (index.data(PagedTableModel::BadgeRole).toBool()) {
            QFont bold = font;
            bold.setPixelSize(12);
            bold.setWeight(QFont::DemiBold);
            painter->setFont(bold);
            const QFontMetrics bm(bold);
            // A text 50 px wide gives a badge of 66 px: 8 px of air on each side.
            const QSize size(bm.horizontalAdvance(shown) + 16, bm.height() + 4);
            QRect badge(QPoint(0, 0), size);
            badge.moveCenter(option.rect.center());
            QColor border = text;
            border.setAlpha(80);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(border, 1));
            // Moved in by half a pixel, so the 1 px line runs through pixel centres and stays
            // sharp with antialiasing.
            painter->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter->setPen(text);
            painter->drawText(badge, Qt::AlignCenter, shown);
        } else {
            painter->setPen(text);
            painter->drawText(cell, align | Qt::AlignVCenter, shown);
        }
    }
    painter->restore();
}

// --- PagedTableView ---

PagedTableView::PagedTableView(PagedTableModel* model, QList<int> flexes, int rowHeight, QWidget* parent)
    : QTableView(parent), m_model(model), m_flexes(std::move(flexes)), m_rowHeight(rowHeight)
{
    setModel(model);
    setItemDelegate(new PagedRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    // Without tracking, move events come only while a button is held, and the hovered row would
    // not follow the pointer.
    setMouseTracking(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Replaces the view's header object, so it has to come before the header settings below, which
    // would otherwise go to the old one.
    setHorizontalHeader(new ElidingHeader(Qt::Horizontal, this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // A larger style minimum would make the rows taller than m_rowHeight, on which scrollToRow
    // relies.
    verticalHeader()->setMinimumSectionSize(m_rowHeight);
    horizontalHeader()->setFixedHeight(headerHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
}

// Scrolls just as far as needed. It counts on pixel scrolling and rows of equal height: row 20 at
// 38 px spans 760 to 798, so a 400 px viewport at the top moves to 398.
void PagedTableView::scrollToRow(int row)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = row * m_rowHeight;
    const int viewportHeight = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + m_rowHeight > bar->value() + viewportHeight)
        bar->setValue(top + m_rowHeight - viewportHeight);
}

void PagedTableView::keyPressEvent(QKeyEvent* event)
{
    const int count = m_model->count();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (count > 0) {
            const bool down = event->key() == Qt::Key_Down;
            // With nothing selected both keys land on the first row: -1 + 1 and 1 - 1 both give 0.
            // The clamp then stops the selection at either end.
            int row = down ? m_model->selected().value_or(-1) + 1 : m_model->selected().value_or(1) - 1;
            row = std::clamp(row, 0, count - 1);
            m_model->setSelected(row);
            scrollToRow(row);
        }
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::optional<int> row = m_model->selected();
        if (!row) {
            // Ignored, so that Enter can still reach the parent widget when no row is selected.
            event->ignore();
            return;
        }
        // On a row still loading Enter does nothing, but the event is accepted and does not travel
        // on to the parent.
        if (m_model->isLoaded(*row))
            emit rowOpened(*row);
        event->accept();
        return;
    }
    default:
        // The base class is not asked, so its own key handling, such as Page Down, does not apply;
        // the parent gets the key.
        event->ignore();
    }
}

void PagedTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Placeholder rows do not react to a click, as there is no record to open yet.
    if (event->button() == Qt::LeftButton && index.isValid() && m_model->isLoaded(index.row())) {
        m_model->setSelected(index.row());
        emit rowOpened(index.row());
    }
    QTableView::mouseReleaseEvent(event);
}

void PagedTableView::mouseMoveEvent(QMouseEvent* event)
{
    // The whole row lights up under the pointer.
    const int row = indexAt(event->position().toPoint()).row();
    // Repaints only when the pointer changes rows; beside the rows the number is -1, which matches
    // none in the delegate.
    if (row != m_hovered) {
        m_hovered = row;
        viewport()->update();
    }
    QTableView::mouseMoveEvent(event);
}

void PagedTableView::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    viewport()->update();
    QTableView::leaveEvent(event);
}

void PagedTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
}

// Shares the viewport's width by the flex numbers. The division rounds down and the last column
// takes what is left: 1000 px over 2, 1, 1, 1, 1 gives 333, 166, 166, 166 and 169, so no gap
// remains at the edge.
void PagedTableView::layoutColumns()
{
    int total = 0;
    for (int f : m_flexes)
        total += f;
    // Without flex numbers there is nothing to share, and the division below would be by zero.
    if (total == 0)
        return;
    const int width = viewport()->width();
    int used = 0;
    for (int i = 0; i < m_flexes.size(); ++i) {
        const int w = i + 1 == m_flexes.size() ? width - used : width * m_flexes[i] / total;
        setColumnWidth(i, w);
        used += w;
    }
}

} // namespace orvelle
