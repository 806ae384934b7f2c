/*
 * Keeps the settings pages opened over a root page and shows the top one in a QStackedWidget.
 * m_pages holds the order while the stack widget holds the widgets, so pushNamed() and pop()
 * change both before they emit pageChanged(). The constructor leaves a pointer to the navigator on
 * the stack widget as a property, and of() finds it there by climbing from a widget inside.
 */
#include "ui/settings/settings_navigator.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/overlays/guarded.h"

#include <QPropertyAnimation>
#include <QStackedWidget>

namespace orvelle {

namespace {
const char* kSettingsNavigatorProperty = "orvelleSettingsNavigator";
constexpr std::chrono::milliseconds kSettingsSlideDuration{300};

bool animationsOn()
{
    // Counts as off while there are no settings to ask.
    return App::hasSettings() && App::settings().animationsEnabled;
}
} // namespace

SettingsNavigator::SettingsNavigator(QStackedWidget* stack, PageBuilder builder)
    : QObject(stack), m_stack(stack), m_builder(std::move(builder))
{
    stack->setProperty(kSettingsNavigatorProperty, QVariant::fromValue<QObject*>(this));
}

SettingsNavigator::~SettingsNavigator() = default;

SettingsNavigator* SettingsNavigator::of(const QWidget* widget)
{
    // The widget itself is tried first, and the climb ends after its window, so a dialog does not
    // pick up the navigator of the window that owns it. A null widget gives null.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<SettingsNavigator*>(w->property(kSettingsNavigatorProperty).value<QObject*>()))
            return nav;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void SettingsNavigator::setRoot(QWidget* root)
{
    if (m_root) {
        m_stack->removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = root;
    // The root takes index 0, but it is brought to the front only when no page is open; replacing
    // it under an open page leaves that page showing.
    m_stack->insertWidget(0, root);
    if (m_pages.isEmpty())
        m_stack->setCurrentWidget(root);
}

QWidget* SettingsNavigator::pushNamed(const QString& name)
{
    QWidget* page = nullptr;
    if (m_builder)
        guarded(m_stack, [&] { page = m_builder(name); });
    if (!page) {
        // A name outside the table shows an empty page, not an error.
        page = new QWidget();
        page->setObjectName(QStringLiteral("emptySettingsPage"));
    }
    m_pages.append(Entry{name, page});
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // A page that names its first field (as its focus proxy) gets the keys there, as a page of
    // the window does; any other, at its first control.
    if (QWidget* named = page->focusProxy(); named && page->isAncestorOf(named))
        named->setFocus(Qt::OtherFocusReason);
    else if (QWidget* first = page->nextInFocusChain(); first && page->isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);

    const int ms = animationsOn() ? int(App::animationDuration(kSettingsSlideDuration).count()) : 0;
    // A stack without width has no distance to slide over. At a width of 900 the page moves from x
    // 900 to 0.
    if (ms > 0 && m_stack->width() > 0) {
        // The page owns the animation, so popping it in mid-slide ends both. m_slide is a QPointer
        // and clears itself once the animation is deleted.
        auto* slide = new QPropertyAnimation(page, "pos", page);
        slide->setDuration(ms);
        slide->setStartValue(QPoint(m_stack->width(), 0));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        m_slide = slide;
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    emit pageChanged();
    return page;
}

void SettingsNavigator::pop()
{
    if (m_pages.isEmpty())
        return;
    // The entry leaves the list first, so currentPage() below already answers with the page
    // beneath. Its widget may have been destroyed elsewhere; the entry is dropped all the same.
    Entry top = m_pages.takeLast();
    if (top.page) {
        m_stack->removeWidget(top.page);
        top.page->hide();
        // Deleted later because the call may come from a button on this very page.
        top.page->deleteLater();
    }
    if (QWidget* current = currentPage()) {
        m_stack->setCurrentWidget(current);
        current->setFocus(Qt::OtherFocusReason);
    }
    emit pageChanged();
}

QWidget* SettingsNavigator::currentPage() const
{
    // Entries whose widget is already gone are passed over. With none left the root is returned,
    // which is null before setRoot().
    for (qsizetype i = m_pages.size() - 1; i >= 0; --i)
        if (m_pages[i].page)
            return m_pages[i].page;
    return m_root;
}

QString SettingsNavigator::currentName() const
{
    return m_pages.isEmpty() ? QStringLiteral("/") : m_pages.last().name;
}

} // namespace orvelle
