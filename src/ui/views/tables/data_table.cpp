/*
 * Shows rows of cells in a table view whose model gives out whole cells besides the usual text
 * roles. The delegate and the header view cast their model back to the cell model, fetch the cell
 * and draw it through paintCell(), so a frozen column looks like the rest. Contents enter through
 * the model's set() and widths through setColumnShares(). applyWidths() turns the shares into
 * pixels and does nothing while the model has no columns, so callers set the contents first and
 * the shares after.
 */
#include "ui/views/tables/data_table.h"

#include "core/color_extension.h"
#include "wheel/themes.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace orvelle::tables {

constexpr int kCellPadding = 10;

// ---------------------------------------------------------------------------------------------
// CellTableModel

void CellTableModel::set(QList<Cell> header, QList<QList<Cell>> rows)
{
    // The reset makes every attached view drop its old indexes, and its end signal is what the
    // frozen column listens to. Each row needs at least as many cells as the header: the column
    // count comes from the header, and the delegate reads cell() without a bounds check.
    beginResetModel();
    m_header = std::move(header);
    m_rows = std::move(rows);
    endResetModel();
}

int CellTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CellTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_rows[index.row()].size())
        return {};
    const Cell& c = m_rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.plainText();
    case Qt::ToolTipRole:
        // An invalid variant instead of an empty string means the cell has no tooltip at all.
        return c.toolTip.isEmpty() ? QVariant() : QVariant(c.toolTip);
    default:
        return {};
    }
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_header.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_header[section].plainText();
    return {};
}

Qt::ItemFlags CellTableModel::flags(const QModelIndex& index) const
{
    // Rows are for reading; nothing is selected.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------------------------
// CellDelegate

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CellTableModel*>(index.model());
    // Any other kind of model has no cells to fetch and gets the stock painting.
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    // The margins, 10 at the sides and 4 above and below, are the ones sizeHint() adds; change
    // both together.
    paintCell(*painter, QRectF(option.rect).adjusted(kCellPadding, 4, -kCellPadding, -4),
              model->cell(index.row(), index.column()), option.font, textColor());
    painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CellTableModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    Cell c = model->cell(index.row(), index.column());
    const auto doc = cellDocument(c, option.font, textColor(), -1);
    // Rounds up so that a fraction of a pixel does not cut the text, then adds the margins: an
    // ideal width of 83.2 gives 84 + 20 = 104.
    return QSize(int(std::ceil(doc->idealWidth())) + 2 * kCellPadding, int(std::ceil(doc->size().height())) + 8);
}

// ---------------------------------------------------------------------------------------------
// CellHeaderView

CellHeaderView::CellHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedHeight(DataTable::kHeaderHeight);
}

QColor CellHeaderView::tint()
{
    // Read from the current theme on every call, so a repaint after a theme change picks up the
    // new colour.
    return ColorExtension::lighten(ThemeData::current().colorScheme.onSurface, 15);
}

void CellHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const auto* cells = qobject_cast<const CellTableModel*>(model());
    const QColor background = tint();
    painter->save();
    painter->fillRect(rect, background);
    if (cells && logicalIndex < cells->columnCount()) {
        // The text colour is chosen against the tint, not taken from the theme's ordinary text
        // colour.
        const QColor onTint = textOn(background);
        Cell heading = cells->headerCell(logicalIndex);
        paintCell(*painter, QRectF(rect).adjusted(kCellPadding, 0, -kCellPadding, 0), heading, font(), onTint);
    }
    painter->restore();
}

QSize CellHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const auto* cells = qobject_cast<const CellTableModel*>(model());
    if (!cells || logicalIndex >= cells->columnCount())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const auto doc = cellDocument(cells->headerCell(logicalIndex), font(), textColor(), -1);
    return QSize(int(std::ceil(doc->idealWidth())) + 2 * kCellPadding, DataTable::kHeaderHeight);
}

// ---------------------------------------------------------------------------------------------
// DataTable

namespace {

// Used for both the main and the frozen view, which must behave alike: their vertical scroll bars
// copy each other's values, so both have to count in pixels. The view is given as the delegate's
// parent because setItemDelegate() does not take ownership.
void setUpView(QTableView* view, QAbstractItemModel* model)
{
    view->setModel(model);
    view->setHorizontalHeader(new CellHeaderView(view));
    view->setItemDelegate(new CellDelegate(view));
    view->verticalHeader()->hide();
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
}

} // namespace

DataTable::DataTable(bool frozenFirstColumn, QWidget* parent) : QTableView(parent), m_model(new CellTableModel(this))
{
    setUpView(this, m_model);
    if (!frozenFirstColumn)
        return;
    // The frozen column: a second view over the same model showing only the first column,
    // laid over this one's first column and scrolled vertically with it.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("frozenColumn"));
    setUpView(m_frozen, m_model);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The frozen view and the viewport are siblings inside this widget; the viewport has to lie
    // beneath or it would cover the frozen column.
    viewport()->stackUnder(m_frozen);
    // The two connections keep the views on the same row whichever one is scrolled. They do not
    // loop, because a slider emits valueChanged only when its value really changes.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Columns can be hidden only once the model has them, so this is repeated after every reset.
    // The widths are redone as well, since the number of columns may have changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 1; c < m_model->columnCount(); ++c)
            m_frozen->setColumnHidden(c, true);
        applyWidths();
    });
    // Keeps the overlay exactly as wide as the first column it covers, whatever caused the resize.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        if (index == 0) {
            m_frozen->setColumnWidth(0, size);
            placeFrozen();
        }
    });
    m_frozen->show();
    placeFrozen();
}

void DataTable::setColumnShares(QList<double> shares, int minimumWidth, QList<int> fixedWidths)
{
    // Both lists go by column index and may be shorter than the table. A missing share counts as
    // 1, so an empty list means equal shares; a missing or zero fixed width leaves the column to
    // the shares.
    m_shares = std::move(shares);
    m_fixed = std::move(fixedWidths);
    m_minimumWidth = minimumWidth;
    applyWidths();
}

void DataTable::setRowHeight(int height)
{
    // The vertical headers are hidden but still govern the row heights. Both views need the same
    // height, or the frozen cells would drift away from their rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(height);
    if (m_frozen) {
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->verticalHeader()->setDefaultSectionSize(height);
    }
}

void DataTable::applyWidths()
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    // Below the minimum width the table stops shrinking and scrolls sideways: a viewport of 600
    // with a minimum of 800 lays its columns out over 800.
    const int total = std::max(m_minimumWidth, viewport()->width());
    double fixed = 0;
    double shares = 0;
    for (int c = 0; c < columns; ++c) {
        const int f = c < m_fixed.size() ? m_fixed[c] : 0;
        if (f > 0)
            fixed += f;
        else
            shares += c < m_shares.size() ? m_shares[c] : 1;
    }
    // What the fixed columns leave over, at least zero when they alone are wider than the total.
    const double rest = std::max(0.0, total - fixed);
    for (int c = 0; c < columns; ++c) {
        const int f = c < m_fixed.size() ? m_fixed[c] : 0;
        const double share = c < m_shares.size() ? m_shares[c] : 1;
        // The lower bound on the divisor prevents a division by zero when the shares add up to 0.
        // The result is cut to whole pixels, so the columns can end a few pixels short of the
        // total.
        setColumnWidth(c, f > 0 ? f : int(rest * share / std::max(shares, 1e-9)));
    }
    if (m_frozen)
        m_frozen->setColumnWidth(0, columnWidth(0));
    placeFrozen();
}

void DataTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The shares depend on the viewport's width, so each resize needs new column widths.
    applyWidths();
}

void DataTable::placeFrozen()
{
    if (!m_frozen)
        return;
    // Starts inside the frame and spans heading and rows, because the frozen view brings its own
    // heading for the first column.
    m_frozen->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
}

QModelIndex DataTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Keep a cell reached by the keyboard clear of the frozen column.
    if (m_frozen && action == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < m_frozen->columnWidth(0)) {
        // Scrolls back by the part hidden under the frozen column. With that column 150 wide, a
        // cell at x 120 and the bar at 200, the new value is 200 + 120 - 150 = 170, which puts the
        // cell at 150.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_frozen->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void DataTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // With a frozen column, requests for column 0 are ignored: it stays in view, and following
    // them would move the other columns sideways for nothing.
    if (!m_frozen || index.column() > 0)
        QTableView::scrollTo(index, hint);
}

} // namespace orvelle::tables
