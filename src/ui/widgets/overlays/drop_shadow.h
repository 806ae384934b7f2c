#pragma once
// A shadow beneath a widget, painted from a blurred picture of its corners made once per look.
// A graphics effect renders its widget offscreen and blurs the result again at every change
// within it: a card whose list changes at each keystroke cannot afford that.
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace orvelle {

struct ShadowLook {
    // How far the shadow spreads beyond the widget, as a drop-shadow effect's blur radius.
    double blurRadius = 12;
    QPointF offset{0, 2};
    QColor color{0, 0, 0, 90};
    // The widget's corners, when it is a rounded card.
    int cornerRadius = 0;
};

class DropShadow : public QWidget {
    Q_OBJECT
public:
    // Stands beneath the target among its siblings (the target needs a parent), following its
    // place, size and visibility; it goes when the target goes. Takes no input.
    DropShadow(QWidget* target, ShadowLook look);

    const ShadowLook& look() const { return m_look; }
    // Makes the picture of its look now, so that its first paint does not.
    void prepare() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    ShadowLook m_look;
};

} // namespace orvelle
