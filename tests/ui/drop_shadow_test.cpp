// The painted shadow beneath a card: it darkens the ground around the card's lower edge and not
// the card itself, follows the card as it moves, hides and is raised, and goes with it.
#include "ui_support.h"

#include "ui/widgets/overlays/drop_shadow.h"

#include <QFrame>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Paints white grounds so that darkening can only come from the shadow, and reads single pixels
// from a fresh grab of the window. Unshaded points must stay at exactly 255. The same sample
// points, worked out from the card's current geometry, are checked again after it moves and is
// raised; fixed points cover the spot it left and its hiding.
QWidget* whiteGround(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, Qt::white);
    w->setPalette(palette);
    return w;
}

} // namespace

TEST(DropShadow, DarkensAroundItsCardFollowsItAndGoesWithIt)
{
    QWidget window;
    whiteGround(&window);
    window.resize(400, 300);
    auto* card = static_cast<QFrame*>(whiteGround(new QFrame(&window)));
    card->setGeometry(100, 100, 150, 80);
    new DropShadow(card, ShadowLook{.blurRadius = 12, .offset = QPointF(0, 4), .color = QColor(0, 0, 0, 160)});
    ASSERT_TRUE(showActive(window));
    const auto grey = [&window](int x, int y) { return qGray(window.grab().toImage().pixel(x, y)); };

    struct Case {
        const char* where;
        QPoint at;
        bool shaded;
    };
    const auto check = [&](const QRect& shown) {
        const Case cases[] = {
            {"just under the card", QPoint(shown.center().x(), shown.bottom() + 4), true},
            {"beside the card, at its middle", QPoint(shown.right() + 3, shown.center().y()), true},
            {"inside the card", shown.center(), false},
            {"inside the card, at its lower edge", QPoint(shown.center().x(), shown.bottom() - 1), false},
            {"far from the card", QPoint(shown.right() + 40, shown.bottom() + 40), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.where);
            if (c.shaded)
                EXPECT_LT(grey(c.at.x(), c.at.y()), 235);
            else
                EXPECT_EQ(grey(c.at.x(), c.at.y()), 255);
        }
    };
    check(card->geometry());

    card->move(200, 150);
    settle();
    check(card->geometry());
    // The card's bottom row was 179 and its centre column 174, so this point lay in the old
    // shadow; it is now 25 pixels left of the card's new edge at 200.
    EXPECT_EQ(grey(175, 184), 255) << "nothing is left where the card was";

    card->raise();
    settle();
    check(card->geometry());

    card->hide();
    settle();
    EXPECT_EQ(grey(275, 234), 255) << "a hidden card casts no shadow";
    card->show();
    settle();
    EXPECT_LT(grey(275, 234), 235);

    delete card;
    // An object released with deleteLater() goes only when its deferred delete event is delivered,
    // so those events are sent before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<DropShadow*>().isEmpty());
}
