#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QFocusEvent>

namespace orvelle {

TextFormFieldSelectAll::TextFormFieldSelectAll(const QString& initialValue, QWidget* parent)
    : QLineEdit(initialValue, parent)
{
    connect(this, &QLineEdit::textEdited, this, &TextFormFieldSelectAll::changed);
    connect(this, &QLineEdit::returnPressed, this, [this] { emit fieldSubmitted(text()); });
}

void TextFormFieldSelectAll::setInputFormatters(QList<InputFormatter> formatters)
{
    setValidator(formatters.isEmpty() ? nullptr : new FormatterValidator(this, std::move(formatters)));
}

void TextFormFieldSelectAll::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::PopupFocusReason) {
        // Back from a menu or list that opened over the field: the edit goes on.
        QLineEdit::focusInEvent(event);
        return;
    }
    const bool hadSelection = hasSelectedText();
    const int start = selectionStart();
    const int length = selectionLength();
    QLineEdit::focusInEvent(event);
    if (hadSelection)
        setSelection(start, length); // a range the user chose stays
    else if (!text().isEmpty())
        selectAll();
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason && !hadSelection;
    emit focusChanged(true);
}

void TextFormFieldSelectAll::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText() && !text().isEmpty())
        selectAll(); // a drag that selected a range keeps it
    m_selectOnRelease = false;
}

void TextFormFieldSelectAll::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return; // a menu over the field does not end the edit
    m_selectOnRelease = false;
    emit focusChanged(false);
    if (m_submitOnBlur)
        emit fieldSubmitted(text());
}

} // namespace orvelle
