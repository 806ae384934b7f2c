#pragma once
// The gap before a card in the open-charts strip; its bar grows in while a chart hovers over it.
#include "ui/open_charts/strip_drop_zone.h"

class QVariantAnimation;

namespace orvelle::strip_detail {

class GapZone : public DropZone {
public:
    GapZone(Qt::Orientation axis, double crossSize, PreviewStrip* strip, QWidget* parent);
    double barThickness() const { return m_thickness; }

protected:
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation m_axis;
    QVariantAnimation* m_bar;
    double m_thickness = 0;
};

} // namespace orvelle::strip_detail
