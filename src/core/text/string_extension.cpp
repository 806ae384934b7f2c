#include "core/text/string_extension.h"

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

QString lowerFolded(QStringView text)
{
    // ASCII and the folded vowels need no case tables; anything else takes the general road.
    QString out(text.size() * 2, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype k = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            d[k++] = lower;
            if (lower == u'a' || lower == u'e' || lower == u'i' || lower == u'o' || lower == u'u')
                d[k++] = u'a';
            continue;
        }
        const Fold* f = findFold(c);
        if (!f)
            return removeAccents(text.toString().toLower(), true);
        // A vowel's lower-case form folds to the lower-case base and rank.
        d[k++] = char16_t(f->base | 0x20);
        d[k++] = char16_t(f->rank | 0x20);
    }
    out.truncate(k);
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
