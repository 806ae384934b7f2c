/*
 * Gives a route page a back button that appears only when the page has a navigator and no dialog
 * around it. An event filter on the page decides this at each show and catches Escape; the click
 * and the key both close the page through Navigator::closeHolderOf.
 */
#include "ui/navigation/route_back_button.h"

#include "core/text/texts.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QKeyEvent>

namespace orvelle {

RouteBackButton::RouteBackButton(QWidget* page, QWidget* parent) : QToolButton(parent), m_page(page)
{
    setObjectName(QStringLiteral("routeBack"));
    setAutoRaise(true);
    setIconSize(QSize(22, 22));
    hide();
    restyle();
    // Where the page stands is known once it is shown.
    page->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [this] { guarded(this, [this] { Navigator::closeHolderOf(m_page); }); });
}

bool RouteBackButton::eventFilter(QObject* watched, QEvent* event)
{
    // Decided anew at each Show, since the parents that tell a dialog from a page are in place by
    // then. The event itself still goes on to the page.
    if (watched == m_page && event->type() == QEvent::Show)
        setVisible(!AppDialog::of(m_page) && Navigator::of(m_page));
    // Escape that no control of the page took leaves it too, as it leaves the dialog form.
    if (watched == m_page && event->type() == QEvent::KeyPress && !isHidden()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        guarded(this, [this] { Navigator::closeHolderOf(m_page); });
        // Consumes the key, so no parent of the page acts on the same Escape. With the button
        // hidden, the key passes on to the dialog.
        return true;
    }
    return QToolButton::eventFilter(watched, event);
}

void RouteBackButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void RouteBackButton::restyle()
{
    const ThemeData& theme = ThemeData::current();
    setIcon(Icons::icon(Icon::back, theme.textColor.value_or(theme.colorScheme.onSurface)));
    setToolTip(Texts::pick(QStringLiteral("Vissza"), QStringLiteral("Back")));
}

} // namespace orvelle
