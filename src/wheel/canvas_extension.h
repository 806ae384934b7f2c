#pragma once
// How the wheel and the directions ribbon put texts, glyphs, position labels and dashed lines
// on a canvas, and the transform of the wheel's zoom.
#include "core/num_extension.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMatrix4x4>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QThreadStorage>
#include <optional>

class QPainter;

namespace orvelle {

struct TextShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// Which point of a text's box sits on the anchor: x -1 left, 0 centre, 1 right; y -1 top,
// 0 centre, 1 bottom.
namespace Alignment {
inline constexpr QPointF center{0, 0};
inline constexpr QPointF topLeft{-1, -1};
inline constexpr QPointF topCenter{0, -1};
inline constexpr QPointF topRight{1, -1};
inline constexpr QPointF centerLeft{-1, 0};
inline constexpr QPointF centerRight{1, 0};
inline constexpr QPointF bottomLeft{-1, 1};
inline constexpr QPointF bottomCenter{0, 1};
inline constexpr QPointF bottomRight{1, 1};
} // namespace Alignment

// One styled run of text laid out left to right without a width limit.
class LaidOutText {
public:
    LaidOutText(QString text, QFont font, QColor color, QList<TextShadow> shadows = {});

    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    const QColor& color() const { return m_color; }
    const QList<TextShadow>& shadows() const { return m_shadows; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Paints the text (its shadows first) with the top-left corner of its box at `topLeft`.
    void paint(QPainter& canvas, const QPointF& topLeft) const;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    QList<TextShadow> m_shadows;
    double m_width;
    double m_height;
    double m_ascent;
};

struct TextOptions {
    QPointF alignment = Alignment::center;
    std::optional<double> angle; // degrees clockwise; drawn by drawRotatedText
    QString fontFamily = QStringLiteral("Poppins");
    double fontSize = 25;
    int fontWeight = 400;
    QList<TextShadow> shadows;
};

namespace CanvasExtension {

// A cache of the calling thread. Qt's per-thread storage ends it with the thread, before the thread's font
// caches, so no font it holds outlives the font engines.
template <class T>
T& perThread()
{
    static QThreadStorage<T*> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new T);
    return *storage.localData();
}

// A value of the calling thread's cache of K to V, made once per key. A wheel asks for the same few
// dozen keys on every paint, so a full cache is simply emptied. Caches are told apart by their types.
template <class K, class V, class Make>
const V& perThreadCached(const K& key, qsizetype limit, Make&& make)
{
    auto& cache = perThread<QHash<K, V>>();
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    if (cache.size() >= limit)
        cache.clear();
    return *cache.insert(key, make());
}

// The font of a text style: the family, a size in the canvas unit (pixels) and a weight on the
// 100..900 scale.
QFont textFont(const QString& family, double size, int weight);

// QPainter::drawText(baseline, text) in the canvas' font and pen, with the text shaped once per
// thread, font and text instead of on every call.
void drawTextLine(QPainter& canvas, const QPointF& baseline, const QString& text);

// The advance of the text in the font, as QFontMetricsF gives it; remembered.
double textWidth(const QFont& font, const QString& text);

// Lays the text out and paints it so that the alignment's point of its box lies on the
// anchor; with an angle, through drawRotatedText. Returns the laid-out text.
LaidOutText drawText(QPainter& canvas, const QString& text, const QPointF& anchor, const QColor& color,
                     const TextOptions& options = {});

// Paints the text turned by `angle` degrees clockwise about the anchor. The horizontal
// alignment is mirrored against drawText (x -1 puts the box's right edge on the anchor), which
// the radial labels rely on; the vertical alignment is the same.
void drawRotatedText(QPainter& canvas, const QPointF& alignment, const QPointF& anchor, const LaidOutText& text,
                     double angle);

// The dashes of a line: dash and gap lengths alternate in `pattern`; the line starts with a
// dash at `start` and the last dash is cut at `end`. A line of length 0 has none; a pattern
// with an odd count or a length that is not positive gives the whole line as one dash.
QList<QLineF> dashes(const QPointF& start, const QPointF& end, const QList<double>& pattern);
void drawDashedLine(QPainter& canvas, const QPointF& start, const QPointF& end, const QList<double>& pattern,
                    const QPen& paint);

// The degrees of the angle within its sign, centred on (x, y), with its minutes (two digits)
// as a superscript at the degrees' upper right corner.
void drawPosition(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QList<TextShadow>& shadows,
                  double x, double y);
// The box that the ink of drawPosition's label fills, relative to its anchor (x, y).
QRectF positionInk(const ZodiacAngle& angle);
// The plate drawPositionOnPlate puts beneath a label: its ink with a margin, relative to the anchor.
QRectF positionPlate(const ZodiacAngle& angle);
// The plate alone, in the colour beneath the label, with the alpha of the text colour; where
// labels crowd, every plate goes down before any text, so no plate covers another's text.
void drawPositionPlate(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QColor& plate, double x,
                       double y);
// drawPosition on its plate, so no line drawn before runs through the label.
void drawPositionOnPlate(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QColor& plate,
                         const QList<TextShadow>& shadows, double x, double y);

} // namespace CanvasExtension

// The view transform that shows the content point (ax, ay) at the view point (tx, ty),
// scaled by `scale` about it.
QMatrix4x4 composeMatrix(double ax, double ay, double scale, double tx, double ty);
QMatrix4x4 composeMatrixFromOffsets(const QPointF& anchor, const QPointF& target, double scale);

} // namespace orvelle
