#pragma once
// The copy of a dragged card of the open-charts strip that follows the pointer.
#include "storage/horoscope.h"

#include <QWidget>

namespace orvelle {

struct PreviewStripOptions;

namespace strip_detail {

class DragCopy : public QWidget {
public:
    DragCopy(const HoroscopePtr& chart, const PreviewStripOptions& options, QWidget* parent);
    static constexpr int kShadow = 12;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace strip_detail
} // namespace orvelle
