// File names made from chart names: one name, inside its folder, whatever the chart is called.
#include "core/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Covers the whole clean-up: characters replaced, ends trimmed, a stand-by name for an empty
// result, and the length limit.
TEST(SafeFileName, SeparatorsDotsControlsAndLengthAreMadeSafe)
{
    const QString long300(300, QChar(0x00C1)); // two bytes each in UTF-8
    struct Case {
        QString name;
        QString expected;
    };
    // Each bad character becomes one underscore, and so does each leading dot: "../x" turns into
    // two underscores for the dots and one for the slash. Dots further in stay, as the second row
    // shows. Blanks at both ends and a final dot are dropped, and a name with nothing else left
    // becomes "chart".
    const Case cases[] = {
        {QStringLiteral("../x"), QStringLiteral("___x.pdf")},
        {QStringLiteral("../../escaped-share"), QStringLiteral("___.._escaped-share.pdf")},
        {QStringLiteral("a/b"), QStringLiteral("a_b.pdf")},
        {QStringLiteral("a\\b"), QStringLiteral("a_b.pdf")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden.pdf")},
        {QStringLiteral(".."), QStringLiteral("chart.pdf")},
        {QStringLiteral(""), QStringLiteral("chart.pdf")},
        {QStringLiteral(" \t "), QStringLiteral("chart.pdf")},
        {QStringLiteral("Anna\nBéla\x01"), QStringLiteral("Anna_Béla_.pdf")},
        {QStringLiteral("Tranzit 12:30 <Győr>?"), QStringLiteral("Tranzit 12_30 _Győr__.pdf")},
        {QStringLiteral(" Ágnes. "), QStringLiteral("Ágnes.pdf")},
        {long300, QString(90, QChar(0x00C1)) + QStringLiteral(".pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(safeFileName(c.name, QStringLiteral("pdf")), c.expected);
    }
    // A character outside the basic plane is never cut in half.
    const QString clefs = QString(200, QLatin1Char('x')).left(179) + QString::fromUcs4(U"\U0001D11E\U0001D11E");
    // The 179 bytes of x leave room for one more byte, but a clef needs four, so the cut has to
    // fall before it.
    const QString cut = safeFileName(clefs);
    EXPECT_LE(cut.toUtf8().size(), 180);
    // In UTF-16 a clef is a surrogate pair; a high surrogate at the end would be its first half
    // alone.
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // The third argument replaces "chart" as the stand-by name, and an empty suffix adds no dot.
    EXPECT_EQ(safeFileName(QString(), {}, QStringLiteral("export")), QStringLiteral("export"));
}

TEST(SafeFileName, ThePathAlwaysLiesDirectlyInItsFolder)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/share");
    for (const QString& name : {QStringLiteral("../../escaped-share"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("..\\..\\x"), QStringLiteral(".")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = safeFilePath(folder, name, QStringLiteral("pdf"));
        // absolutePath() is the path without its last part, so a separator left in the name would
        // show up here as a different folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
        EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf")));
    }
}

} // namespace
