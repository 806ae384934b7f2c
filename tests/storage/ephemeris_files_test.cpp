#include "storage/ephemeris_files.h"
#include "storage_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvelle;
using orvelle::test::readAll;

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

// Every data file the package installs, B.C. blocks included: a body without its file would come
// from the library's analytical theory, and before 3000 B.C. would not compute at all.
TEST(EphemerisFiles, EveryDataFileOfThePackageInCopyOrder)
{
    const QStringList& n = EphemerisFiles::names();
    ASSERT_EQ(n.size(), 55);
    EXPECT_EQ(n.mid(0, 9), (QStringList{"seas_00.se1", "semo_00.se1", "sepl_00.se1", "seas_06.se1", "semo_06.se1",
                                        "sepl_06.se1", "seasm06.se1", "semom06.se1", "seplm06.se1"}));
    EXPECT_EQ(n.mid(51), (QStringList{"seasm54.se1", "semom54.se1", "seplm54.se1", "sefstars.txt"}));
    const QDir packaged(EphemerisFiles::packagedFolder());
    for (const QString& name : n)
        EXPECT_TRUE(QFileInfo(packaged.filePath(name)).isFile()) << name.toStdString();
    for (const QString& name : packaged.entryList({QStringLiteral("*.se1")}, QDir::Files))
        EXPECT_TRUE(n.contains(name)) << name.toStdString() << " is not shipped";

    // A period is one era's block: the B.C. files of a century are not those after the era.
    EXPECT_EQ(EphemerisFiles::period(QStringLiteral("semom06.se1")),
              (QStringList{"semom06.se1", "seasm06.se1", "seplm06.se1"}));
    EXPECT_EQ(EphemerisFiles::period(QStringLiteral("sepl_06.se1")),
              (QStringList{"sepl_06.se1", "seas_06.se1", "semo_06.se1"}));
}

// Only the data files, not their records or what was kept aside.
QStringList dataFiles(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (EphemerisFiles::names().contains(name))
            out << name;
    return out;
}

QStringList keptAsideIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(EphemerisFiles, CopiesWhatIsMissingAndRepairsEveryKindOfDamageKeepingTheDamagedCopy)
{
    QTemporaryDir dir;
    const QString src = EphemerisFiles::packagedFolder();
    const QString target = dir.filePath(QStringLiteral("support/ephe_files"));

    EXPECT_EQ(EphemerisFiles::install(src, target), EphemerisFiles::names());
    EXPECT_EQ(readAll(target + "/sepl_18.se1"), readAll(src + "/sepl_18.se1"));
    EXPECT_TRUE(EphemerisFiles::install(src, target).isEmpty());

    // Cut short; the same size with one byte changed past the header (positions would shift
    // silently); random bytes; a folder in its place; deleted.
    const QByteArray moon = readAll(src + "/semo_12.se1");
    writeFile(target + "/semo_12.se1", moon.left(moon.size() / 2));
    QByteArray planets = readAll(src + "/sepl_18.se1");
    planets[planets.size() / 2] = char(planets[planets.size() / 2] ^ 0x5a);
    writeFile(target + "/sepl_18.se1", planets);
    QByteArray noise(int(QFileInfo(src + "/sefstars.txt").size()), Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    writeFile(target + "/sefstars.txt", noise);
    QFile::remove(target + "/seas_06.se1");
    ASSERT_TRUE(QDir().mkpath(target + "/seas_06.se1/inside"));
    QFile::remove(target + "/seas_48.se1");

    QStringList aside;
    EXPECT_EQ(EphemerisFiles::install(src, target, &aside),
              (QStringList{"seas_06.se1", "semo_12.se1", "sepl_18.se1", "seas_48.se1", "sefstars.txt"}));
    for (const QString& name : EphemerisFiles::names())
        ASSERT_EQ(readAll(target + "/" + name), readAll(src + "/" + name)) << name.toStdString();
    EXPECT_EQ(aside.size(), 4);
    EXPECT_EQ(keptAsideIn(target).size(), 4);
    for (const QString& kept : aside)
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(aside[0] + "/inside").isDir()) << "the folder is kept with what it held";
    EXPECT_EQ(dataFiles(target).size(), EphemerisFiles::names().size());
    EXPECT_TRUE(EphemerisFiles::install(src, target).isEmpty());

    // A copy made before records were kept is checked against the source once, then recorded.
    for (const QString& name : EphemerisFiles::names())
        QFile::remove(target + "/" + name + ".shipped");
    EXPECT_TRUE(EphemerisFiles::install(src, target).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target + "/sepl_18.se1.shipped"));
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
