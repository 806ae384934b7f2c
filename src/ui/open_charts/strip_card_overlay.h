#pragma once
// Laid over a card of the open-charts strip while a chart that would make a pair with it
// hovers there.
#include <QWidget>

namespace orvelle::strip_detail {

class CardOverlay : public QWidget {
public:
    explicit CardOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace orvelle::strip_detail
