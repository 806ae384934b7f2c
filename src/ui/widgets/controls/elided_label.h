#pragma once
// A label that cuts its text with an ellipsis where it does not fit: on one line, or broken at
// spaces over a few lines with only the last one cut. Plain text.
#include <QLabel>
#include <optional>

namespace orvelle {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    // The whole text is the label's own text; only the drawing is cut.
    void setFullText(const QString& text) { setText(text); }
    QString fullText() const { return text(); }
    // How many lines the text may take (1 by default); the label asks for the height of them all.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Draws the text at this pixel size rather than the font's (a title that steps down before it
    // is cut); none: the font's.
    void setShownPixelSize(std::optional<int> pixels);
    QFont shownFont() const;
    // The text as drawn at the current width, its lines joined by line breaks.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList shownLines() const;

    int m_maxLines = 1;
    std::optional<int> m_shownPixelSize;
};

} // namespace orvelle
