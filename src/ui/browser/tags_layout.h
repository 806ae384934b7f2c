#pragma once
// The tag view of the browser: a grid with one card per tag and its chart count; opening a card
// shows that tag's charts in a list under a header row that leads back.
#include "ui/browser/list_layout.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <optional>

class QLabel;
class QStackedLayout;
class QVariantAnimation;

namespace orvelle {

struct TagCard {
    QString tag; // "" stands for the charts without tags
    int count = 0;
};

// The card grid, painted.
class TagGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TagGrid(std::function<void(int card)> onTap, QWidget* parent = nullptr);
    void setCards(const QList<TagCard>& cards);
    int columns() const;
    QRect cardRect(int card) const; // viewport coordinates
    int offset() const;
    void setOffset(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF cellSize() const;
    int cardAt(const QPoint& pos) const;
    void updateScrollRange();

    std::function<void(int)> m_onTap;
    QList<TagCard> m_cards;
    int m_pressed = -1;
};

using TagChartsCallback = std::function<void(const std::optional<ChartList>& charts)>;

class TagsLayout : public QWidget {
    Q_OBJECT
public:
    TagsLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit, TagChartsCallback onTagCharts,
               QWidget* parent = nullptr);
    ~TagsLayout() override;

    // A different list rebuilds the cards, and the open tag's charts when a tag is open.
    void setCharts(const ChartList& charts);

    // The cards of a list: its distinct tags in the localized order ("" for charts without
    // tags), tags that compare equal under it as one, each with its chart count.
    static QList<TagCard> buildTagList(const ChartList& charts);
    const QList<TagCard>& cards() const { return m_cards; }

    // Closes an open tag and returns true; false when none is open.
    bool handleBack();
    // What a tap on the card does.
    void openCard(int card);

    const std::optional<QString>& openTag() const { return m_openTag; }
    const ChartList& tagCharts() const { return m_tagCharts; }
    TagGrid* grid() const { return m_grid; }
    ListLayout* tagList() const { return m_list; }
    QWidget* header() const { return m_header; }
    double savedOffset() const { return m_savedOffset; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChartList chartsOf(const QString& tag) const;
    void restoreOffset();

    ChartList m_charts;
    RadixChartCallback m_onSelected;
    RadixChartCallback m_onEdit;
    TagChartsCallback m_onTagCharts;
    QList<TagCard> m_cards;
    std::optional<QString> m_openTag;
    ChartList m_tagCharts;
    double m_savedOffset = 0;
    bool m_restore = false;

    QStackedLayout* m_stack;
    TagGrid* m_grid;
    QWidget* m_tagPage;
    QWidget* m_header;
    QLabel* m_headerIcon;
    QLabel* m_headerText;
    ListLayout* m_list;
    QPointer<QVariantAnimation> m_scroll;
};

// "n képlet" / "1 horoscope", "n horoscopes".
QString horoscopeCount(int n);

} // namespace orvelle
