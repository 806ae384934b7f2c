#pragma once
// A stack of pages built when first shown: opening a frame with many tabs builds only the one
// in view.
#include <QStackedWidget>
#include <functional>

namespace orvelle {

class LazyPages : public QStackedWidget {
    Q_OBJECT
public:
    // Builds a page's content into the parent given (the page's holder, already in place).
    using Builder = std::function<QWidget*(int index, QWidget* parent)>;

    explicit LazyPages(QWidget* parent = nullptr);

    // Drops every page and stands count empty ones in their place, keeping the current index;
    // the current one is built now if the stack is shown, else when it first shows (a page
    // built before the frame is placed in the window would take the window's style again,
    // widget by widget).
    void reset(int count, Builder builder);
    // Shows the page at the index, building it first if needed.
    void showPage(int index);
    // The page at the index, built now if it has not been shown yet.
    QWidget* page(int index);
    bool isBuilt(int index) const { return index >= 0 && index < m_built.size() && m_built[index]; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // A page's content has just been built and placed.
    void built(int index, QWidget* content);

private:
    void build(int index);

    Builder m_builder;
    QList<bool> m_built;
};

} // namespace orvelle
