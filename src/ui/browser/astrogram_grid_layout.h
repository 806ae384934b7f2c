#pragma once
// The wheel-grid view of the browser: one tile per chart with a small wheel, computed lazily
// (only tiles more than 1 % visible, only once scrolling has paused, one computation per turn of
// the event loop), a letter strip to jump through the alphabet and a tile-size control kept in
// the settings. Tiles are painted, not widgets.
#include "ui/browser/browser_support.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <deque>
#include <optional>

class QSlider;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace orvelle {

class ChartDateTime;

// The UTC date-time a tile shows while its chart is not yet computed.
QString uncomputedTileDateText(const ChartDateTime& dateTime);

// Tells the tiles whether scrolling is idle; idle at start. Only a change notifies.
class ScrollIdleGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool idle() const { return m_idle; }
    void setIdle(bool idle);

signals:
    void changed();

private:
    bool m_idle = true;
};

class AstrogramGridLayout;

// The grid layer.
class AstrogramGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit AstrogramGrid(AstrogramGridLayout* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    AstrogramGridLayout* m_owner;
};

// The letter column at the right edge.
class LetterStrip : public QWidget {
    Q_OBJECT
public:
    explicit LetterStrip(AstrogramGridLayout* owner);
    double slotHeight() const;
    QRect slotRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AstrogramGridLayout* m_owner;
};

// The tile-size panel: minus, a slider from the least to the largest size, plus.
class SizeSlider : public QFrame {
    Q_OBJECT
public:
    SizeSlider(double minExtent, double maxExtent, std::function<void(double)> onChanged, QWidget* parent = nullptr);
    void setValue(double extent);
    QSlider* slider() const { return m_slider; }
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_min, m_max, m_value = 0;
    std::function<void(double)> m_onChanged;
    QSlider* m_slider;
    QToolButton* m_minus;
    QToolButton* m_plus;
};

class AstrogramGridLayout : public QWidget {
    Q_OBJECT
public:
    struct LetterEntry {
        QString letter;
        int start;
    };
    static constexpr int defaultLongPressMs = 500;

    // A tile held for longPressMs opens its chart for editing.
    AstrogramGridLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit,
                        std::chrono::milliseconds idleDelay = std::chrono::milliseconds(250), double minExtent = 120,
                        double maxExtent = 360, double initialExtent = 220, QWidget* parent = nullptr,
                        int longPressMs = defaultLongPressMs);
    ~AstrogramGridLayout() override;

    // A different list rebuilds the letter index and clears the current letter.
    void setCharts(const ChartList& charts);
    const ChartList& charts() const { return m_charts; }

    static QList<LetterEntry> buildLetterIndex(const ChartList& charts);
    const QList<LetterEntry>& letterEntries() const { return m_letters; }
    std::optional<int> currentLetter() const { return m_currentLetter; }
    bool stripShown() const { return m_letters.size() >= 2; }
    void scrollToLetter(int index);

    // Sets, stores and saves the tile size, kept within the bounds.
    void setTileExtent(double extent);
    double tileExtent() const { return m_tileExtent; }

    // The layout of the last pass, for the width the grid has.
    int columns() const { return m_columns; }
    double rowHeight() const { return m_rowHeight; }
    // The layout for a width: columns and row height.
    static std::pair<int, double> layoutFor(double width, double tileExtent, bool strip);

    // A tile's rectangle in the grid's viewport.
    QRectF tileRect(int index) const;
    double visibleFraction(int index) const;
    bool isCalculating(const RadixHoroscope* chart) const { return m_calculating.contains(chart); }

    ScrollIdleGate* gate() const { return m_gate; }
    AstrogramGrid* grid() const { return m_grid; }
    LetterStrip* strip() const { return m_strip; }
    SizeSlider* sizeSlider() const { return m_slider; }
    // Computations run so far, failed ones included.
    int computations() const { return m_computations; }

    // The uncomputed tile's texts (the same in both languages).
    static QString uncomputedText() { return QStringLiteral("Nincs kiszámítva"); }
    static QString calculatingText() { return QStringLiteral("Számítás..."); }
    static QString unnamedText() { return QStringLiteral("Névtelen horoszkóp"); }

    // A wheel of a computed chart as an image of the size (pixels, before the ratio).
    static QImage renderWheel(const CalculationResult& result, int size, qreal devicePixelRatio);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class AstrogramGrid;
    friend class LetterStrip;

    void relayout();
    void onScrollActivity();
    void onScroll();
    void updateVisibility();
    void tryCalculate(int index);
    void runNext();
    void paintGrid(QPainter& p, const QRect& viewport);
    void paintTile(QPainter& p, int index, const QRectF& cell);
    int tileAt(const QPoint& pos) const;
    void pressTile(const QPoint& pos);
    void releaseTile(const QPoint& pos);

    ChartList m_charts;
    RadixChartCallback m_onSelected;
    RadixChartCallback m_onEdit;
    std::chrono::milliseconds m_idleDelay;
    double m_minExtent, m_maxExtent;
    double m_tileExtent;
    QList<LetterEntry> m_letters;
    std::optional<int> m_currentLetter;
    int m_columns = 1;
    double m_rowHeight = 0;
    double m_stripSpace = 8;

    ScrollIdleGate* m_gate;
    QTimer* m_idleTimer;
    AstrogramGrid* m_grid;
    LetterStrip* m_strip;
    SizeSlider* m_slider;
    QPointer<QVariantAnimation> m_scrollAnimation;

    // Tiles: the range more than 1 % visible, the charts queued or being computed.
    int m_firstVisible = 0;
    int m_lastVisible = -1;
    QSet<const RadixHoroscope*> m_calculating;
    std::deque<RadixHoroscopePtr> m_queue;
    bool m_runnerPosted = false;
    int m_computations = 0;
    QCache<const RadixHoroscope*, QImage> m_wheels;
    int m_wheelSize = 0;

    int m_pressed = -1;
    bool m_longPressed = false;
    QTimer* m_longPress;
};

} // namespace orvelle
