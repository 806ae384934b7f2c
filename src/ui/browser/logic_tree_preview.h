#pragma once
// The search tree read as one sentence: conditions as short phrases with chart glyphs, joined by
// bold operator words, denials in the error colour, subgroups in parentheses. Written through text
// formats only, so tag or file text always shows literally.
#include "ui/browser/search_tree.h"

#include <QList>
#include <QString>

class QTextDocument;
class QColor;

namespace orvelle {

struct PreviewPiece {
    enum Kind { Plain, Glyph, Operator, Denial };
    Kind kind = Plain;
    QString text;
    bool operator==(const PreviewPiece& o) const { return kind == o.kind && text == o.text; }
};

class LogicTreePreview {
public:
    static QString heading();
    // The pieces of the whole tree: "Any horoscope" for an empty root, a denied root wrapped.
    static QList<PreviewPiece> pieces(const SearchNode& root);
    static QList<PreviewPiece> groupPieces(const SearchNode& group);
    static QList<PreviewPiece> conditionPieces(const Json& condition);
    // The pieces as plain text (glyph codes as they are), for reading and tests.
    static QString plainText(const QList<PreviewPiece>& pieces);
    // Writes the pieces into the document with the glyph font and the two emphasis colours.
    static void write(QTextDocument* document, const QList<PreviewPiece>& pieces, const QColor& primary,
                      const QColor& error);
};

} // namespace orvelle
