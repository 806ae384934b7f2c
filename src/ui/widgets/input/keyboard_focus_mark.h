#pragma once
// Buttons show the keyboard focus while it was moved there with Tab: the style sheet draws a
// button whose "keyFocus" property is set as if hovered. A click takes the mark away, so a
// button pressed with the mouse does not stay lit. One filter for the whole program.
#include <QObject>

namespace orvelle {

class KeyboardFocusMark : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace orvelle
