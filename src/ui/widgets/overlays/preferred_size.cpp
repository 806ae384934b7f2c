/*
 * Puts a widget alone in a marginless holder whose size hint and maximum are both the given size,
 * while the minimum is left to the content.
 */
#include "ui/widgets/overlays/preferred_size.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvelle {

namespace {

class SizeHolder : public QWidget {
public:
    SizeHolder(QWidget* content, const QSize& size) : m_size(size)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setMaximumSize(size);
        // Focus given to the holder passes to the content.
        setFocusProxy(content);
    }
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

QWidget* preferringSize(QWidget* content, const QSize& size)
{
    return new SizeHolder(content, size);
}

} // namespace orvelle
