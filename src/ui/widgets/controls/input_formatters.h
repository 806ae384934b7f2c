#pragma once
// Filters every edit of a text field passes through, in order. A filter either lets the edit
// through (possibly changed) or refuses it, and a refused edit leaves the text as it was.
#include <QString>
#include <QValidator>
#include <functional>
#include <optional>

class QLineEdit;

namespace orvelle {

// The text before the edit and the text the edit would make → the text to take, or none to
// refuse the edit.
using InputFormatter = std::function<std::optional<QString>(const QString& before, const QString& after)>;

namespace InputFormatters {
// Only the digits 0-9.
InputFormatter digitsOnly();
// After digitsOnly: an empty text passes; a number below min becomes min; a number above max
// is refused.
InputFormatter numericRange(qint64 min, qint64 max);
// Keeps only the start of the text that the pattern matches there (nothing when it matches
// nowhere at the start); the rest is dropped.
InputFormatter leadingMatch(const QString& pattern);
} // namespace InputFormatters

// Runs formatters on a line edit's edits.
class FormatterValidator : public QValidator {
public:
    FormatterValidator(QLineEdit* field, QList<InputFormatter> formatters);
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* m_field;
    QList<InputFormatter> m_formatters;
};

} // namespace orvelle
