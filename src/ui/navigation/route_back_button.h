#pragma once
// The back arrow of a route page's title bar. A narrow window shows a responsive route as a page
// with no barrier around it to close it by, so the arrow shows there only, and Escape that reaches
// the page leaves it; in the dialog of a wide window it stays hidden and takes no room.
#include <QToolButton>

namespace orvelle {

class RouteBackButton : public QToolButton {
public:
    // page: the route's content, closed through its holder; parent: where the button stands.
    RouteBackButton(QWidget* page, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QWidget* m_page;
};

} // namespace orvelle
