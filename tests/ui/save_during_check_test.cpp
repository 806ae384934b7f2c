// Ctrl+S while the chart database is not vouched for (another program changed it since this
// program found it sound) read the whole file through SQLite's check on the window's thread: most
// of a second at 50,000 charts. The check runs beside the window now; the save says that it waits
// for it, and is made, and said so, once the check has found the file sound.
#include "open_charts_support.h"

#include "core/db.h"
#include "storage/horoscope_store.h"
#include "ui/navigation/chart_actions.h"
#include "ui/widgets/overlays/toast.h"

#include <filesystem>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class SaveBesideTheCheck : public MainPageWindow {
protected:
    QStringList toastTitles() const
    {
        QStringList titles;
        for (Toast* t : root->findChildren<Toast*>())
            titles << t->title();
        return titles;
    }

    // A stored chart open in a file larger than one the window checks within a frame, which
    // another program then changed: the file is no longer the one this program found sound.
    RadixHoroscopePtr openInAFileChangedByAnotherProgram()
    {
        useLanguage(QStringLiteral("en"));
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Large");
        o.note = QString(3 << 20, QLatin1Char('n'));
        RadixHoroscope::save(std::make_shared<RadixHoroscope>(ChartDateTime(1970, 1, 1, 12, 0), std::move(o)));
        start();
        const RadixHoroscopePtr chart = openChart(QStringLiteral("Mine"));
        RadixHoroscope::save(chart);
        settle();
        for (Toast* t : root->findChildren<Toast*>())
            delete t;
        const std::filesystem::path file(QFile::encodeName(DB::path(DB::horoscopesFile)).toStdString());
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
        return chart;
    }
};

TEST_F(SaveBesideTheCheck, CtrlSOnAFileChangedByAnotherProgramWaitsForTheCheckBesideTheWindow)
{
    const RadixHoroscopePtr chart = openInAFileChangedByAnotherProgram();
    ManualToastTimer toasts(root.get());
    ASSERT_FALSE(HoroscopeStore::vouchedNow());
    chart->dateTime = chart->dateTime.addSecs(60);
    chart->isModified = true;
    const ChartDateTime stepped = chart->dateTime;
    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(chart->isModified) << "the key returned before the file was read";
    settle();
    EXPECT_EQ(toastTitles(), QStringList{orvelle::SaveDuringCheck::waitNotice()});

    ASSERT_TRUE(waitFor([&] { return !chart->isModified; }));
    settle();
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("Saved!")));
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, stepped);
    EXPECT_TRUE(HoroscopeStore::vouchedNow()) << "found sound beside the window, and saved into";
}

// At exit no worker is left to run the check a waiting save meets: the save was kept waiting and
// lost with the program. The exit runs the check itself and makes the save.
TEST_F(SaveBesideTheCheck, ASaveWaitingForTheCheckAtExitIsMadeBeforeTheProgramEnds)
{
    const RadixHoroscopePtr chart = openInAFileChangedByAnotherProgram();
    chart->dateTime = chart->dateTime.addSecs(60);
    chart->isModified = true;
    EXPECT_FALSE(ChartActions::save(root.get(), chart)) << "waits for the check";
    ASSERT_TRUE(ChartActions::savesWait());

    // The event loop has ended: the check's worker never starts.
    ChartActions::makeWaitingSaves();
    EXPECT_FALSE(ChartActions::savesWait());
    EXPECT_FALSE(chart->isModified);
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, chart->dateTime);
    settle();
}

} // namespace
