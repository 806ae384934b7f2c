#include "wheel/canvas_extension.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>
#include <tuple>

namespace orvelle {

namespace {

struct TextBox {
    double width, height, ascent;
};

// A wheel measures the same few dozen texts in the same few fonts on every paint, and measuring
// shapes the text each time: the boxes are kept per thread (painting runs on pool threads).
const TextBox& measured(const QFont& font, const QString& text)
{
    return CanvasExtension::perThreadCached<std::pair<QFont, QString>, TextBox>({font, text}, 4096, [&] {
        const QFontMetricsF metrics(font);
        return TextBox{metrics.horizontalAdvance(text), metrics.height(), metrics.ascent()};
    });
}

// The shaped glyphs of a text, their positions relative to the start of the baseline. Drawing them
// places each glyph where drawText would, without shaping the text again on every paint.
const QList<QGlyphRun>& shaped(const QFont& font, const QString& text, QPaintDevice* device)
{
    // Shaped for the device's resolution, as the painter resolves its font.
    using Key = std::pair<std::pair<QFont, QString>, std::pair<int, int>>;
    const Key key{{font, text}, {device->logicalDpiX(), device->logicalDpiY()}};
    return CanvasExtension::perThreadCached<Key, QList<QGlyphRun>>(key, 4096, [&] {
        QTextLayout layout(text, font, device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = layout.glyphRuns();
        const double ascent = line.isValid() ? line.ascent() : 0;
        for (QGlyphRun& run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= ascent;
            run.setPositions(positions);
        }
        return runs;
    });
}

// What the pixels of an upright text sprite depend on.
struct SpriteKey {
    QString text;
    QFont font;
    quint64 color;
    QList<std::tuple<quint64, double, double, double>> shadows; // colour (rgba64), offset x and y, blur
    double scale;
    int hints;
    bool operator==(const SpriteKey&) const = default;
};

size_t qHash(const SpriteKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.color, key.scale, key.hints);
}

} // namespace

double CanvasExtension::textWidth(const QFont& font, const QString& text)
{
    return measured(font, text).width;
}

LaidOutText::LaidOutText(QString text, QFont font, QColor color, QList<TextShadow> shadows)
    : m_text(std::move(text)), m_font(std::move(font)), m_color(std::move(color)), m_shadows(std::move(shadows))
{
    const TextBox& box = measured(m_font, m_text);
    m_width = box.width;
    m_height = box.height;
    m_ascent = box.ascent;
}

void LaidOutText::paint(QPainter& canvas, const QPointF& topLeft) const
{
    // Only the font and the pen change: they are put back, which costs less than a saved state.
    const QFont font = canvas.font();
    const QPen pen = canvas.pen();
    canvas.setFont(m_font);
    const QPointF baseline = topLeft + QPointF(0, m_ascent);
    for (const TextShadow& shadow : m_shadows) {
        // The shadows are a fraction of a pixel soft; a sharp copy reads the same.
        canvas.setPen(shadow.color);
        CanvasExtension::drawTextLine(canvas, baseline + shadow.offset, m_text);
    }
    canvas.setPen(m_color);
    CanvasExtension::drawTextLine(canvas, baseline, m_text);
    canvas.setPen(pen);
    canvas.setFont(font);
}

namespace CanvasExtension {

void drawTextLine(QPainter& canvas, const QPointF& baseline, const QString& text)
{
    // On pixels the glyphs shaped once are drawn through a translation to the baseline, the way drawText
    // places them, so that each lands exactly where drawText would put it. Other devices (PDF) get the
    // text itself.
    QPaintDevice* device = canvas.device();
    const int type = device ? device->devType() : 0;
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) {
        canvas.drawText(baseline, text);
        return;
    }
    const QList<QGlyphRun>& runs = shaped(canvas.font(), text, device);
    const QTransform world = canvas.worldTransform();
    // drawText starts the line at the x it holds in 1/64 units.
    const double x = double(int(baseline.x() * 64.0)) / 64.0;
    canvas.setWorldTransform(QTransform(world).translate(x, baseline.y()));
    for (const QGlyphRun& run : runs)
        canvas.drawGlyphRun(QPointF(), run);
    canvas.setWorldTransform(world);
}

QFont textFont(const QString& family, double size, int weight)
{
    // Sizes are in the canvas' own unit, as pixels; a font's pixel size is whole, so a
    // fractional size (the motion marks' 11.25) is drawn at the nearest one.
    const int pixels = qMax(1, qRound(size));
    const int w = qBound(1, weight, 1000);
    // Every text of every paint asks for one of a few fonts: they are made once per thread.
    return CanvasExtension::perThreadCached<std::pair<QString, int>, QFont>({family, pixels * 1024 + w}, 256, [&] {
        QFont font(family);
        font.setPixelSize(pixels);
        font.setWeight(QFont::Weight(w));
        return font;
    });
}

LaidOutText drawText(QPainter& canvas, const QString& text, const QPointF& anchor, const QColor& color,
                     const TextOptions& options)
{
    LaidOutText laid(text, textFont(options.fontFamily, options.fontSize, options.fontWeight), color,
                     options.shadows);
    if (options.angle) {
        drawRotatedText(canvas, options.alignment, anchor, laid, *options.angle);
        return laid;
    }
    const double w = laid.width(), h = laid.height();
    const QPointF& a = options.alignment;
    laid.paint(canvas, anchor + QPointF(-w / 2 - w / 2 * a.x(), -h / 2 - h / 2 * a.y()));
    return laid;
}

void drawRotatedText(QPainter& canvas, const QPointF& alignment, const QPointF& anchor, const LaidOutText& text,
                     double angle)
{
    const double w = text.width(), h = text.height();
    const QPointF corner = anchor + QPointF(-w / 2 + w / 2 * alignment.x(), -h / 2 - h / 2 * alignment.y());
    // On a raster device the engine makes a glyph cache for every angle it meets, which costs far
    // more than the text; so the text is drawn upright at the device's scale and turned as an image.
    const QPaintDevice* device = canvas.device();
    const int type = device ? device->devType() : 0;
    const QTransform view = canvas.deviceTransform();
    const bool raster = type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
    const double scale = view.m11();
    const bool turned = std::fmod(std::abs(angle), 90.0) > 1e-9;
    if (raster && turned && view.type() <= QTransform::TxScale && scale > 0 && view.m22() == scale) {
        const double margin = 2;
        // Wheels draw the same labels (months, names) again and again: the upright sprites are kept per
        // thread by what their pixels depend on.
        SpriteKey key{text.text(), text.font(), quint64(text.color().rgba64()), {}, scale, int(canvas.renderHints())};
        for (const TextShadow& shadow : text.shadows())
            key.shadows.append({quint64(shadow.color.rgba64()), shadow.offset.x(), shadow.offset.y(),
                                shadow.blurRadius});
        const QImage& sprite = CanvasExtension::perThreadCached<SpriteKey, QImage>(key, 512, [&] {
            const QSizeF box(w + 2 * margin, h + 2 * margin);
            QImage made(QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale))),
                        QImage::Format_ARGB32_Premultiplied);
            made.fill(Qt::transparent);
            QPainter p(&made);
            p.setRenderHints(canvas.renderHints());
            p.scale(scale, scale);
            text.paint(p, QPointF(margin, margin));
            p.end();
            return made;
        });
        canvas.save();
        canvas.translate(anchor);
        canvas.rotate(angle);
        canvas.translate(-anchor);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(QRectF(corner - QPointF(margin, margin),
                                QSizeF(sprite.width() / scale, sprite.height() / scale)),
                         sprite);
        canvas.restore();
        return;
    }
    canvas.save();
    canvas.translate(anchor);
    canvas.rotate(angle); // degrees, clockwise on a canvas whose y axis points down
    canvas.translate(-anchor);
    text.paint(canvas, corner);
    canvas.restore();
}

QList<QLineF> dashes(const QPointF& start, const QPointF& end, const QList<double>& pattern)
{
    const double length = QLineF(start, end).length();
    if (length == 0)
        return {};
    const bool usable = !pattern.isEmpty() && pattern.size() % 2 == 0
        && std::all_of(pattern.begin(), pattern.end(), [](double v) { return v > 0; });
    if (!usable)
        return {QLineF(start, end)};
    // Walked in the points' own unit, so a pattern that ends exactly at the end point adds no
    // empty dash through rounding.
    auto at = [&](double d) { return start + (end - start) * (std::min(d, length) / length); };
    QList<QLineF> out;
    double d = 0;
    for (qsizetype i = 0; d < length; i = (i + 2) % pattern.size()) {
        const QPointF from = at(d);
        d += pattern[i];
        out.append(QLineF(from, at(d)));
        d += pattern[i + 1];
    }
    return out;
}

void drawDashedLine(QPainter& canvas, const QPointF& start, const QPointF& end, const QList<double>& pattern,
                    const QPen& paint)
{
    const QList<QLineF> lines = dashes(start, end, pattern);
    if (lines.isEmpty())
        return;
    canvas.save();
    canvas.setPen(paint);
    canvas.drawLines(lines);
    canvas.restore();
}

namespace {

struct PositionLabel {
    TextOptions degreeStyle;
    TextOptions minuteStyle;
    QString degrees;
    QString minutes;
};

PositionLabel positionLabel(const ZodiacAngle& angle, const QList<TextShadow>& shadows)
{
    PositionLabel label;
    label.degreeStyle.fontSize = 15;
    label.degreeStyle.fontWeight = 500;
    label.degreeStyle.shadows = shadows;
    label.minuteStyle.alignment = Alignment::topLeft;
    label.minuteStyle.fontSize = 10;
    label.minuteStyle.fontWeight = 300;
    label.minuteStyle.shadows = shadows;
    label.degrees = QString::number(angle.degree());
    label.minutes = QStringLiteral("%1").arg(angle.minute(), 2, 10, QLatin1Char('0'));
    return label;
}

QFont fontOf(const TextOptions& style)
{
    return textFont(style.fontFamily, style.fontSize, style.fontWeight);
}

} // namespace

void drawPosition(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QList<TextShadow>& shadows,
                  double x, double y)
{
    const PositionLabel label = positionLabel(angle, shadows);
    const LaidOutText degrees = drawText(canvas, label.degrees, QPointF(x, y), color, label.degreeStyle);
    drawText(canvas, label.minutes, QPointF(x + degrees.width() / 2, y - degrees.height() / 2), color,
             label.minuteStyle);
}

QRectF positionInk(const ZodiacAngle& angle)
{
    // Measured on every paint for every label: kept per thread, by degree and minute.
    auto& inks = CanvasExtension::perThread<QHash<int, QRectF>>();
    const int key = angle.degree() * 60 + angle.minute();
    if (auto it = inks.constFind(key); it != inks.cend())
        return *it;
    const PositionLabel label = positionLabel(angle, {});
    const QFontMetricsF degreeMetrics(fontOf(label.degreeStyle)), minuteMetrics(fontOf(label.minuteStyle));
    const double w = degreeMetrics.horizontalAdvance(label.degrees), h = degreeMetrics.height();
    // Ink boxes are relative to the baseline; the texts' boxes are laid out as drawPosition does.
    const QRectF degrees =
        degreeMetrics.tightBoundingRect(label.degrees).translated(-w / 2, -h / 2 + degreeMetrics.ascent());
    const QRectF minutes =
        minuteMetrics.tightBoundingRect(label.minutes).translated(w / 2, -h / 2 + minuteMetrics.ascent());
    return *inks.insert(key, degrees | minutes);
}

QRectF positionPlate(const ZodiacAngle& angle)
{
    return positionInk(angle).adjusted(-1.5, -1.5, 1.5, 1.5);
}

void drawPositionPlate(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QColor& plate, double x,
                       double y)
{
    QColor fill = plate;
    fill.setAlphaF(plate.alphaF() * color.alphaF());
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    canvas.drawRoundedRect(positionPlate(angle).translated(x, y), 3, 3);
    canvas.restore();
}

void drawPositionOnPlate(QPainter& canvas, const ZodiacAngle& angle, const QColor& color, const QColor& plate,
                         const QList<TextShadow>& shadows, double x, double y)
{
    drawPositionPlate(canvas, angle, color, plate, x, y);
    drawPosition(canvas, angle, color, shadows, x, y);
}

} // namespace CanvasExtension

QMatrix4x4 composeMatrix(double ax, double ay, double scale, double tx, double ty)
{
    // The rotation of the view is always 0 here.
    const double c = std::cos(0.0) * scale, s = std::sin(0.0) * scale;
    const double dx = tx - c * ax + s * ay;
    const double dy = ty - s * ax - c * ay;
    return QMatrix4x4(float(c), float(-s), 0, float(dx), //
                      float(s), float(c), 0, float(dy),  //
                      0, 0, 1, 0,                        //
                      0, 0, 0, 1);
}

QMatrix4x4 composeMatrixFromOffsets(const QPointF& anchor, const QPointF& target, double scale)
{
    return composeMatrix(anchor.x(), anchor.y(), scale, target.x(), target.y());
}

} // namespace orvelle
