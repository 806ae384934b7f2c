/*
 * Stacks pages whose content is made only when first needed. reset() puts in empty holders and
 * keeps the builder; showing the stack, showPage() or page() then has build() fill a holder once.
 */
#include "ui/rectification/lazy_pages.h"

#include "ui/widgets/overlays/guarded.h"

#include <QVBoxLayout>

namespace orvelle {

LazyPages::LazyPages(QWidget* parent) : QStackedWidget(parent) {}

void LazyPages::reset(int count, Builder builder)
{
    // An empty stack reports index -1, hence the floor of 0. A shorter new set limits the index
    // further down: 3 becomes 1 with two pages.
    const int current = std::max(0, currentIndex());
    while (this->count() > 0) {
        QWidget* w = widget(0);
        removeWidget(w);
        w->deleteLater();
    }
    m_builder = std::move(builder);
    m_built = QList<bool>(count, false);
    for (int i = 0; i < count; ++i) {
        // Made in its place: a holder moved in would take the style again.
        auto* holder = new QWidget(this);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        addWidget(holder);
    }
    if (count == 0)
        return;
    setCurrentIndex(std::min(current, count - 1));
    if (isVisible())
        build(currentIndex());
}

void LazyPages::showEvent(QShowEvent* event)
{
    QStackedWidget::showEvent(event);
    guarded(this, [&] { build(currentIndex()); });
}

void LazyPages::showPage(int index)
{
    guarded(this, [&] { build(index); });
    setCurrentIndex(index);
}

QWidget* LazyPages::page(int index)
{
    build(index);
    return widget(index);
}

void LazyPages::build(int index)
{
    if (index < 0 || index >= m_built.size() || m_built[index] || !m_builder)
        return;
    // Marked before the builder runs, so a nested request for the same page cannot build it twice.
    m_built[index] = true;
    QWidget* holder = widget(index);
    QWidget* content = m_builder(index, holder);
    holder->layout()->addWidget(content);
    emit built(index, content);
}

} // namespace orvelle
