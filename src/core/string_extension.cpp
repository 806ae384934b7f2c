#include "core/string_extension.h"

#include <QRegularExpression>

namespace orvelle::StringExtension {

namespace {

struct Fold {
    char16_t from;
    char base;
    char rank;
};

// Rank letters in the table are lower case; an upper-case base takes them upper case.
constexpr Fold kFolds[] = {
    {u'a', 'a', 'a'}, {u'á', 'a', 'b'},
    {u'e', 'e', 'a'}, {u'é', 'e', 'b'},
    {u'i', 'i', 'a'}, {u'í', 'i', 'b'},
    {u'o', 'o', 'a'}, {u'ó', 'o', 'b'}, {u'ö', 'o', 'c'}, {u'ő', 'o', 'd'},
    {u'u', 'u', 'a'}, {u'ú', 'u', 'b'}, {u'ü', 'u', 'c'}, {u'ű', 'u', 'd'},
    {u'A', 'A', 'A'}, {u'Á', 'A', 'B'},
    {u'E', 'E', 'A'}, {u'É', 'E', 'B'},
    {u'I', 'I', 'A'}, {u'Í', 'I', 'B'},
    {u'O', 'O', 'A'}, {u'Ó', 'O', 'B'}, {u'Ö', 'O', 'C'}, {u'Ő', 'O', 'D'},
    {u'U', 'U', 'A'}, {u'Ú', 'U', 'B'}, {u'Ü', 'U', 'C'}, {u'Ű', 'U', 'D'},
};

const Fold* findFold(char16_t c)
{
    for (const Fold& f : kFolds) {
        if (f.from == c)
            return &f;
    }
    return nullptr;
}

} // namespace

QString removeAccents(const QString& text, bool extended)
{
    QString out;
    out.reserve(extended ? text.size() * 2 : text.size());
    // Every folded character lies in the Basic Multilingual Plane, so surrogate pairs never
    // match and pass through whole.
    for (const QChar c : text) {
        const Fold* f = findFold(c.unicode());
        if (!f) {
            out += c;
            continue;
        }
        out += QLatin1Char(f->base);
        if (extended)
            out += QLatin1Char(f->rank);
    }
    return out;
}

int compareToLocalized(const QString& text, const QString& other)
{
    return removeAccents(text, true).compare(removeAccents(other, true), Qt::CaseSensitive);
}

QString sanitizeXls(const QString& text)
{
    if (text == QLatin1String("History"))
        return QStringLiteral("History 1");
    static const QRegularExpression forbidden(QStringLiteral(R"([/\\:*?"\[\]])"));
    QString name = text.isEmpty() ? QStringLiteral("Sheet") : text;
    name.replace(forbidden, QStringLiteral("-"));
    name = name.trimmed();
    if (name.size() > 31)
        name.truncate(31);
    // A name of blanks alone would trim to nothing, which no workbook accepts.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    return name;
}

} // namespace orvelle::StringExtension
