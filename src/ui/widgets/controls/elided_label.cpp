/*
 * Leaves the full text in QLabel and works out the cut lines afresh from the current width at each
 * paint. shownLines() does the breaking for both drawing and shownText(), using shownFont(),
 * whereas the size hints use the label's own font.
 */
#include "ui/widgets/controls/elided_label.h"

#include <QPainter>

namespace orvelle {

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignoring the hinted width lets a layout squeeze the label below its text's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

void ElidedLabel::setShownPixelSize(std::optional<int> pixels)
{
    if (pixels == m_shownPixelSize)
        return;
    m_shownPixelSize = pixels;
    // A repaint is enough, because the size hints do not depend on this size.
    update();
}

QFont ElidedLabel::shownFont() const
{
    QFont shown = font();
    if (m_shownPixelSize)
        shown.setPixelSize(*m_shownPixelSize);
    return shown;
}

QStringList ElidedLabel::shownLines() const
{
    const QFontMetrics metrics(shownFont());
    const int width = contentsRect().width();
    QStringList lines;
    QString rest = text();
    // Each line but the last takes the most words that fit; the last takes the rest, cut.
    while (lines.size() + 1 < m_maxLines && metrics.horizontalAdvance(rest) > width) {
        int cut = -1;
        // With two lines and room for "aa bb", the text "aa bb cc" is tried at spaces 2 and 5, cut
        // at 5, and leaves "cc" for the last line.
        for (int space = rest.indexOf(QLatin1Char(' ')); space > 0; space = rest.indexOf(QLatin1Char(' '), space + 1)) {
            if (metrics.horizontalAdvance(rest.left(space)) > width)
                break;
            cut = space;
        }
        if (cut < 0)
            break; // the first word alone is too long: one line, cut
        lines.append(rest.left(cut));
        rest = rest.mid(cut + 1).trimmed();
    }
    // Text that fits comes back unchanged, so there is always at least one line, possibly an empty
    // one.
    lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
    return lines;
}

QString ElidedLabel::shownText() const
{
    return shownLines().join(QLatin1Char('\n'));
}

QSize ElidedLabel::sizeHint() const
{
    const QSize one = QLabel::sizeHint();
    if (m_maxLines == 1)
        return one;
    const QMargins m = contentsMargins();
    return {one.width(), m.top() + m.bottom() + m_maxLines * QFontMetrics(font()).lineSpacing()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, m_maxLines == 1 ? QLabel::minimumSizeHint().height() : sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(shownFont());
    // No word-wrap flag is passed, so lines break only where shownLines() broke them.
    p.drawText(contentsRect(), int(alignment()), shownText());
}

} // namespace orvelle
