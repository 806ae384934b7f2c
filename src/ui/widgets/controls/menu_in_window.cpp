/*
 * Attaches a filter to a menu that corrects its position on every show, measuring against its
 * parent's window in global coordinates.
 */
#include "ui/widgets/controls/menu_in_window.h"

#include <QEvent>
#include <QMenu>

namespace orvelle {

namespace {

class MenuInWindowFilter : public QObject {
public:
    explicit MenuInWindowFilter(QMenu* menu) : QObject(menu), m_menu(menu) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_menu && event->type() == QEvent::Show && m_menu->parentWidget()) {
            const QWidget* window = m_menu->parentWidget()->window();
            const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
            QRect placed = m_menu->geometry();
            if (placed.right() > area.right())
                placed.moveRight(area.right());
            // Checked after the right edge, so a menu wider than the window keeps its left side
            // visible.
            if (placed.left() < area.left())
                placed.moveLeft(area.left());
            if (placed != m_menu->geometry())
                m_menu->move(placed.topLeft());
        }
        // The show event still reaches the menu.
        return false;
    }

private:
    QMenu* m_menu;
};

} // namespace

void keepMenuInWindow(QMenu* menu)
{
    // The menu owns the filter, which is deleted with it.
    if (menu)
        menu->installEventFilter(new MenuInWindowFilter(menu));
}

} // namespace orvelle
