#include "wheel/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>

namespace orvelle {
namespace {

struct GlyphRow {
    const char* what;
    QString letters;
};

// Every letter that draws a symbol in the glyph font.
const QList<GlyphRow>& glyphRows()
{
    static const QList<GlyphRow> rows = {
        {"planets", QStringLiteral("ABCDEFGHIJKL")},
        {"true nodes", QStringLiteral("yz")},
        {"signs", QStringLiteral("abcdefghijkl")},
        {"decans", QStringLiteral("!\"#$%&'()*+,")},
        {"aspects", QStringLiteral("MNOPRSTVW")},
        {"parallels", QStringLiteral("XY")},
        {"axes", QStringLiteral("nopq")},
        {"motion and direction marks", QStringLiteral("sruZ")},
    };
    return rows;
}

QString allLetters()
{
    QString all;
    for (const GlyphRow& row : glyphRows())
        all += row.letters;
    return all;
}

QRawFont glyphFont(qreal pixelSize)
{
    QFont font(Fonts::glyphFamily());
    font.setPixelSize(int(pixelSize));
    return QRawFont::fromFont(font);
}

QPainterPath outlineOf(const QRawFont& raw, QChar letter)
{
    const QList<quint32> ids = raw.glyphIndexesForString(QString(letter));
    return ids.isEmpty() ? QPainterPath() : raw.pathForGlyph(ids.first());
}

class FontsTest : public ::testing::Test {
protected:
    // As the program starts them: registered on a thread of their own first, which is done
    // before the test's application object goes.
    void SetUp() override
    {
        Fonts::readSystemConfig();
        Fonts::prepare();
        ASSERT_TRUE(Fonts::load());
        Fonts::waitForPrepare();
    }
};

TEST_F(FontsTest, BothFamiliesResolveWithTheWeightsTheTextUses)
{
    EXPECT_TRUE(Fonts::load()); // a second call is harmless
    EXPECT_EQ(QFontInfo(QFont(Fonts::glyphFamily())).family(), QStringLiteral("Orvel"));
    EXPECT_EQ(QFontInfo(QFont(Fonts::textFamily())).family(), QStringLiteral("Poppins"));

    for (QFont::Weight weight : {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        SCOPED_TRACE(int(weight));
        QFont font(Fonts::textFamily());
        font.setWeight(weight);
        EXPECT_EQ(QRawFont::fromFont(font).weight(), int(weight));
    }
}

TEST_F(FontsTest, EveryVocabularyLetterHasItsOwnSymbol)
{
    const QRawFont raw = glyphFont(100);
    ASSERT_EQ(raw.familyName(), QStringLiteral("Orvel"));
    const QString letters = allLetters();
    QList<QPainterPath> outlines;
    for (QChar letter : letters) {
        SCOPED_TRACE(QString(letter).toStdString());
        EXPECT_TRUE(raw.supportsCharacter(letter));
        outlines << outlineOf(raw, letter);
        EXPECT_FALSE(outlines.last().isEmpty());
    }
    // A letter mapped to another letter's symbol shows up as two equal outlines.
    for (int i = 0; i < letters.size(); ++i)
        for (int j = i + 1; j < letters.size(); ++j)
            EXPECT_NE(outlines[i], outlines[j]) << "'" << QString(letters[i]).toStdString() << "' and '"
                                                << QString(letters[j]).toStdString() << "' draw the same";
}

TEST_F(FontsTest, SymbolsShareOneSizeAndAreCentredInTheLine)
{
    const qreal size = 100;
    const QRawFont raw = glyphFont(size);
    // Every symbol is centred on the middle of the line box, so a glyph centred on a point
    // has its own centre there, and symbols set side by side line up.
    const qreal lineMiddle = (raw.descent() - raw.ascent()) / 2; // y grows downwards from the baseline
    for (const GlyphRow& row : glyphRows()) {
        for (QChar letter : row.letters) {
            SCOPED_TRACE(std::string(row.what) + " '" + QString(letter).toStdString() + "'");
            const QRectF box = outlineOf(raw, letter).boundingRect();
            EXPECT_NEAR(box.center().y(), lineMiddle, 0.02 * size);
            EXPECT_GE(qMax(box.width(), box.height()), 0.55 * size);
            EXPECT_LE(box.height(), 0.72 * size);
            // Inside the line box and the advance, so neighbours and lines never collide.
            EXPECT_GE(box.top(), -raw.ascent());
            EXPECT_LE(box.bottom(), raw.descent());
            const QList<quint32> ids = raw.glyphIndexesForString(QString(letter));
            EXPECT_LE(box.right(), raw.advancesForGlyphIndexes(ids).first().x());
            EXPECT_GE(box.left(), 0);
        }
    }
}

TEST_F(FontsTest, DecanGlyphsDifferFromTheirSignsButKeepTheirSize)
{
    const QRawFont raw = glyphFont(100);
    for (int i = 0; i < 12; ++i) {
        const QChar sign(u'a' + i), decan(u'!' + i);
        SCOPED_TRACE(QString(sign).toStdString());
        const QRectF signBox = outlineOf(raw, sign).boundingRect();
        const QRectF decanBox = outlineOf(raw, decan).boundingRect();
        EXPECT_NEAR(decanBox.width(), decanBox.height(), 1.0); // the ring
        EXPECT_NEAR(decanBox.center().y(), signBox.center().y(), 2.0);
    }
}

// Draws every glyph large, one row per kind, on a line grid: the sheet a person looks at
// after changing the font. Set ORVELLE_GLYPH_SHEET to a file name to keep it.
TEST_F(FontsTest, GlyphSheetDrawsEveryGlyphInsideItsCell)
{
    const int size = 96, cell = 120, margin = 20;
    QFont font(Fonts::glyphFamily());
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    QImage sheet(margin * 2 + cell * 14, margin * 2 + cell * glyphRows().size(), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    int rowIndex = 0;
    for (const GlyphRow& row : glyphRows()) {
        const qreal top = margin + rowIndex++ * cell;
        const qreal baseline = top + (cell - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(QColor(0xF0, 0xA0, 0xA0));
        painter.drawLine(QPointF(0, baseline), QPointF(sheet.width(), baseline));
        for (int i = 0; i < row.letters.size(); ++i) {
            const QRectF box(margin + i * cell, top, cell, cell);
            painter.setPen(QColor(0xD0, 0xD0, 0xD0));
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, QString(row.letters[i]));
        }
    }
    painter.end();

    // Nothing is clipped: no ink touches the cells' inner edge.
    for (int r = 0; r < glyphRows().size(); ++r) {
        for (int i = 0; i < glyphRows()[r].letters.size(); ++i) {
            const QRect box(margin + i * cell, margin + r * cell, cell, cell);
            int ink = 0;
            bool edge = false;
            for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
                for (int x = box.left() + 2; x < box.right() - 1; ++x)
                    if (qGray(sheet.pixel(x, y)) < 96) {
                        ++ink;
                        edge |= x <= box.left() + 3 || x >= box.right() - 3 || y <= box.top() + 3
                            || y >= box.bottom() - 3;
                    }
            SCOPED_TRACE(QString(glyphRows()[r].letters[i]).toStdString());
            EXPECT_GT(ink, 100);
            EXPECT_FALSE(edge);
        }
    }

    QTemporaryDir dir;
    const QByteArray keep = qgetenv("ORVELLE_GLYPH_SHEET");
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("glyphs.png")) : QString::fromLocal8Bit(keep);
    EXPECT_TRUE(sheet.save(file));
}

} // namespace
} // namespace orvelle
