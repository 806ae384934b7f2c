#pragma once
// The program's text field: it selects its whole text when it takes the focus, so typing
// replaces the value, and it can submit its text when the focus leaves it.
#include "ui/widgets/controls/input_formatters.h"

#include <QLineEdit>

namespace orvelle {

class TextFormFieldSelectAll : public QLineEdit {
    Q_OBJECT
public:
    explicit TextFormFieldSelectAll(const QString& initialValue = {}, QWidget* parent = nullptr);

    // Enter, and the focus leaving the field when submitOnBlur is set, emit fieldSubmitted.
    void setSubmitOnBlur(bool on) { m_submitOnBlur = on; }
    bool submitOnBlur() const { return m_submitOnBlur; }

    // Applied in order to every edit; replaces any validator.
    void setInputFormatters(QList<InputFormatter> formatters);

signals:
    // Every change of the text by the user.
    void changed(const QString& text);
    void fieldSubmitted(const QString& text);
    void focusChanged(bool hasFocus);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_submitOnBlur = false;
    // Focus taken by a press: the release would otherwise leave a bare cursor.
    bool m_selectOnRelease = false;
};

} // namespace orvelle
