#pragma once
// A one-line label that cuts its text with an ellipsis where it does not fit. Plain text.
#include <QLabel>

namespace orvelle {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // The text as drawn at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvelle
