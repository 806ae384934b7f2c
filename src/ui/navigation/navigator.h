#pragma once
// The root navigator: the window's stack of pages, with dialogs routed over it. Named routes
// come from the route table; content closes its route with a value through pop.
#include "ui/navigation/app_router.h"

#include <QAbstractAnimation>
#include <QList>
#include <QObject>
#include <QPointer>

class QStackedWidget;

namespace orvelle {

class Navigator : public QObject {
    Q_OBJECT
public:
    // Shows pages in the stacked widget; the router reads the window's size.
    Navigator(QStackedWidget* pages, QWidget* window);
    ~Navigator() override;

    // The navigator of the window holding the context (through any dialogs above it), or null.
    static Navigator* of(const QWidget* context);
    // Closes the dialog or the route page holding a page that is no dialog of its own (a dialog
    // closes through AbstractDialog::closeWith); held by neither, closes the widget.
    static void closeHolderOf(QWidget* content, const QVariant& value = {});

    const AppRouter& router() const { return m_router; }

    // The first page ("/"); replaces any earlier one.
    void setRoot(QWidget* page);
    QWidget* root() const;

    // Pushes a named route. False, with a log line, when the table has nothing to show for it.
    bool pushNamed(const QString& name, RouteArguments arguments = {}, DialogCallback onResult = {});
    void push(Route route, DialogCallback onResult = {});

    // Closes the top route with the value; the root page stays.
    void pop(const QVariant& result = {});
    bool canPop() const { return !m_stack.isEmpty(); }
    // Routes above the root.
    int depth() const { return int(m_stack.size()); }
    const Route* topRoute() const;
    // The page shown (the root when no page route is pushed).
    QWidget* currentPage() const;
    // Whether the page shown is a route that would be a dialog on a wide window: it brings no
    // title bar of its own.
    bool showsRouteSurface() const;
    AppDialog* topDialog() const;
    // The running slide of the page pushed last, or null.
    QAbstractAnimation* slide() const { return m_slide; }

private:
    struct Entry {
        Route route;
        QPointer<QWidget> page;
        QPointer<AppDialog> dialog;
        DialogCallback onResult;
    };
    void finish(qsizetype index, const QVariant& result);
    static void deliver(QWidget* context, const DialogCallback& onResult, const QVariant& result);

    QStackedWidget* m_pages;
    QWidget* m_window;
    AppRouter m_router;
    QPointer<QWidget> m_root;
    QList<Entry> m_stack;
    QPointer<QAbstractAnimation> m_slide;
};

} // namespace orvelle
