#pragma once
// Lines that mix the chart glyph font with plain text: a chart point's position, a sign, a
// planet with its marks. Each control builds its line as runs, so what it shows can be read
// without a screen.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <initializer_list>
#include <memory>
#include <optional>

namespace orvelle {

class PlanetInfo;

// A piece of a line: its text, whether it is drawn in the glyph font, and its own colour and
// size when it has them.
struct GlyphRun {
    QString text;
    bool glyph = false;
    std::optional<QColor> color;
    std::optional<double> pointSize;
    bool operator==(const GlyphRun&) const = default;
};

// What a whole line of runs takes when a run has none of its own.
struct GlyphRunStyle {
    std::optional<double> pointSize;
    std::optional<QColor> color;
    double letterSpacing = 0;
    bool bold = false;
    bool operator==(const GlyphRunStyle&) const = default;
};

// A line of runs laid out on one baseline in a base font: the one way runs are drawn, by labels
// and by painted table cells alike.
class GlyphRunLayout {
public:
    GlyphRunLayout(const QList<GlyphRun>& runs, const QFont& base, const GlyphRunStyle& style = {});
    // The same line as laid out before in this thread, if it was: cells painted again and again
    // (each paint, each measuring of a column) are laid out once.
    static GlyphRunLayout reused(const QList<GlyphRun>& runs, const QFont& base, const GlyphRunStyle& style = {});
    // Loads the glyph font and the base font at these point sizes and draws their characters
    // once: a face's first use in a painted cell reads it from the font files.
    static void prepare(const QFont& base, std::initializer_list<double> pointSizes);
    QSizeF size() const { return m_size; }
    // Draws the line aligned in rect; runs without a colour take textColor.
    void draw(QPainter* painter, const QRectF& rect, Qt::Alignment alignment, const QColor& textColor) const;

private:
    // A run's glyphs, placed, with its own colour when it has one.
    struct Piece {
        QGlyphRun glyphs;
        std::optional<QColor> color;
    };
    // Shared so that a laid-out line can be copied; never changed after it is laid out.
    std::shared_ptr<const QList<Piece>> m_pieces;
    QSizeF m_size;
};

// A one-line label drawing runs.
class GlyphLine : public QLabel {
    Q_OBJECT
public:
    explicit GlyphLine(QWidget* parent = nullptr);
    void setRuns(const QList<GlyphRun>& runs, std::optional<double> pointSize = std::nullopt,
                 std::optional<QColor> color = std::nullopt, double letterSpacing = 0);
    const QList<GlyphRun>& runs() const { return m_runs; }
    // All runs' texts joined.
    QString plainText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const GlyphRunLayout& layout() const;

    QList<GlyphRun> m_runs;
    GlyphRunStyle m_style;
    mutable std::optional<GlyphRunLayout> m_layout;
};

// What a table cell shows without a widget: blocks side by side, each a column of centred lines
// of runs, with the block's own tooltip.
struct GlyphCell {
    struct Line {
        QList<GlyphRun> runs;
        GlyphRunStyle style;
    };
    struct Block {
        QList<Line> lines;
        QString toolTip;
    };
    QList<Block> blocks;
    // Between blocks side by side.
    int spacing = 0;
    // Above and below a block of several lines.
    int linePadding = 2;

    static GlyphCell line(const QList<GlyphRun>& runs, const GlyphRunStyle& style = {}, const QString& toolTip = {});
    // Lines within a block joined by line breaks, blocks by "|".
    QString plainText() const;
};

// Paints the GlyphCell an item carries under cellRole; other items as usual.
class GlyphCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cellRole = Qt::UserRole + 0x4C1;
    explicit GlyphCellDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Paints a cell as an item carrying it is painted, on an option whose text is cleared; shade
    // lies over the style's background. For cells painted without a view.
    static void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const GlyphCell& cell,
                          const std::optional<QBrush>& shade = std::nullopt);
    // The tooltip of the cell's block under x, as painted on that option; empty for none.
    static QString toolTipAt(const QStyleOptionViewItem& option, const GlyphCell& cell, int x);
    // The width a cell needs to show whole in a font, its margins included.
    static int cellWidth(const GlyphCell& cell, const QFont& font);

private:
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// A heading row that draws the glyph a section carries under glyphRole in a glyph font, instead of
// the section's text (the application's style sheet would give a heading item's own font up).
class GlyphHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int glyphRole = Qt::UserRole;
    explicit GlyphHeader(const QFont& glyphFont, QWidget* parent = nullptr);
    // The glyph font at a point size.
    static QFont glyphFont(double pointSize);
    // Puts a glyph heading on the table's section, its text empty.
    static void setGlyph(QTableWidget* table, int section, const QString& glyph, const QString& toolTip = {});
    // The glyphs' colour; the heading's text colour without one.
    void setGlyphColor(std::optional<QColor> color);
    // Draws a glyph centred in a heading section, over the section's own painting.
    static void drawGlyph(QPainter* painter, const QRect& section, const QString& glyph, const QFont& font,
                          const QColor& color);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    QString glyphOf(int logicalIndex) const;

    QFont m_font;
    std::optional<QColor> m_color;
};

// A point's position: with inSign the sign glyph, a blank and the angle within the sign ("-"
// before a negative one); else the angle text; withDecan adds a blank and the decan's sign
// glyph in green.
class AstroObjectPosition : public GlyphLine {
    Q_OBJECT
public:
    AstroObjectPosition(double longitude, std::optional<double> fontSize = std::nullopt,
                        bool inSign = false, bool withDecan = false, QWidget* parent = nullptr);
    static QList<GlyphRun> runsFor(double longitude, bool inSign, bool withDecan,
                                   std::optional<double> fontSize = std::nullopt);
};

// One glyph in the glyph font; with the true node chosen "K" draws as "y" and "L" as "z".
class AstroSign : public GlyphLine {
    Q_OBJECT
public:
    explicit AstroSign(const QString& glyph, std::optional<QColor> color = std::nullopt,
                       std::optional<double> size = std::nullopt, QWidget* parent = nullptr);
    static QString displayGlyph(const QString& glyph);
};

// The sign glyph of a planet's longitude and the planet's glyph, then, smaller, "s" when it is
// slow and "r" when retrograde.
class PlanetText : public GlyphLine {
    Q_OBJECT
public:
    PlanetText(const PlanetInfo& planet, double size, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr);
    static QList<GlyphRun> runsFor(const PlanetInfo& planet, double size);
};

} // namespace orvelle

Q_DECLARE_METATYPE(orvelle::GlyphCell)
