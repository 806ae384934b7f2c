/*
 * Stacks a smaller, dimmer caption over a field in a new box, whose layout takes both in as
 * children.
 */
#include "ui/widgets/controls/field_label.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

QWidget* withLabel(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setTextFormat(Qt::PlainText);
    // Whichever unit the font uses is scaled: 10 points become 8.5, and 13 pixels become 11 after
    // rounding.
    QFont font = caption->font();
    // A font sized by a style sheet has pixels and no point size (-1).
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.85)));
    caption->setFont(font);
    caption->setForegroundRole(QPalette::PlaceholderText);
    // An ampersand in the label marks a shortcut key that moves the focus to the field.
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

} // namespace orvelle
