// The search tree read as a sentence.
#include "ui/browser/logic_tree_preview.h"
#include "ui/ui_test_support.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace orvelle {
namespace {

// The tree is local and dies with this call, so the pieces returned must not refer to its nodes.
QList<PreviewPiece> piecesOf(const char* logic)
{
    SearchTree tree;
    tree.importJson(QString::fromUtf8(logic));
    return LogicTreePreview::pieces(*tree.root());
}

QString textOf(const char* logic) { return LogicTreePreview::plainText(piecesOf(logic)); }

TEST(LogicTreePreview, PhrasesOfEachKind)
{
    test::useLanguage("hu");
    struct Case {
        const char* logic;
        const char* text;
    };
    // An empty root reads as any horoscope even when negated, while an empty nested group reads as
    // "(—)". A null planet or house reads as "any", but a null inHouse of a house lord gives "∅"
    // and a null tag a bare "#". Codes that are not known give "?".
    const Case cases[] = {
        {R"({"conditions":[]})", "Bármelyik horoszkóp"},
        {R"({"negate":true,"conditions":[]})", "Bármelyik horoszkóp"},
        {R"({"conditions":[{"type":"planetInHouse","planet":"A","house":1}]})", "A → I. ház"},
        {R"({"operator":"OR","conditions":[{"type":"planetInZodiac","planet":"A","zodiac":"b"},
            {"type":"planetInDecade","planet":null,"decade":"$"}]})", "A → b VAGY Bármelyik bolygó → $"},
        {R"({"conditions":[{"type":"housePosition","house":null,"zodiac":"c"},
            {"type":"houseInDecade","house":10,"decade":"z"}]})", "Bármelyik ház → c ÉS X. ház → ?"},
        {R"({"conditions":[{"type":"planetAspect","planet1":"A","planet2":"B","aspect":""}]})", "A  B"},
        {R"({"conditions":[{"type":"houseLordInHouse","lordOf":10,"inHouse":null}]})", "10. → ∅."},
        {R"({"conditions":[{"type":"houseRange","house":null,"mode":"gt","fromZodiac":"b","fromDeg":12}]})",
         "Bármelyik ház: > b 12°"},
        {R"({"conditions":[{"type":"planetRange","planet":"C","fromZodiac":"l","fromDeg":20,"toZodiac":"a","toDeg":5}]})",
         "C: l 20° - a 5°"},
        {R"({"conditions":[{"type":"tag","tag":null},{"type":"aspectPattern","pattern":"nope"},
            {"type":"aspectPattern","pattern":"tkvadrat"}]})", "# ÉS ? ÉS T-kvadrát"},
        {R"({"conditions":[{"type":"tag","tag":"a","negate":true},{"negate":true,"conditions":[]}]})",
         "NEM #a ÉS NEM (—)"},
        {R"({"negate":true,"conditions":[{"type":"tag","tag":"a"}]})", "NEM (#a)"},
        // An unknown planet code shows "?" instead of failing.
        {R"({"conditions":[{"type":"planetInHouse","planet":"x'); DROP","house":40}]})", "? → ?"},
    };
    for (const Case& c : cases) {
        // The cases share one EXPECT line, so the trace is what tells which document failed.
        SCOPED_TRACE(c.logic);
        EXPECT_EQ(textOf(c.logic), QString::fromUtf8(c.text));
    }
    // The same functions now answer in English, so the phrases follow the language set at the time
    // of the call. The Hungarian table has to run before this switch.
    test::useLanguage("en");
    EXPECT_EQ(textOf(R"({"operator":"OR","conditions":[{"type":"planetInHouse","planet":"A","house":4},
        {"type":"tag","tag":"x","negate":true}]})"), "A → IV. house OR NO #x");
    EXPECT_EQ(textOf(R"({"conditions":[]})"), "Any horoscope");
}

// Checks the split into kinds that plainText() flattens: planet and sign codes are glyphs, the
// operator and the denial have kinds of their own, and a tag stays one plain piece even if it
// looks like HTML.
TEST(LogicTreePreview, PieceKindsAndLiteralMarkup)
{
    test::useLanguage("en");
    const QList<PreviewPiece> pieces =
        piecesOf(R"({"conditions":[{"type":"planetInZodiac","planet":"A","zodiac":"b"},
            {"type":"tag","tag":"<img src=x><b>bold</b>","negate":true}]})");
    const QList<PreviewPiece> expected = {{PreviewPiece::Glyph, "A"},        {PreviewPiece::Plain, " → "},
                                          {PreviewPiece::Glyph, "b"},        {PreviewPiece::Operator, " AND "},
                                          {PreviewPiece::Denial, "NO "},     {PreviewPiece::Plain, "#<img src=x><b>bold</b>"}};
    EXPECT_EQ(pieces, expected);
    // Writing to a document is the step where markup could take effect: read as HTML, the tag
    // would lose its "<b>" and "<img>" and the plain text would no longer match. The two colors do
    // not show in plain text and are not checked.
    QTextDocument doc;
    LogicTreePreview::write(&doc, pieces, Qt::blue, Qt::red);
    EXPECT_EQ(doc.toPlainText(), "A → b AND NO #<img src=x><b>bold</b>");
}

} // namespace
} // namespace orvelle
