// A file written whole: the new bytes all there, or the earlier file as it was.
#include "core/errors.h"
#include "core/whole_file.h"
#include "support/full_disk.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvelle;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST(WholeFile, ReplacesTheFileOrLeavesItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    writeWholeFile(path, [] { return QByteArray("old"); });
    ASSERT_EQ(contents(path), QByteArray("old"));

    EXPECT_THROW(writeWholeFile(path, []() -> QByteArray { throw Error(QStringLiteral("no image")); }), Error);
    EXPECT_THROW(writeWholeFile(path, []() -> QByteArray { throw std::runtime_error("render"); }), std::runtime_error);
    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.png")}) << "no file left beside it";

    writeWholeFile(path, [] { return QByteArray("new"); });
    EXPECT_EQ(contents(path), QByteArray("new"));
}

TEST(WholeFile, APathThatCannotBeWrittenFailsBeforeAnythingIsMade)
{
    QTemporaryDir dir;
    bool made = false;
    EXPECT_THROW(writeWholeFile(dir.filePath(QStringLiteral("missing/chart.png")),
                                [&] {
                                    made = true;
                                    return QByteArray("bytes");
                                }),
                 Error);
    EXPECT_FALSE(made);
}

} // namespace

namespace {

// Below Qt's write buffer the bytes reach the disk only at the flush, which commit does not
// check in Qt 6.4: a full disk once left an empty file in place of the earlier one.
TEST(WholeFile, AFullDiskFailsAndKeepsTheEarlierFileByteForByte)
{
    const QByteArray earlier("the earlier export");
    const test::FullDisk disk({{QStringLiteral("export.xlsx"), earlier}});
    if (!disk.skipReason().isEmpty())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.path(QStringLiteral("export.xlsx"));
    for (const qsizetype size : {qsizetype(1), qsizetype(4000), qsizetype(16000), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(writeWholeFile(path, [&] { return QByteArray(size, 'x'); }), Error);
        EXPECT_EQ(test::fileBytes(path), earlier);
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("export.xlsx")}) << "nothing left beside it";
    }
}

} // namespace

namespace {

// A write the disk takes only in part sets no reason in Qt; the user was told "Unknown error".
TEST(WholeFile, AFullDiskFailsWithTheSystemsReason)
{
    const QByteArray earlier(3000, 'e');
    // Two pages free: a larger write goes in part, and its rest fails.
    const test::FullDisk disk({{QStringLiteral("export.xlsx"), earlier}}, 8192);
    if (!disk.skipReason().isEmpty())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QString path = disk.path(QStringLiteral("export.xlsx"));
    // Within Qt's write buffer (failing at the flush) and beyond it (failing at the write).
    for (const qsizetype size : {qsizetype(12000), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        try {
            writeWholeFile(path, [&] { return QByteArray(size, 'x'); });
            ADD_FAILURE() << "written on a full disk";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), noSpace);
        }
        EXPECT_EQ(test::fileBytes(path), earlier);
    }
}

} // namespace
