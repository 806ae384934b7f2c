#pragma once
// The window's own title bar (the window is frameless): a draggable title area holding the
// caller's title view, then minimise, maximise-or-restore and close, drawn for a brightness.
#include "wheel/themes.h"

#include <QColor>
#include <QWidget>
#include <optional>
#include <utility>

class QToolButton;

namespace orvelle {

class AppWindowCaption : public QWidget {
    Q_OBJECT
public:
    explicit AppWindowCaption(QWidget* title, Brightness brightness, QWidget* parent = nullptr);

    void setBrightness(Brightness brightness);
    Brightness brightness() const { return m_brightness; }
    QWidget* titleArea() const { return m_area; }
    QToolButton* minimizeButton() const { return m_minimize; }
    // Shows the restore glyph while the window is maximised.
    QToolButton* maximizeButton() const { return m_maximize; }
    QToolButton* closeButton() const { return m_close; }
    bool showsRestore() const { return m_showsRestore; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QWidget* m_area;
    QToolButton* m_minimize;
    QToolButton* m_maximize;
    QToolButton* m_close;
    Brightness m_brightness;
    QWidget* m_watched = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_showsRestore = false;
};

} // namespace orvelle
