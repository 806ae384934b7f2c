#pragma once
// A stack of pages built when first shown: opening a frame with many tabs builds only the one
// in view.
#include <QStackedWidget>
#include <functional>

namespace orvelle {

class LazyPages : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index)>;

    explicit LazyPages(QWidget* parent = nullptr);

    // Drops every page and stands count empty ones in their place, keeping the current index;
    // the current one is built now.
    void reset(int count, Builder builder);
    // Shows the page at the index, building it first if needed.
    void showPage(int index);
    // The page at the index, built now if it has not been shown yet.
    QWidget* page(int index);
    bool isBuilt(int index) const { return index >= 0 && index < m_built.size() && m_built[index]; }

signals:
    // A page's content has just been built and placed.
    void built(int index, QWidget* content);

private:
    void build(int index);

    Builder m_builder;
    QList<bool> m_built;
};

} // namespace orvelle
