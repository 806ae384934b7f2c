/*
 * Keeps a stack of routes for one window, where each entry is either a page in the stacked widget
 * or a dialog over the window. A push builds the content, stores the entry together with its
 * result callback, and then shows it. Closing goes the other way: pop hands the value to an open
 * dialog, whose closedWith signal leads to finish, while a page goes to finish directly. There the
 * entry leaves the stack, the page below returns and the callback is queued on the event loop. A
 * window property lets any widget find its navigator.
 */
#include "ui/navigation/navigator.h"

#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/guarded.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {
const char* kNavigatorProperty = "orvelleNavigator";
constexpr std::chrono::milliseconds kSlideDuration{300};
} // namespace

Navigator::Navigator(QStackedWidget* pages, QWidget* window)
    : QObject(window), m_pages(pages), m_window(window), m_router(window)
{
    window->setProperty(kNavigatorProperty, QVariant::fromValue<QObject*>(this));
}

Navigator::~Navigator()
{
    if (m_window)
        m_window->setProperty(kNavigatorProperty, QVariant());
}

// Climbs from window to window: a dialog is a window of its own without the property, so its
// host's window is tried next. An absent property reads as a null pointer and the climb goes on;
// it ends at a window that is no dialog or has no host.
Navigator* Navigator::of(const QWidget* context)
{
    const QWidget* w = context ? context->window() : nullptr;
    while (w) {
        if (auto* nav = qobject_cast<Navigator*>(w->property(kNavigatorProperty).value<QObject*>()))
            return nav;
        auto* dialog = qobject_cast<const AppDialog*>(w);
        w = dialog && dialog->host() ? dialog->host()->window() : nullptr;
    }
    return nullptr;
}

// The dialog is asked first because the navigator is found through dialogs too: in the other
// order, a dialog that is no route would pop a route beneath it instead of closing itself.
void Navigator::closeHolderOf(QWidget* content, const QVariant& value)
{
    if (AppDialog* dialog = AppDialog::of(content))
        dialog->closeWith(value);
    else if (Navigator* nav = Navigator::of(content))
        nav->pop(value);
    else
        content->close();
}

void Navigator::setRoot(QWidget* page)
{
    if (m_root) {
        // Removing a widget from a stacked widget does not delete it, so the old root is deleted
        // separately.
        m_pages->removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = page;
    // Index 0 puts the root beneath the pushed pages; one that is showing stays in front.
    m_pages->insertWidget(0, page);
    if (m_stack.isEmpty() || !currentPage())
        m_pages->setCurrentWidget(page);
}

QWidget* Navigator::root() const
{
    return m_root;
}

bool Navigator::pushNamed(const QString& name, RouteArguments arguments, DialogCallback onResult)
{
    // True tells only that the table had a route; push can still show nothing when the builder
    // fails or gives null.
    std::optional<Route> route = m_router.getRoute(RouteSettings{name, std::move(arguments)});
    if (!route)
        return false;
    push(std::move(*route), std::move(onResult));
    return true;
}

void Navigator::push(Route route, DialogCallback onResult)
{
    // When the builder fails, this entry is dropped before it reaches the stack, and its callback
    // is never called.
    Entry entry{std::move(route), {}, {}, std::move(onResult)};
    QWidget* content = nullptr;
    if (!guarded(m_window, [&] { content = entry.route.builder(); }) || !content)
        return;

    if (entry.route.kind == Route::Kind::dialog) {
        auto* dialog = new AppDialog(m_window, content, entry.route.dialog);
        entry.dialog = dialog;
        m_stack.append(std::move(entry));
        // The entry is looked up by its dialog because its index may have changed since the push.
        // The loop must stop after finish, which has removed an entry from the list it walks.
        connect(dialog, &AppDialog::closedWith, this, [this, dialog](const QVariant& value) {
            for (qsizetype i = m_stack.size() - 1; i >= 0; --i)
                if (m_stack[i].dialog == dialog) {
                    finish(i, value);
                    break;
                }
        });
        dialog->showWhenMade();
        return;
    }

    QWidget* page = content;
    if (entry.route.surface) {
        page = new QWidget();
        page->setObjectName(QStringLiteral("routeSurface"));
        page->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        // A dialog shown as a page in a narrow window scrolls what does not fit rather than
        // widening the window past its screen.
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(QStringLiteral("routeScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        // QScrollArea::setWidget turns this fill on, so it can be turned off only afterwards.
        content->setAutoFillBackground(false);
        layout->addWidget(scroll);
    }
    // A dialog shown as a page closes by leaving the stack.
    if (auto* dialog = qobject_cast<AbstractDialog*>(content))
        connect(dialog, &AbstractDialog::closeRequested, this, [this](const QVariant& value) { pop(value); });
    // The entry holds the outer widget, so deleting it in finish takes the scroll area and the
    // content along.
    entry.page = page;
    m_stack.append(std::move(entry));
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // Content that names its first field (as its focus proxy) gets the keys there, as in a
    // dialog.
    if (QWidget* first = content->focusProxy(); first && content->isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);

    // The entry was moved into the stack above, so the route is read from there. In a stack 900 px
    // wide the page starts at x = 900 and ends at 0.
    const int ms = m_stack.last().route.slide ? animationMs(kSlideDuration) : 0;
    if (ms > 0 && m_pages->width() > 0) {
        auto* slide = new QPropertyAnimation(page, "pos", page);
        slide->setDuration(ms);
        slide->setStartValue(QPoint(m_pages->width(), 0));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // The animation deletes itself when it stops and is a child of the page, so this guarded
        // pointer turns null either way.
        m_slide = slide;
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

const Route* Navigator::topRoute() const
{
    // The pointer leads into the list and holds only until the next push or pop.
    return m_stack.isEmpty() ? nullptr : &m_stack.last().route;
}

QWidget* Navigator::currentPage() const
{
    // Dialog entries have no page and are skipped: with page A under dialog B this gives A, while
    // topRoute gives B's route.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack[i].page)
            return m_stack[i].page;
    return m_root;
}

bool Navigator::showsRouteSurface() const
{
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack[i].page)
            return m_stack[i].route.surface;
    return false;
}

AppDialog* Navigator::topDialog() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last().dialog.data();
}

void Navigator::pop(const QVariant& result)
{
    if (m_stack.isEmpty())
        return;
    Entry& top = m_stack.last();
    // A dialog already closing, or gone, is finished here at once; a closedWith that comes later
    // finds no entry, so the callback is not queued twice.
    if (top.dialog && !top.dialog->isClosing()) {
        top.dialog->closeWith(result); // finishes through closedWith
        return;
    }
    finish(m_stack.size() - 1, result);
}

void Navigator::finish(qsizetype index, const QVariant& result)
{
    // Taken out first, so that currentPage below sees only the routes that remain.
    Entry entry = m_stack.takeAt(index);
    if (entry.page) {
        m_pages->removeWidget(entry.page);
        entry.page->hide();
        // Deleted later because the page's own signal may have led here and its code may still be
        // running.
        entry.page->deleteLater();
        if (QWidget* current = currentPage())
            m_pages->setCurrentWidget(current);
    }
    deliver(m_window, entry.onResult, result);
}

void Navigator::deliver(QWidget* context, const DialogCallback& onResult, const QVariant& result)
{
    if (!onResult)
        return;
    QPointer<QWidget> ctx(context);
    // Runs from the event loop, after the closing code has returned, so the callback may push or
    // pop freely. It captures copies, as the entry is gone by then.
    QTimer::singleShot(0, qApp, [ctx, onResult, result] { guarded(ctx, [&] { onResult(result); }); });
}

} // namespace orvelle
