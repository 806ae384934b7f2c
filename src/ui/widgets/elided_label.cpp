#include "ui/widgets/elided_label.h"

namespace orvelle {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_text = text;
    setToolTip(QString());
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Before the first layout the label has no width to cut to.
    setText(width() <= 1 ? m_text : fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

} // namespace orvelle
