/*
 * Checks the logging categories, one for each layer, and the rules that switch them. Each check
 * runs under a LogCapture, which applies its rules when built, collects the program's lines while
 * it lives and puts the earlier rules back when destroyed. Its scope therefore decides which lines
 * are seen and which rules are in force.
 */
#include "core/db.h"
#include "core/log.h"
#include "support/log_capture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(Log, EveryLayerHasItsCategoryWithInfoOnAndDebugOff)
{
    test::LogCapture capture(QString{}); // the defaults
    const QLoggingCategory* categories[] = {&lcCore(), &lcCalc(), &lcStorage(), &lcWheel(),
                                            &lcUi(),   &lcIo(),   &lcOnline()};
    QStringList names;
    for (const QLoggingCategory* c : categories) {
        SCOPED_TRACE(c->categoryName());
        names << QString::fromLatin1(c->categoryName());
        EXPECT_TRUE(c->isWarningEnabled());
        EXPECT_TRUE(c->isInfoEnabled());
        EXPECT_FALSE(c->isDebugEnabled());
    }
    EXPECT_EQ(names, (QStringList{"orvelle.core", "orvelle.calc", "orvelle.storage", "orvelle.wheel", "orvelle.ui",
                                  "orvelle.io", "orvelle.online"}));
}

TEST(Log, RulesTurnALayersLinesOnAndOff)
{
    // The folder must be set up first, since the expected line contains it.
    DB::initPath();
    const QString open = QStringLiteral("Open: ") + DB::folder() + QStringLiteral(" -> scratch.db");
    struct Case {
        const char* rules;
        bool coreInfo;
        bool storageInfo;
        bool debug;
    };
    const Case cases[] = {
        {"", true, true, false},
        {"orvelle.core.info=false", false, true, false},
        {"orvelle.storage=false", true, false, false},
        {"orvelle.*.debug=true", true, true, true},
        {"orvelle.*=false", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        // Built anew for each case, so neither rules nor lines carry over to the next.
        test::LogCapture capture(QString::fromLatin1(c.rules));
        DB::open(QStringLiteral("scratch.db"));
        qCInfo(lcStorage) << "storage line";
        qCDebug(lcCore) << "debug line";
        // DB::open() writes this line under the core category, not storage, so it follows the core
        // rules.
        EXPECT_EQ(capture.lines.contains(open), c.coreInfo) << capture.lines.join('\n').toStdString();
        EXPECT_EQ(capture.lines.contains(QStringLiteral("storage line")), c.storageInfo);
        EXPECT_EQ(capture.lines.contains(QStringLiteral("debug line")), c.debug);
    }
    // Opening the database leaves a file on disk, which is removed once after all cases.
    QFile::remove(DB::path(QStringLiteral("scratch.db")));
}

TEST(Log, ACaptureKeepsOnlyTheProgramsLinesAndRestoresTheRulesAfter)
{
    {
        // Without an argument the capture lets debug lines through, which are off by default. The
        // qInfo() line goes to Qt's default category and must not be kept.
        test::LogCapture capture;
        qCDebug(lcWheel) << "wheel debug";
        qInfo() << "not ours";
        EXPECT_EQ(capture.lines, QStringList{QStringLiteral("wheel debug")});
    }
    // Has to stand outside the block: only the capture's destructor turns debug off again.
    EXPECT_FALSE(lcWheel().isDebugEnabled());
}
