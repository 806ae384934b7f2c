#pragma once
// A small square filled with a colour; a press opens a colour picker. The last colour picked
// is kept, also after a cancelled dialog, and the next opening starts from it.
#include <QColor>
#include <QPointer>
#include <QToolButton>
#include "ui/widgets/overlays/app_dialog.h"

#include <QColorDialog>

namespace orvelle {

class AppDialog;

class ColorpickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorpickerButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // The host passes the colour it took; the fill follows only this.
    void setColor(const QColor& color);
    QColor selectedColor() const { return m_selected; }

    void openPicker();
    // The open picker dialog's parts, or null.
    AppDialog* dialog() const { return m_dialog; }
    QColorDialog* picker() const { return m_picker; }
    QWidget* selectedStrip() const { return m_selectedStrip; }

signals:
    // The colour confirmed with OK.
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_selected;
    QPointer<AppDialog> m_dialog;
    QPointer<QColorDialog> m_picker;
    QPointer<QWidget> m_selectedStrip;
};

} // namespace orvelle
