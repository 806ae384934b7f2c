/*
 * Paints a square in m_color and opens a dialog that edits m_selected. The picker's every change
 * goes straight into m_selected and the right-hand strip, while m_color changes only through
 * setColor(). Confirming emits colorChanged with m_selected and leaves the fill alone until the
 * host answers with setColor(). The pointers to the dialog and its parts are QPointers, so they
 * turn null when those widgets are destroyed.
 */
#include "ui/widgets/controls/colorpicker_button.h"

#include "core/text/texts.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// A plain widget paints its palette's Window colour only with autoFillBackground on; recolouring
// the strip later therefore means changing that same role.
QWidget* strip(const QColor& color)
{
    auto* w = new QWidget;
    w->setFixedHeight(30);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    return w;
}

// The left strip shows the button's present fill for comparison, the right one the running
// selection. The two public pointers are raw and last only as long as the dialog's widgets.
class ColorPickerDialog : public AbstractDialog {
public:
    ColorPickerDialog(const QColor& current, const QColor& selected)
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* strips = new QHBoxLayout;
        strips->setSpacing(0);
        strips->addWidget(strip(current));
        selectedStrip = strip(selected);
        strips->addWidget(selectedStrip);
        column->addLayout(strips);
        // Qt's own picker without its buttons: a saturation-value area and a hue slider.
        picker = new QColorDialog(selected);
        // The non-native form is made of Qt child widgets, which the loop below needs in order to
        // hide some of them.
        picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        picker->setWindowFlags(Qt::Widget);
        // Only the colour area and its slider: no value fields, swatches or screen picking.
        for (QWidget* w : picker->findChildren<QWidget*>()) {
            const QByteArray type = w->metaObject()->className();
            // Public widget types are matched by cast. Qt's private ones have no public class to
            // cast to, so they are matched by part of their class name, which ties this to Qt's
            // internal naming.
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w)
                || qobject_cast<QPushButton*>(w) || type.contains("Well") || type.contains("ColorShow"))
                w->hide();
        }
        column->addWidget(picker);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        scroll->setMinimumWidth(std::max(300, body->sizeHint().width() + 20));
        // The height is capped: a body hint of 400 gives 404, while one of 700 gives 560 and the
        // rest scrolls.
        scroll->setMinimumHeight(std::min(560, body->sizeHint().height() + 4));
        setContent(scroll);
        addButton(Tr{QStringLiteral("Mégse"), QStringLiteral("Cancel")}, false);
        addButton(QStringLiteral("OK"), true, DialogButtonKind::raised);
    }
    QColorDialog* picker;
    QWidget* selectedStrip;
};

} // namespace

ColorpickerButton::ColorpickerButton(const QColor& color, QWidget* parent)
    : QToolButton(parent), m_color(color), m_selected(color)
{
    setFixedSize(35, 35);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &ColorpickerButton::openPicker);
}

void ColorpickerButton::setColor(const QColor& color)
{
    // m_selected is left as it is, so the next picker still starts from the last colour picked.
    m_color = color;
    update();
}

void ColorpickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(m_color);
    // The half-pixel inset puts the one-pixel outline on whole pixels: for 35 by 35 the path runs
    // from 0.5 to 34.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void ColorpickerButton::openPicker()
{
    auto* content = new ColorPickerDialog(m_color, m_selected);
    m_picker = content->picker;
    m_selectedStrip = content->selectedStrip;
    connect(m_picker, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        m_selected = color;
        if (m_selectedStrip) {
            QPalette palette = m_selectedStrip->palette();
            palette.setColor(QPalette::Window, color);
            m_selectedStrip->setPalette(palette);
        }
    });
    // The callback checks this pointer because the button may be destroyed before the dialog
    // reports. A result that is an empty QVariant reads as false and emits nothing.
    QPointer<ColorpickerButton> self(this);
    m_dialog = content->show(this, [self](const QVariant& result) {
        if (self && result.toBool())
            emit self->colorChanged(self->m_selected);
    });
}

} // namespace orvelle
