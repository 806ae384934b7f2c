#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The test harness itself: each process runs with a private home folder.
TEST(Harness, RunsWithPrivateHome)
{
    const QString home = QDir::homePath();
    EXPECT_FALSE(home.isEmpty());
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_NE(home, QStringLiteral("/root"));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(home));
}
