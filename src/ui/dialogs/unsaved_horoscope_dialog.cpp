/*
 * Asks whether to save a changed chart, with the answer carried by the buttons' values, and
 * supplies the wrapped text box that other question dialogs also use for their content.
 */
#include "ui/dialogs/unsaved_horoscope_dialog.h"

#include "core/text/texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelle {

// The box comes back without a parent, so the caller has to hand it on, as the dialogs do through
// setContent.
QWidget* questionContent(const QString& text)
{
    auto* box = new QWidget();
    // As tall as the text wraps to: a narrow window or a longer question takes more lines.
    box->setMaximumWidth(600);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    return box;
}

UnsavedHoroscopeDialog::UnsavedHoroscopeDialog(QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("unsavedHoroscopeDialog"));
    setContent(questionContent(Texts::pick(QStringLiteral("A horoszkóp adatai megváltoztak. Szeretné menteni?"),
                                           QStringLiteral("The horoscope has not been saved. Do you want to save it now?"))));
    // The empty value sets Cancel apart from No, so the answer has to be tested with isValid()
    // before it is read as a bool.
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    addButton(Texts::pick(QStringLiteral("Nem"), QStringLiteral("No")), false);
    addButton(Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes")), true, DialogButtonKind::raised);
}

} // namespace orvelle
