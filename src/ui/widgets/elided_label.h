#pragma once
// A one-line label that cuts its text with an ellipsis where it does not fit. Plain text.
#include <QLabel>

namespace orvelle {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    // The whole text is the label's own text; only the drawing is cut.
    void setFullText(const QString& text) { setText(text); }
    QString fullText() const { return text(); }
    // The text as drawn at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvelle
