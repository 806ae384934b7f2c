#pragma once
// A place in the open-charts strip that a dragged chart can be dropped on.
#include "storage/horoscope.h"

#include <QWidget>

namespace orvelle {

class PreviewStrip;

namespace strip_detail {

class DropZone : public QWidget {
public:
    enum class Kind { gap, trailing, card };

    DropZone(Kind kind, PreviewStrip* strip, QWidget* parent);

    Kind kind() const { return m_kind; }
    // The open-list index a drop moves to (gap and trailing zones).
    qsizetype index = 0;

    virtual bool accepts(const HoroscopePtr& dragged) const;
    bool isHovered() const { return m_hovered; }
    virtual void setHovered(bool hovered);

protected:
    virtual void hoverChanged();

    Kind m_kind;
    PreviewStrip* m_strip;
    bool m_hovered = false;
};

} // namespace strip_detail
} // namespace orvelle
