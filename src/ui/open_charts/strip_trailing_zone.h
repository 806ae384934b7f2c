#pragma once
// After the last card of the open-charts strip: a drop here moves a chart to the end.
#include "ui/open_charts/strip_drop_zone.h"

namespace orvelle {

struct PreviewStripOptions;

namespace strip_detail {

class TrailingZone : public DropZone {
public:
    TrailingZone(const PreviewStripOptions& options, PreviewStrip* strip, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation m_axis;
};

} // namespace strip_detail
} // namespace orvelle
