#pragma once
// The alphabetical chart list of the browser: one section per letter group with a pinned
// header, one row per chart with its edit and open buttons, and a letter index at the side.
// Rows are painted, not widgets, so that tens of thousands of charts cost one pass to lay out.
#include "ui/browser/browser_support.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvelle {

// The list's sections laid out: the letters of the groups, each letter's first shown chart, the
// headers and rows top to bottom with their heights, and the whole height. Pure data of the
// charts' letters and tags, so that a long list can be laid out away from the window's thread.
struct ListSections {
    struct Item {
        int group;
        int chart; // index in the list; -1 for the header
        int top;
        int height;
    };
    QStringList letters; // of the groups
    QHash<QString, int> letterMap;
    std::vector<Item> items;
    std::vector<int> headerItem; // item index of each group's header
    int contentHeight = 0;
    // Empties them, keeping the memory.
    void clear()
    {
        letters.clear();
        letterMap.clear();
        items.clear();
        headerItem.clear();
        contentHeight = 0;
    }
};

class ListLayout : public QAbstractScrollArea {
    Q_OBJECT
public:
    ListLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit, QWidget* parent = nullptr);
    ~ListLayout() override;

    // Rebuilds the groups when the list is another one than the shown one. The keys, when the
    // caller has them, are the charts' browser::letterKeyOf in list order, and tagged whether
    // each chart has tags (its row holds the chips). The sections, when the caller has laid the
    // same list out (layOut), are taken as they are.
    void setCharts(const ChartList& charts, const QList<char16_t>& keys = {}, const QList<bool>& tagged = {},
                   std::shared_ptr<const ListSections> sections = nullptr);
    // Shows some charts of a list: rows are their indices in it, in list order; keys and tagged
    // are the whole list's.
    void setRows(const ChartList& all, const QList<int>& rows, const QList<char16_t>& keys, const QList<bool>& tagged);
    // The same list with more of its records read (a list of which only some records are read
    // holds null for the others): their rows are painted again, nothing is laid out anew.
    void replaceRecords(const ChartList& all);
    // Called after a paint with the list indices of the shown rows whose records are null.
    void setOnMissingRecords(std::function<void(const QList<int>&)> onMissing) { m_onMissing = std::move(onMissing); }
    // The shown charts.
    const ChartList& charts() const;
    // The whole list laid out as setCharts does; keys and tagged as there. Safe on any thread.
    static std::shared_ptr<const ListSections> layOut(const ChartList& charts, const QList<char16_t>& keys,
                                                      const QList<bool>& tagged);
    // Sections made elsewhere (their rows' memory written, up to the list's length) to fill when
    // the shown rows change.
    void keepSpare(std::shared_ptr<ListSections> spare);
    // Sections whose rows' memory is written for a list of `count` charts, to hand to keepSpare.
    static std::shared_ptr<ListSections> spareFor(qsizetype count);
    // The shown sections.
    const std::shared_ptr<const ListSections>& sections() const { return m_sections; }
    // Loads one of the fonts of the rows in the given widget font (face: 0, 1, ...), and the
    // glyphs that dates, places and most names are made of, so that the first paint of the list
    // does not. False when there is no such face.
    static bool warmUp(const QFont& font, int face);

    int letterCount() const { return int(m_sections->letterMap.size()); }

    // Geometry in viewport coordinates, for the row of a chart (empty when it is not listed).
    QRect rowRect(const RadixHoroscope* chart) const;
    QRect editButtonRect(const RadixHoroscope* chart) const;
    QRect openButtonRect(const RadixHoroscope* chart) const;
    QRect indexLetterRect(int group) const;
    // The group whose section is at the top.
    int currentGroup() const;
    void scrollToGroup(int group);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    using Item = ListSections::Item;
    void rebuild(std::shared_ptr<const ListSections> sections = nullptr);
    void updateScrollRange();
    int itemAt(int contentY) const;
    int itemOf(const RadixHoroscope* chart) const;
    QRect itemRect(int item) const;
    double indexLetterHeight() const;
    int indexGroupAt(const QPoint& pos) const;
    QRect indexRect() const;
    void activate(const RadixHoroscopePtr& chart, const RadixChartCallback& callback);

    // Takes next as the rows' list; the one it replaces is let go on the release thread.
    void letGo(const ChartList& next);
    ChartList m_charts;
    // The shown rows of m_charts when only some are shown.
    bool m_subset = false;
    QList<int> m_rows;
    mutable std::optional<ChartList> m_shown; // made when asked for
    QList<char16_t> m_keys; // of m_charts, when given
    QList<bool> m_tagged; // of m_charts, when given
    RadixChartCallback m_onSelected;
    RadixChartCallback m_onEdit;
    std::function<void(const QList<int>&)> m_onMissing;
    // Of the shown charts; never null.
    std::shared_ptr<const ListSections> m_sections;
    std::shared_ptr<ListSections> m_spare; // of our own, not shown, to fill again
    int m_hover = -1;
    int m_pressedItem = -1;
    int m_pressedPart = 0; // 0 row, 1 edit, 2 open
    bool m_indexDrag = false;
    int m_dragGroup = -1;
};

} // namespace orvelle
