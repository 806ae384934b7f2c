#include "storage/ephemeris_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(EphemerisFiles, TheThirtySixFilesInCopyOrder)
{
    const QStringList& n = EphemerisFiles::names();
    ASSERT_EQ(n.size(), 36);
    EXPECT_EQ(n.mid(0, 7), (QStringList{"seas_00.se1", "semo_00.se1", "sepl_00.se1", "seas_06.se1",
                                        "semo_06.se1", "sepl_06.se1", "seplm06.se1"}));
    EXPECT_EQ(n[34], QStringLiteral("seplm48.se1"));
    EXPECT_EQ(n[35], QStringLiteral("sefstars.txt"));
    for (const QString& name : n)
        EXPECT_TRUE(QFileInfo(QDir(EphemerisFiles::packagedFolder()).filePath(name)).isFile()) << name.toStdString();
}

TEST(EphemerisFiles, CopiesOnlyMissingOrTruncatedFilesAndNeverOverwritesACompleteOne)
{
    QTemporaryDir dir;
    const QString src = EphemerisFiles::packagedFolder();
    const QString target = dir.filePath(QStringLiteral("support/ephe_files"));

    EXPECT_EQ(EphemerisFiles::install(src, target), EphemerisFiles::names());
    EXPECT_EQ(readAll(target + "/sepl_18.se1"), readAll(src + "/sepl_18.se1"));
    EXPECT_TRUE(EphemerisFiles::install(src, target).isEmpty());

    // An interrupted copy left half a file; a complete file of the same size that differs is
    // the user's or an older copy and stays.
    const QByteArray moon = readAll(src + "/semo_12.se1");
    writeFile(target + "/semo_12.se1", moon.left(moon.size() / 2));
    QByteArray stars = readAll(src + "/sefstars.txt");
    stars[0] = stars[0] == '#' ? '!' : '#';
    writeFile(target + "/sefstars.txt", stars);
    QFile::remove(target + "/seas_48.se1");

    EXPECT_EQ(EphemerisFiles::install(src, target), (QStringList{"semo_12.se1", "seas_48.se1"}));
    EXPECT_EQ(readAll(target + "/semo_12.se1"), moon);
    EXPECT_EQ(readAll(target + "/sefstars.txt"), stars);
    // No temporary file remains beside the data.
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 36);
}

TEST(EphemerisFiles, AMissingSourceFileIsAClearError)
{
    QTemporaryDir empty;
    try {
        EphemerisFiles::install(empty.path(), empty.filePath(QStringLiteral("out")));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("seas_00.se1"), std::string::npos) << e.what();
    }
}
