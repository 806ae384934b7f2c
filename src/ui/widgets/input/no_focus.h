#pragma once
// Keeps a control and everything inside it from taking the keyboard focus, so that moving the
// focus with the keyboard skips it and a click on it leaves the focus where it was.
#include <QWidget>

namespace orvelle {

class NoFocus : public QWidget {
    Q_OBJECT
public:
    // Takes the child into a box of its own.
    explicit NoFocus(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

    // The same for a widget in place: it and its descendants, also those added later.
    static void apply(QWidget* widget);

private:
    QWidget* m_child;
};

} // namespace orvelle
