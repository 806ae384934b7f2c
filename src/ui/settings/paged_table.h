#pragma once
// The paged table of the cities and life-event scheme pages: the model knows only the count of
// the rows matching the applied search, and loads the rows in pages of 50 as the view asks for
// them (one page per 80 ms quiet period, after the next frame); the search is applied 300 ms
// after the last keystroke. The view draws rows of fixed height, stripes, skeletons for rows
// not loaded yet, and moves its selection with Up and Down.
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

// A one-shot timer; a page that has them takes the factory of its timers, which a test fills
// with timers it fires by hand.
class OneShot {
public:
    virtual ~OneShot() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;

    using Factory = std::function<std::unique_ptr<OneShot>()>;
    // A timer of the factory; none: a QTimer-based one.
    static std::unique_ptr<OneShot> make(const Factory& factory);
};

// Where a paged table's rows come from. Rows are kept as QVariant (the page's record type).
struct PagedSource {
    std::function<int(const QString& search)> count;
    std::function<QList<QVariant>(const QString& search, int offset, int limit)> page;
    // The text of one cell.
    std::function<QString(const QVariant& row, int column)> cell;
    // Optional: the font, colour, alignment or badge of a loaded cell.
    std::function<QVariant(const QVariant& row, int column, int role)> decoration;
};

class PagedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int pageSize = 50;
    static constexpr int pageDelayMs = 80;
    static constexpr int debounceMs = 300;
    enum Roles { SkeletonRole = Qt::UserRole + 1, RecordRole, SelectedRole,
                 // True: the cell is drawn as a bordered badge in its foreground colour.
                 BadgeRole };

    // timers makes the debounce and the page timer (in that order).
    PagedTableModel(PagedSource source, QStringList titles, QObject* parent = nullptr,
                    const OneShot::Factory& timers = {});
    ~PagedTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The field's text; applied after the debounce when it differs from the applied one.
    void searchChanged(const QString& text);
    QString appliedSearch() const { return m_search; }
    // An initial search, before the view is built: counts again on it.
    void setAppliedSearch(const QString& text);
    // The column titles, for a page whose titles follow the language.
    void setTitles(const QStringList& titles);
    int count() const { return m_count; }

    // Forgets every row and the selection, then counts again (in one reset).
    void reset();
    bool isLoaded(int row) const { return m_cache.contains(row); }
    QVariant record(int row) const { return m_cache.value(row); }
    const QHash<int, QVariant>& cache() const { return m_cache; }
    const QSet<int>& loadedPages() const { return m_loaded; }

    // Asks for the page holding the row (coalesced through the page timer).
    void requestPage(int row) const;
    void loadPage(int start);

    // The cached row the predicate picks gets the record in place; returns whether one did.
    bool replace(const std::function<bool(const QVariant&)>& which, const QVariant& record);
    // A stored row went away: later rows move up, the count drops by one and the pages are
    // asked again. A row no longer cached (the list moved on meanwhile) resets the list.
    void removeRowAt(int row);
    std::optional<int> rowWhere(const std::function<bool(const QVariant&)>& which) const;

    std::optional<int> selected() const { return m_selected; }
    void setSelected(std::optional<int> row);

    // The first failure of a query since the last reset (its count's too, which the model runs
    // before anyone listens to `failed`); empty when none failed.
    QString failure() const { return m_failure; }

    // Stops both timers; results arriving later are dropped.
    void dispose();
    bool disposed() const { return m_disposed; }

signals:
    // A query failed; shown once until the next reset.
    void failed(const QString& message);

private:
    void fail(const std::exception& e) const;

    PagedSource m_source;
    QStringList m_titles;
    QHash<int, QVariant> m_cache;
    mutable QSet<int> m_loaded;
    int m_count = 0;
    std::optional<int> m_selected;
    QString m_search;
    std::unique_ptr<OneShot> m_debounce;
    std::unique_ptr<OneShot> m_pageTimer;
    mutable bool m_failShown = false;
    mutable QString m_failure;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Stripes, the selected and hovered row, and the loading skeleton.
class PagedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PagedTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int headerHeight = 42;

    PagedTableView(PagedTableModel* model, QList<int> flexes, int rowHeight, QWidget* parent = nullptr);
    int rowHeight() const { return m_rowHeight; }
    PagedTableModel* pagedModel() const { return m_model; }
    void scrollToRow(int row);
    int hoveredRow() const { return m_hovered; }

signals:
    // A row was clicked, or Enter pressed on a loaded selected row.
    void rowOpened(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutColumns();

    PagedTableModel* m_model;
    QList<int> m_flexes;
    int m_rowHeight;
    int m_hovered = -1;
};

} // namespace orvelle
