// The chart notes editor on a real chart: typing stores HTML and marks the chart modified,
// glyph runs round-trip in their stored style form, and a note never reads a local file.
#include "ui_support.h"

#include "support/chart_database.h"

#include "storage/horoscope_manager.h"
#include "ui/editing/notes_page.h"
#include "wheel/fonts.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Notes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is reached through static calls and outlives a test, so it is reset both
        // here and in TearDown; a chart left open by one test would otherwise still be open in the
        // next.
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
    }
    void TearDown() override
    {
        // The page is a child of the host, so it goes with the window while its chart is still
        // open; leftover events run before the manager is reset.
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    RadixHoroscopePtr chart(const QString& note = {})
    {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.note = note;
        auto c = std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o);
        HoroscopeManager::open(c);
        settle();
        // Cleared once the opening has settled, so a mark found later in a test comes from the
        // notes page and not from the opening.
        c->isModified = false;
        return c;
    }
    NotesPage* page(const RadixHoroscopePtr& c)
    {
        // Replaces the host, so a second call in one test deletes the first page.
        host = hostWindow(900, 700);
        auto* p = new NotesPage(c, host.get());
        p->resize(900, 700);
        p->show();
        settle();
        return p;
    }
    std::unique_ptr<QWidget> host;
};

QString fontAt(QTextEdit* e, int position)
{
    QTextCursor c(e->document());
    // A cursor without a selection gives the format of the character before it, hence the step of
    // one: for position 2 in "abx" it stands at 3 and reads the x. With no font family set the
    // result is empty.
    c.setPosition(position + 1);
    return c.charFormat().fontFamilies().toStringList().value(0);
}

} // namespace

TEST_F(Notes, OneTypedLetterStoresHtmlMarksModifiedAndAnnounces)
{
    const auto c = chart();
    auto* p = page(c);
    EXPECT_TRUE(p->editor()->document()->isEmpty());
    int announced = 0;
    ScopedSubscription sub = HoroscopeManager::onChange().listen([&](const HoroscopePtr& h) {
        if (h == c)
            ++announced;
    });
    QTest::keyClick(p->editor(), Qt::Key_X);
    EXPECT_TRUE(c->isModified);
    EXPECT_TRUE(c->note.startsWith(QStringLiteral("<p"))) << c->note.toStdString();
    EXPECT_TRUE(c->note.contains(QStringLiteral(">x</p>"))) << c->note.toStdString();
    // QTextDocument exports HTML as a whole document with a head; the stored note has to be the
    // paragraphs alone.
    EXPECT_FALSE(c->note.contains(QStringLiteral("<head")));
    ASSERT_TRUE(waitFor([&] { return announced >= 1; }));
}

TEST_F(Notes, GlyphRunsLoadInTheChartFontAndAreStoredInTheStyleForm)
{
    // Two runs in one string, the first with a line break inside: a match that ran on to the last
    // closing tag or stopped at the break would fail here.
    EXPECT_EQ(NotesPage::preprocessHtml(QStringLiteral("<p>a<span class=\"ql-font-Orvel\">x\ny</span>b<span class=\"ql-font-Orvel\">z</span></p>")),
              QStringLiteral("<p>a<span style=\"font-family: Orvel\">x\ny</span>b<span style=\"font-family: Orvel\">z</span></p>"));
    // Other attributes make it another tag.
    const QString other = QStringLiteral("<span class=\"ql-font-Orvel\" id=\"q\">x</span>");
    EXPECT_EQ(NotesPage::preprocessHtml(other), other);

    const auto c = chart(QStringLiteral("<p>ab<span class=\"ql-font-Orvel\">x</span></p>"));
    auto* p = page(c);
    EXPECT_EQ(p->editor()->toPlainText(), QStringLiteral("abx"));
    EXPECT_EQ(fontAt(p->editor(), 2), Fonts::glyphFamily());
    EXPECT_NE(fontAt(p->editor(), 0), Fonts::glyphFamily());
    EXPECT_FALSE(c->isModified);
    // The key lands before the a, outside the glyph run. It is there to make the page write the
    // note again, which turns the loaded class form into the style form.
    p->editor()->moveCursor(QTextCursor::Start);
    QTest::keyClick(p->editor(), Qt::Key_Q);
    EXPECT_TRUE(c->note.contains(QStringLiteral("<span style=\"font-family: Orvel\">x</span>"))) << c->note.toStdString();
}

TEST_F(Notes, AGlyphButtonInsertsInTheChartFontAndTypingGoesOnInTheNormalFont)
{
    const auto c = chart();
    auto* p = page(c);
    QTest::keyClicks(p->editor(), "abcd");
    QTextCursor cursor = p->editor()->textCursor();
    cursor.setPosition(2);
    p->editor()->setTextCursor(cursor);
    QTest::mouseClick(p->findChild<QToolButton*>(QStringLiteral("glyph_a")), Qt::LeftButton);
    QTest::keyClick(p->editor(), Qt::Key_Z);
    EXPECT_EQ(p->editor()->toPlainText(), QStringLiteral("abazcd"));
    // The click at position 2 put the glyph there and moved the cursor on, so the z stands at 3.
    EXPECT_EQ(fontAt(p->editor(), 2), Fonts::glyphFamily());
    EXPECT_NE(fontAt(p->editor(), 3), Fonts::glyphFamily());
    EXPECT_TRUE(c->note.contains(QStringLiteral("<span style=\"font-family: Orvel\">a</span>"))) << c->note.toStdString();

    // With a range selected the glyph goes before it and the range stays.
    cursor.setPosition(4);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    p->editor()->setTextCursor(cursor);
    QTest::mouseClick(p->findChild<QToolButton*>(QStringLiteral("glyph_M")), Qt::LeftButton);
    EXPECT_EQ(p->editor()->toPlainText(), QStringLiteral("abazMcd"));
    // The selection ran from 4 to 6; the M went in at 4, so the same letters now lie from 5 to 7.
    EXPECT_EQ(p->editor()->textCursor().selectedText(), QStringLiteral("cd"));
}

TEST_F(Notes, ANoteReadsNoLocalFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture must really exist, or a note that did read files would pass as well.
    ASSERT_TRUE(image.save(path));
    const QString url = QUrl::fromLocalFile(path).toString();
    const auto c = chart(QStringLiteral("<p>x<img src=\"%1\"><img src=\"%2\"></p>").arg(url, path));
    auto* p = page(c);
    p->editor()->viewport()->repaint();
    settle();
    for (const QString& name : {url, path}) {
        const QVariant loaded = p->editor()->document()->resource(QTextDocument::ImageResource, QUrl(name));
        const QImage shown = loaded.value<QImage>();
        // Sizes are compared because a placeholder picture is acceptable: a result of 40 by 30
        // would mean the file was read.
        EXPECT_NE(shown.size(), image.size()) << name.toStdString();
    }
}
