/*
 * Paints a row of three numbered circles with labels, joined by lines, from a single stored number
 * between 1 and 3. Setting a step maps it to that number and asks for a repaint; the painting
 * derives its geometry, colours and label language afresh each time, so nothing else has to be
 * kept in step.
 */
#include "ui/import/import_step_indicator.h"

#include "core/text/texts.h"
#include "wheel/themes.h"

#include <QPainter>

namespace orvelle {

ImportStepIndicator::ImportStepIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importStepIndicator"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ImportStepIndicator::setStep(int step)
{
    // Out-of-range steps are clamped: -1 gives 1 and 7 gives 3. Moving from step 2 to step 3 keeps
    // the number, so nothing is repainted.
    const int number = step <= 0 ? 1 : step == 1 ? 2 : 3;
    if (number == m_number)
        return;
    m_number = number;
    update();
}

QSize ImportStepIndicator::sizeHint() const
{
    return {480, 64};
}

void ImportStepIndicator::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = ThemeData::current();
    const QColor primary = theme.primaryColor;
    const QColor text = theme.textColor.value_or(palette().windowText().color());
    const QStringList labels = {Texts::pick(QStringLiteral("Formátum"), QStringLiteral("Format")),
                                Texts::pick(QStringLiteral("Mappa"), QStringLiteral("Folder")),
                                Texts::pick(QStringLiteral("Képletek"), QStringLiteral("Charts"))};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = 13;
    // Columns stop growing at 180 and the row is then centred: a width of 900 leaves 180 on the
    // left and puts the centres at 270, 450 and 630.
    const int columnWidth = std::min(width() / 3, 180);
    const int left = (width() - columnWidth * 3) / 2;
    const int cy = 8 + radius;
    auto centre = [&](int i) { return QPointF(left + columnWidth * i + columnWidth / 2.0, cy); };

    for (int i = 0; i < 2; ++i) {
        // Line i leads to circle i + 2, so it is coloured once that circle is reached: at number 2
        // the first line is, the second is not.
        const bool reached = m_number >= i + 2;
        p.setPen(QPen(reached ? primary : theme.dividerColor, 2));
        p.drawLine(centre(i) + QPointF(radius + 6, 0), centre(i + 1) - QPointF(radius + 6, 0));
    }
    QFont font = p.font();
    for (int i = 0; i < 3; ++i) {
        const int number = i + 1;
        const bool filled = number <= m_number;
        const bool current = number == m_number;
        p.setPen(QPen(filled ? primary : theme.hintColor, current ? 2 : 1));
        p.setBrush(filled ? primary : Qt::transparent);
        p.drawEllipse(centre(i), radius, radius);
        font.setBold(true);
        p.setFont(font);
        p.setPen(filled ? QColor(Qt::white) : theme.hintColor);
        p.drawText(QRectF(centre(i) - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), Qt::AlignCenter,
                   QString::number(number));
        font.setBold(current);
        p.setFont(font);
        p.setPen(current ? primary : text);
        p.drawText(QRectF(centre(i).x() - columnWidth / 2.0, cy + radius + 4, columnWidth, 20), Qt::AlignCenter,
                   labels[i]);
    }
}

} // namespace orvelle
