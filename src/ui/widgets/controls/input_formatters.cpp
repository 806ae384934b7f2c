/*
 * Makes text filters as lambdas and runs them as one validator. Each filter gets the text the
 * previous one returned, starting from the edit's, and the first refusal ends the chain and
 * rejects the edit. When all pass, the result replaces the input in place.
 */
#include "ui/widgets/controls/input_formatters.h"

#include <QRegularExpression>

#include <QLineEdit>

namespace orvelle {

namespace InputFormatters {

InputFormatter digitsOnly()
{
    return [](const QString&, const QString& after) -> std::optional<QString> {
        QString digits;
        // Compared by range, so digits of other scripts are dropped too.
        for (const QChar c : after)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        return digits;
    };
}

InputFormatter leadingMatch(const QString& pattern)
{
    const QRegularExpression re(pattern);
    return [re](const QString&, const QString& after) -> std::optional<QString> {
        // Anchored at offset 0: with \d+ "12ab" keeps "12", while "ab12" becomes empty rather than
        // refused.
        const QRegularExpressionMatch m = re.match(after, 0, QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
        return m.hasMatch() ? m.captured(0) : QString();
    };
}

InputFormatter numericRange(qint64 min, qint64 max)
{
    return [min, max](const QString&, const QString& after) -> std::optional<QString> {
        if (after.isEmpty())
            return after;
        bool ok = false;
        const qint64 value = after.toLongLong(&ok);
        // For 1 to 12, "13" is refused and "0" becomes "1"; a number too big for 64 bits fails to
        // parse and is refused as well.
        if (!ok || value > max)
            return std::nullopt;
        if (value < min)
            return QString::number(min);
        return after;
    };
}

} // namespace InputFormatters

FormatterValidator::FormatterValidator(QLineEdit* field, QList<InputFormatter> formatters)
    : QValidator(field), m_field(field), m_formatters(std::move(formatters))
{
}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const
{
    const QString before = m_field->text();
    QString text = input;
    for (const InputFormatter& format : m_formatters) {
        const std::optional<QString> next = format(before, text);
        if (!next)
            return Invalid;
        text = *next;
    }
    if (text != input) {
        // The cursor moves by the change in length: "1a2" cut to "12" takes position 2 to 1.
        pos = qBound(0, pos - int(input.size() - text.size()), int(text.size()));
        input = text;
    }
    return Acceptable;
}

} // namespace orvelle
