/*
 * Turns a search tree into a flat run of text pieces, each marked as plain text, glyph, operator
 * or denial, for showing the search in words. pieces() handles the root, groupPieces() goes down
 * through nested groups, and conditionPieces() words a single condition by its type. The pieces
 * then go to write(), which gives each kind its font and colour, or to plainText(), which joins
 * them. Conditions are loose JSON, so missing or malformed fields get a placeholder text instead
 * of stopping the preview.
 */
#include "ui/browser/logic_tree_preview.h"

#include "core/num_extension.h"
#include "core/text/texts.h"
#include "wheel/fonts.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextCharFormat>

namespace orvelle {

namespace {

using Pieces = QList<PreviewPiece>;

PreviewPiece plainPiece(const QString& t) { return {PreviewPiece::Plain, t}; }

QString anyPlanet() { return Texts::pick(QStringLiteral("Bármelyik bolygó"), QStringLiteral("Any planet")); }

// A code drawn as a glyph; an absent or malformed code reads as "any".
PreviewPiece glyph(const Json& c, const char* key, std::string_view allowed)
{
    const Json* v = json::field(c, key);
    if (!v || !v->is_string())
        return plainPiece(anyPlanet());
    const QString code = fromStd(v->get<std::string>());
    // A string that is not one of the allowed characters reads "?", whereas a missing field or one
    // that is no string has already read as "any". An empty string passes and gives a glyph piece
    // without text.
    if (code.size() > 1 || (code.size() == 1 && !QLatin1String(allowed.data(), qsizetype(allowed.size())).contains(code)))
        return plainPiece(QStringLiteral("?"));
    return {PreviewPiece::Glyph, code};
}

// JSON may carry a whole number as a float: 7 and 7.0 both give 7, while 7.5 gives nothing, as it
// changes when cut to an integer.
std::optional<qint64> integerValue(const Json* v)
{
    if (v && v->is_number_integer())
        return v->get<qint64>();
    if (v && v->is_number_float() && v->get<double>() == double(qint64(v->get<double>())))
        return qint64(v->get<double>());
    return std::nullopt;
}

QString houseFieldText(const Json& c, const char* key)
{
    const Json* v = json::field(c, key);
    if (!v)
        return Texts::pick(QStringLiteral("Bármelyik ház"), QStringLiteral("Any house"));
    const auto house = integerValue(v);
    // No house at all means any house, but a value that is there and is not a whole number from 1
    // to 12, such as 0, 13 or a string, reads "?".
    if (!house || *house < 1 || *house > 12)
        return QStringLiteral("?");
    return NumExtension::toHouseString(int(*house)) + Texts::pick(QStringLiteral(". ház"), QStringLiteral(". house"));
}

QString degreeText(const Json& c, const char* key)
{
    const Json* v = json::field(c, key);
    if (!v || !v->is_number())
        return QStringLiteral("?°");
    // The number is shown as JSON writes it, so 15 reads "15°" and 15.5 reads "15.5°", with no
    // check of its range.
    return fromStd(v->dump()) + QStringLiteral("°");
}

Pieces decanPiece(const Json& c)
{
    const Json* v = json::field(c, "decade");
    // The length has to be tested as well: find() returns 0 for an empty string, and a longer run
    // of neighbouring codes would also be found.
    if (!v || !v->is_string() || v->get<std::string>().size() != 1
        || SearchCodes::decans.find(v->get<std::string>()) == std::string_view::npos)
        return {plainPiece(QStringLiteral("?"))};
    return {{PreviewPiece::Glyph, fromStd(v->get<std::string>())}};
}

// The modes "gt" and "lt" read just the from fields, as in "> " sign " 10°". A missing or unknown
// mode is shown as a range from one position to the other.
Pieces range(const Json& c)
{
    const Json* modeValue = json::field(c, "mode");
    const QString mode = modeValue && modeValue->is_string() ? fromStd(modeValue->get<std::string>()) : QStringLiteral("between");
    const Pieces first = {glyph(c, "fromZodiac", SearchCodes::signs), plainPiece(QStringLiteral(" ") + degreeText(c, "fromDeg"))};
    if (mode == QLatin1String("gt"))
        return Pieces{plainPiece(QStringLiteral("> "))} + first;
    if (mode == QLatin1String("lt"))
        return Pieces{plainPiece(QStringLiteral("< "))} + first;
    return first + Pieces{plainPiece(QStringLiteral(" - ")), glyph(c, "toZodiac", SearchCodes::signs),
                          plainPiece(QStringLiteral(" ") + degreeText(c, "toDeg"))};
}

QString typeOf(const Json& c)
{
    const Json* v = json::field(c, "type");
    return v && v->is_string() ? fromStd(v->get<std::string>()) : QString();
}

} // namespace

QString LogicTreePreview::heading()
{
    return Texts::pick(QStringLiteral("Ezt keresed:"), QStringLiteral("This is what you’re looking for:"));
}

// Compares the type with each known one in turn. A type that matches none, or is missing, falls
// through to the last line and is worded as a planet in a house, so a new type needs its own
// branch above that.
Pieces LogicTreePreview::conditionPieces(const Json& c)
{
    const QString type = typeOf(c);
    const PreviewPiece arrow = plainPiece(QStringLiteral(" → "));
    if (type == QLatin1String("planetInZodiac"))
        return {glyph(c, "planet", SearchCodes::planets), arrow, glyph(c, "zodiac", SearchCodes::signs)};
    if (type == QLatin1String("planetInDecade"))
        return Pieces{glyph(c, "planet", SearchCodes::planets), arrow} + decanPiece(c);
    if (type == QLatin1String("housePosition"))
        return {plainPiece(houseFieldText(c, "house") + QStringLiteral(" → ")), glyph(c, "zodiac", SearchCodes::signs)};
    if (type == QLatin1String("houseInDecade"))
        return Pieces{plainPiece(houseFieldText(c, "house") + QStringLiteral(" → "))} + decanPiece(c);
    if (type == QLatin1String("planetAspect")) {
        const Json* a = json::field(c, "aspect");
        // NONE is the empty code: nothing between the blanks.
        const Pieces aspect = a && a->is_string() && a->get<std::string>().empty() ? Pieces{}
                                                                                    : Pieces{glyph(c, "aspect", SearchCodes::aspects)};
        return Pieces{glyph(c, "planet1", SearchCodes::planets), plainPiece(QStringLiteral(" "))} + aspect
            + Pieces{plainPiece(QStringLiteral(" ")), glyph(c, "planet2", SearchCodes::planets)};
    }
    if (type == QLatin1String("planetRange"))
        return Pieces{glyph(c, "planet", SearchCodes::planets), plainPiece(QStringLiteral(": "))} + range(c);
    if (type == QLatin1String("houseRange"))
        return Pieces{plainPiece(houseFieldText(c, "house") + QStringLiteral(": "))} + range(c);
    if (type == QLatin1String("aspectPattern")) {
        const Json* p = json::field(c, "pattern");
        const QString label = p && p->is_string() ? SearchTree::patternLabel(fromStd(p->get<std::string>())) : QString();
        return {plainPiece(label.isEmpty() ? QStringLiteral("?") : label)};
    }
    if (type == QLatin1String("houseLordInHouse")) {
        const auto lord = integerValue(json::field(c, "lordOf"));
        const Json* in = json::field(c, "inHouse");
        const auto inHouse = integerValue(in);
        // The 7 as lordOf and 10 as inHouse read "7. → 10.". Without inHouse the right side is
        // "∅", and a value that is no whole number reads "?". The 1 to 12 range is not checked
        // here.
        return {plainPiece((lord ? QString::number(*lord) : QStringLiteral("?")) + QStringLiteral(". → ")
                      + (!in ? QStringLiteral("∅") : inHouse ? QString::number(*inHouse) : QStringLiteral("?"))
                      + QStringLiteral("."))};
    }
    if (type == QLatin1String("tag")) {
        const Json* t = json::field(c, "tag");
        return {plainPiece(QStringLiteral("#") + (t && t->is_string() ? fromStd(t->get<std::string>()) : QString()))};
    }
    return {glyph(c, "planet", SearchCodes::planets), plainPiece(QStringLiteral(" → ") + houseFieldText(c, "house"))};
}

// Joins the items with the group's operator and calls itself for nested groups, in brackets: A or
// a group of denied B and C reads "A OR (NO B AND C)". An operator other than OR reads as AND. An
// empty nested group shows as "(—)".
Pieces LogicTreePreview::groupPieces(const SearchNode& group)
{
    if (group.items().empty())
        return {plainPiece(QStringLiteral("—"))};
    const QString op = group.op() == QLatin1String("OR") ? Texts::pick(QStringLiteral("VAGY"), QStringLiteral("OR"))
                                                         : Texts::pick(QStringLiteral("ÉS"), QStringLiteral("AND"));
    const QString denial = Texts::pick(QStringLiteral("NEM"), QStringLiteral("NO"));
    Pieces out;
    bool first = true;
    for (const auto& item : group.items()) {
        if (!first)
            out << PreviewPiece{PreviewPiece::Operator, QStringLiteral(" ") + op + QStringLiteral(" ")};
        first = false;
        // Groups carry their own negated flag, while a condition keeps it in its JSON, where only
        // a boolean true counts.
        const bool denied = item->isGroup() ? item->negated() : [&] {
            const Json* n = json::field(item->condition(), "negate");
            return n && n->is_boolean() && n->get<bool>();
        }();
        if (denied)
            out << PreviewPiece{PreviewPiece::Denial, denial + QStringLiteral(" ")};
        if (item->isGroup())
            out << plainPiece(QStringLiteral("(")) << groupPieces(*item) << plainPiece(QStringLiteral(")"));
        else
            out << conditionPieces(item->condition());
    }
    return out;
}

Pieces LogicTreePreview::pieces(const SearchNode& root)
{
    // Tested before groupPieces(), which would show an empty root as a dash instead of saying that
    // it matches anything.
    if (root.items().empty())
        return {plainPiece(Texts::pick(QStringLiteral("Bármelyik horoszkóp"), QStringLiteral("Any horoscope")))};
    if (!root.negated())
        return groupPieces(root);
    // A denied root gets brackets here, as groupPieces() adds them just around nested groups. The
    // opening one is part of the denial piece and takes its colour; the closing one is plain.
    return Pieces{{PreviewPiece::Denial, Texts::pick(QStringLiteral("NEM"), QStringLiteral("NO")) + QStringLiteral(" (")}}
        + groupPieces(root) + Pieces{plainPiece(QStringLiteral(")"))};
}

QString LogicTreePreview::plainText(const Pieces& pieces)
{
    QString out;
    // No separator is added: the pieces carry their own blanks.
    for (const PreviewPiece& p : pieces)
        out += p.text;
    return out;
}

void LogicTreePreview::write(QTextDocument* document, const Pieces& pieces, const QColor& primary, const QColor& error)
{
    document->clear();
    QTextCursor cursor(document);
    for (const PreviewPiece& p : pieces) {
        // A new format for each piece, so that the weight, colour or glyph font of one does not
        // run on into the next.
        QTextCharFormat format;
        switch (p.kind) {
        case PreviewPiece::Glyph:
            // The codes are ordinary characters and become symbols through this font family.
            format.setFontFamilies({Fonts::glyphFamily()});
            break;
        case PreviewPiece::Operator:
            format.setFontWeight(700);
            format.setForeground(primary);
            break;
        case PreviewPiece::Denial:
            format.setFontWeight(700);
            format.setForeground(error);
            break;
        case PreviewPiece::Plain:
            break;
        }
        cursor.insertText(p.text, format);
    }
}

} // namespace orvelle
