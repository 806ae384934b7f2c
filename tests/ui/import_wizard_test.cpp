// The import wizard driven with real clicks: a format, a folder, the charts read, the save.
#include "calc/calc.h"
#include "calc/threads.h"
#include "core/db.h"
#include "core/json.h"
#include "io/byte_writer.h"
#include "storage/chart_list_query.h"
#include "storage/chart_list_reader.h"
#include "storage/derived_rows.h"
#include "storage/events.h"
#include "support/chart_database.h"
#include "support/qt_print.h"
#include "ui/browser/browser_support.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/import/import_chart_list.h"
#include "ui/import/import_horoscopes_page.h"
#include "ui/import/import_step_indicator.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <atomic>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Three good records and one whose latitude no place has.
const char* kList = "Anna,1980,1,2,3,4,47,30,19,2,x,1,első,,Nő\r\n"
                    "Béla,1981,2,3,4,5,46,0,18,0,x,1,második\r\n"
                    "Rossz hely,1982,3,4,5,6,95,0,18,0,x,1,harmadik\r\n"
                    "Cili,1983,4,5,6,7,47,0,21,0,x,1,negyedik\r\n";

// Runs its action when an event of the user's kind reaches it.
class OnUserEvent : public QObject {
public:
    // Has to be set before an event of that kind is delivered: calling an empty std::function
    // throws std::bad_function_call.
    std::function<void()> action;

protected:
    bool event(QEvent* e) override
    {
        // Everything but QEvent::User keeps QObject's own handling, so timers and deferred
        // deletion work as on any other object.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        action();
        return true;
    }
};

// Each test gets a fresh fixture: its own chart store, its own folder with two .ast files, and a
// page already on screen at the formats step. The page asks for its folder and its zones through
// callbacks into the fixture, so a test steers it by assigning `picked` or `zones`.
class ImportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the page is made, as the texts compared in the tests are Hungarian;
        // EnglishTexts switches the language and then makes a second page.
        useLanguage("hu");
        useDefaultSettings();
        freshChartDatabase();
        // The text goes through Latin-2 because it holds "ő", which Latin-1 does not have.
        folder.write(QStringLiteral("lista.ast"), ByteWriter().latin2(QString::fromUtf8(kList)));
        // An empty file one level down: it shows that subfolders are searched too, and it gives
        // the scan its one unreadable file.
        folder.write(QStringLiteral("sub/ures.ast"), QByteArray());
        zones = fixedZone(QStringLiteral("Europe/Budapest"));
        picked = folder.path();
        page = makePage();
        page->resize(900, 800);
        // A fatal failure in SetUp makes the framework skip the test's body, so the tests can take
        // a visible page for granted.
        ASSERT_TRUE(showActive(*page));
    }
    // The page goes while `picked` and `zones` are still there for its callbacks. Destroying it
    // joins its worker, which may be inside a zone lookup.
    void TearDown() override { page.reset(); }

    // The page picks the folder `picked` and looks zones up through `zones`.
    std::unique_ptr<ImportHoroscopesPage> makePage()
    {
        // Both callbacks capture `this` and read the members when they are called, not when the
        // page is made. A test can therefore change the folder or the zones after SetUp and the
        // existing page follows.
        return std::make_unique<ImportHoroscopesPage>(
            nullptr, [this](QWidget*, const QString&, const QString&) { return std::optional<QString>(picked); },
            [this](const GeoPosition& at) { return zones(at); });
    }

    // A failed assertion returns from this helper only; the test that called it carries on with
    // its next line.
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Format, folder and read, up to the charts step.
    void readFolder()
    {
        // Steps count from 0: formats, folder, charts, success. The first format is the .AST one,
        // so a test that comes through here must have `picked` name a folder with an .ast file in
        // it; without one the read ends in an error on step 1 and the wait below fails.
        click(page->formatButtons().first());
        ASSERT_EQ(page->step(), 1);
        click(page->chooseFolderButton());
        click(page->readButton());
        // The read runs on a worker thread and its answer comes through the event loop, so the
        // wait has to keep that loop turning instead of blocking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    }

    // `row` is a row of the list's model. The imported charts come first, in the order of
    // result()->charts, so for them row and chart index are the same number.
    void clickCheckBox(int row)
    {
        QListView* list = page->chartList();
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolling comes before the rectangle is asked for: visualRect depends on the scroll
        // position, and a row out of view would put the click outside the viewport.
        list->scrollTo(index);
        const QRect box = ImportChartDelegate::checkBoxRect(list->visualRect(index));
        // The click goes to the viewport, not to the list, because visualRect is in viewport
        // coordinates and an item view takes its mouse events there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

    // An accessible name is the format's name, a line break, then its extension. Matching the line
    // break as well keeps a name from matching a longer one that merely starts with it.
    void chooseFormat(const QString& name)
    {
        for (QPushButton* b : page->formatButtons())
            if (b->accessibleName().startsWith(name + u'\n'))
                return click(b);
        FAIL() << name.toStdString();
    }

    // Counts through a connection of its own, so it sees the rows that were committed and not what
    // the page believes it stored.
    int storedCharts()
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
    }

    FixtureFolder folder;
    QString picked;
    // Called on the reading thread, so it may be replaced only while no read is running, and what
    // a replacement shares with the test must be atomic.
    ZoneLookup zones;
    // Declared last and so destroyed first, before the folder and the callbacks' data it depends
    // on.
    std::unique_ptr<ImportHoroscopesPage> page;
};

} // namespace

// The order matters beyond this test: the others take the first button to be the .AST format.
TEST_F(ImportWizard, FormatStepListsTheRegistryInOrder)
{
    const QList<QPushButton*> buttons = page->formatButtons();
    // Fatal, because the loop below indexes the registry by the button's number and would run past
    // its end if there were more buttons than formats.
    ASSERT_EQ(buttons.size(), LegacyHoroscopeImporter::formats().size());
    EXPECT_TRUE(buttons.first()->accessibleName().startsWith(QStringLiteral("Astrologos4free\n.AST")));
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_TRUE(buttons[i]->accessibleName().startsWith(LegacyHoroscopeImporter::formats()[i]->displayName()));
    // The indicator counts from 1 and step() from 0, so step 0 shows as number 1.
    EXPECT_EQ(page->stepIndicator()->currentNumber(), 1);
    // On the first step the leading button closes the wizard; on the later ones it goes back a
    // step.
    EXPECT_EQ(page->leadingButton()->toolTip(), QStringLiteral("Bezárás"));
}

TEST_F(ImportWizard, ReadTicksExactlyTheImportableChartsAndSavesInTickOrder)
{
    click(page->formatButtons().first());
    EXPECT_EQ(page->stepIndicator()->currentNumber(), 2);
    // Reading waits for a folder to be chosen, not for one with fitting files: a folder without
    // any still enables the button, and the read then reports the error.
    EXPECT_FALSE(page->readButton()->isEnabled());
    click(page->chooseFolderButton());
    ASSERT_EQ(page->fileStatusLabels().size(), 1);
    EXPECT_EQ(page->fileStatusLabels().first()->text(), QStringLiteral("2 db .AST fájl"));
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));

    // The selection holds indexes into result()->charts. Index 2 is missing because its latitude,
    // 95, lies beyond the pole at 90.
    EXPECT_EQ(page->selection(), (QList<int>{0, 1, 3}));
    // The second number counts the charts that can be imported, not the four that were read: 3 of
    // 3 here, 2 of 3 once one is unticked.
    EXPECT_TRUE(page->selectionLabel()->text().endsWith(QStringLiteral("(3 / 3).")));
    EXPECT_TRUE(page->problemCard()->isVisible());
    // The one counted is the empty file. The chart with the bad latitude was read, so it stays
    // among the charts with its reason on its own card.
    EXPECT_TRUE(page->problemCard()->text().startsWith(QStringLiteral("1 fájlt vagy rekordot")));
    EXPECT_EQ(page->chartList()->model()->rowCount(), 5); // four charts and the empty file's line
    const ImportedChart& bad = page->result()->charts[2];
    EXPECT_FALSE(bad.importable);
    EXPECT_TRUE(ImportChartDelegate::subtitleLines(bad).last().contains(QStringLiteral("koordináta")));
    // A card is as tall as the lines it shows, the unimportable one's problem line too.
    for (const ImportedChart& chart : page->result()->charts)
        EXPECT_EQ(ImportChartDelegate::subtitleLineCount(chart), ImportChartDelegate::subtitleLines(chart).size());

    clickCheckBox(2); // cannot be ticked
    EXPECT_EQ(page->selection(), (QList<int>{0, 1, 3}));
    clickCheckBox(0);
    EXPECT_EQ(page->selection(), (QList<int>{1, 3}));
    EXPECT_TRUE(page->selectionLabel()->text().endsWith(QStringLiteral("(2 / 3).")));
    click(page->clearSelectionButton());
    EXPECT_FALSE(page->importButton()->isEnabled());
    click(page->selectAllButton());
    EXPECT_EQ(page->selection(), (QList<int>{0, 1, 3}));
    // Unticking and ticking again moves a chart to the end of the order: {0, 1, 3} becomes {1, 3}
    // and then {1, 3, 0}. The save follows this order, which is why Anna is stored last below.
    clickCheckBox(0);
    clickCheckBox(0);
    EXPECT_EQ(page->selection(), (QList<int>{1, 3, 0}));
    EXPECT_EQ(page->importButton()->text(), QStringLiteral("3 képlet importálása"));
    EXPECT_EQ(ImportChartDelegate::subtitleLines(page->result()->charts[0]).first(), QStringLiteral("1980. 01. 02. 03:04:00"));

    // The import is announced once, with every chart it stored: the recent list and the start
    // page are read and built once, not once per chart.
    QList<HoroscopePtr> saved;
    // Counted apart from the charts: three announcements of one chart each would also fill `saved`
    // with three, and only this number tells the two apart.
    int announcements = 0;
    // Declared after the variables its handler writes to, so it is destroyed before them.
    ScopedSubscription sub = Events::on([&](const Event& e) {
        if (e.name != QLatin1String("horoscope.saved"))
            return;
        ++announcements;
        // An event may carry a list of charts or a single one. Both are gathered, so that a save
        // announcing chart by chart fails on the count below and not by running out the wait.
        if (const SavedCharts* charts = e.as<SavedCharts>())
            saved << *charts;
        else if (const HoroscopePtr* chart = e.as<HoroscopePtr>())
            saved << *chart;
    });
    click(page->importButton());
    // The announcement is the last thing a save does, after the success step is shown, so once the
    // charts are here the step and its label can be checked without another wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 3; }));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(page->step(), 3);
    EXPECT_EQ(page->successLabel()->text(), QStringLiteral("Sikeresen importált képletek száma: 3"));
    EXPECT_EQ(storedCharts(), 3);
    QStringList names;
    for (const HoroscopePtr& h : saved)
        names << h->name();
    // The order of the ticks {1, 3, 0}, not the order of the file.
    EXPECT_EQ(names, (QStringList{"Béla", "Cili", "Anna"}));
    // Anna went in last.
    EXPECT_GT(*page->result()->charts[0].horoscope->id, *page->result()->charts[3].horoscope->id);
    // The save writes the id and the unmodified state back to the very objects in result(), so the
    // page's charts stand for the stored rows from here on.
    EXPECT_FALSE(page->result()->charts[0].horoscope->isModified);
    // Lets anything still queued arrive, so that a late second announcement would show in the two
    // counts below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.size(), 3);
    EXPECT_EQ(announcements, 1);
}

TEST_F(ImportWizard, AReadErrorStaysOnTheFolderStepWithoutThePrefix)
{
    FixtureFolder other;
    // A file of another format: the folder is not empty, yet holds nothing the chosen format
    // reads.
    other.write(QStringLiteral("x.szk"), "[BirthInfo]\n");
    picked = other.path();
    click(page->formatButtons().first());
    click(page->chooseFolderButton());
    EXPECT_EQ(page->fileStatusLabels().first()->text(), QStringLiteral("Hiányzó .AST fájl"));
    EXPECT_TRUE(page->readButton()->isEnabled());
    click(page->readButton());
    // An error leaves the step at 1, so the end of the busy state is the only sign that the read
    // is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->step(), 1);
    EXPECT_TRUE(page->stepOneError()->isVisible());
    EXPECT_EQ(page->stepOneError()->text(), QStringLiteral("A mappában nem található .AST fájl."));

    picked = folder.path();
    // Choosing a folder is enough to clear the old error; no new read is needed.
    click(page->chooseFolderButton());
    EXPECT_FALSE(page->stepOneError()->isVisible());
    EXPECT_FALSE(page->errorText().has_value());
}

// The end of a save takes turns of its own: the ids, then the success step, then the
// announcement. A wizard let go of between them still announces every chart it stored, each
// with its id.
TEST_F(ImportWizard, AWizardLetGoOfAsItsSaveEndsStillAnnouncesEveryChart)
{
    // The read is done first so that the save's messages are the only ones left to come from the
    // worker when the handler is connected.
    readFolder();
    QList<HoroscopePtr> saved;
    ScopedSubscription sub = Events::on([&](const Event& e) {
        if (e.name != QLatin1String("horoscope.saved"))
            return;
        if (const SavedCharts* charts = e.as<SavedCharts>())
            saved << *charts;
    });
    auto* worker = page->findChild<WorkerThread*>();
    ASSERT_NE(worker, nullptr);
    // The page is let go of from an event of this object and not in the message handler itself,
    // where the worker, a child of the page, would be destroyed while still emitting its signal.
    OnUserEvent letGo;
    letGo.action = [&] { page.reset(); };
    int stepAtSaved = -1;
    QObject::connect(worker, &WorkerThread::message, [&](const WorkerMessage& m) {
        if (m.id != QLatin1String("saved"))
            return;
        stepAtSaved = page->step();
        // Ahead of the page's own next turn.
        QCoreApplication::postEvent(&letGo, new QEvent(QEvent::User), Qt::HighEventPriority);
    });
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 3; }));
    // The charts step was still up when the "saved" message came, so the page went before it could
    // show the success step.
    EXPECT_EQ(stepAtSaved, 2);
    // Empty here means the charts were announced although the page that saved them was let go of.
    EXPECT_FALSE(page);
    QStringList names;
    for (const HoroscopePtr& h : saved) {
        names << h->name();
        // The announcement carries the base type; the id and the modified flag are read from the
        // radix chart behind it.
        const auto* radix = dynamic_cast<const RadixHoroscope*>(h.get());
        ASSERT_NE(radix, nullptr);
        EXPECT_TRUE(radix->id.has_value()) << h->name().toStdString();
        EXPECT_FALSE(radix->isModified);
    }
    // No tick was touched, so the charts come in file order with the unimportable third left out.
    EXPECT_EQ(names, (QStringList{"Anna", "Béla", "Cili"}));
    EXPECT_EQ(storedCharts(), 3);
}

TEST_F(ImportWizard, ASaveErrorShowsInFullOnTheChartsStepAndStoresNothing)
{
    readFolder();
    // The chart store cannot be written: its file is a folder now.
    const QString dbFile = DB::path(DB::horoscopesFile);
    // With a folder standing at its path the database file cannot be opened, so the save fails
    // without any stub in the code under test.
    ASSERT_TRUE(QFile::remove(dbFile));
    ASSERT_TRUE(QDir().mkpath(dbFile));
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->step(), 2);
    ASSERT_TRUE(page->errorText().has_value());
    EXPECT_TRUE(page->stepTwoError()->isVisible());
    EXPECT_FALSE(page->stepTwoError()->text().isEmpty());
    EXPECT_TRUE(page->importButton()->isEnabled());
    // Ticks survive the failure, so the retry below needs nothing but another click on the import
    // button.
    EXPECT_EQ(page->selection(), (QList<int>{0, 1, 3}));
    // An id left on a chart would name a row that does not exist in the store.
    for (const ImportedChart& c : page->result()->charts)
        EXPECT_FALSE(c.horoscope->id.has_value());
    // The folder has to go first, or the new database could not be created at the same path.
    ASSERT_TRUE(QDir(dbFile).removeRecursively());
    freshChartDatabase();
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }));
    EXPECT_EQ(storedCharts(), 3);
}

// The zone lookup serves as a gate: the worker waits in it until the test opens it, which holds
// the page in its reading state for as long as the checks need.
TEST_F(ImportWizard, BackDoesNothingWhileReadingAndKeepsTheChoicesAfterwards)
{
    std::atomic<bool> release{false};
    std::atomic<bool> entered{false};
    zones = [&](const GeoPosition&) {
        entered = true;
        // Spins on the worker thread while the test's thread goes on. The flags are atomic because
        // one thread writes what the other reads.
        while (!release)
            QThread::yieldCurrentThread();
        return QStringLiteral("Europe/Budapest");
    };
    click(page->formatButtons().first());
    click(page->chooseFolderButton());
    click(page->readButton());
    // Waits until the worker is inside the lookup; only then is a read certain to be under way for
    // the checks that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->leadingButton()->isEnabled());
    EXPECT_FALSE(page->chooseFolderButton()->isEnabled());
    EXPECT_EQ(page->readButton()->text(), QStringLiteral("Beolvasás…"));
    // Called directly, since a click on the disabled leading button would not reach the page at
    // all.
    page->back();
    EXPECT_EQ(page->step(), 1);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));

    click(page->leadingButton());
    EXPECT_EQ(page->step(), 1);
    EXPECT_EQ(page->folder(), folder.path());
    // The gate stays open, so this second read runs straight through. It reads the folder kept
    // from before and ticks the importable charts afresh.
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    EXPECT_EQ(page->selection(), (QList<int>{0, 1, 3}));
}

TEST_F(ImportWizard, ClosingMidScanDropsTheAnswer)
{
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    zones = [&](const GeoPosition&) {
        entered = true;
        while (!release)
            QThread::yieldCurrentThread();
        return QStringLiteral("Europe/Budapest");
    };
    click(page->formatButtons().first());
    click(page->chooseFolderButton());
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }));
    // Opened before the page goes: its destruction joins the worker, which would otherwise spin in
    // the lookup for ever and hang the test.
    release = true;
    page.reset(); // joins the worker; nothing arrives afterwards
    // Delivers whatever the worker had queued before it ended. An answer that still reached for
    // the destroyed page would fail here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ImportWizard, AFolderWithoutChartsStillOpensTheChartsStep)
{
    FixtureFolder other;
    // Three fields are too few for a record, so the file is found but yields no chart. That is not
    // an error like a folder without .ast files, so the charts step opens and shows its empty
    // text.
    other.write(QStringLiteral("ures.ast"), "csak,három,mező\n");
    picked = other.path();
    readFolder();
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Nem található importálható horoszkóp."));
    EXPECT_FALSE(page->chartList()->isVisible());
    EXPECT_FALSE(page->importButton()->isEnabled());
}

// Counts take the language's plural forms, and a record without a place name (as every
// Astrologos4free record is) shows its time with no separator left hanging after it.
TEST_F(ImportWizard, EnglishTexts)
{
    useLanguage("en");
    // A new page is needed, as the one from SetUp was made while the language was Hungarian.
    page = makePage();
    ASSERT_TRUE(showActive(*page));
    click(page->formatButtons().first());
    click(page->chooseFolderButton());
    ASSERT_EQ(page->fileStatusLabels().size(), 1);
    EXPECT_EQ(page->fileStatusLabels().first()->text(), QStringLiteral("2 .AST files"));
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    EXPECT_TRUE(page->selectionLabel()->text().startsWith(QStringLiteral("Select the charts to import (3 / 3)")));
    EXPECT_EQ(page->importButton()->text(), QStringLiteral("Import 3 charts"));
    EXPECT_TRUE(page->problemCard()->text().startsWith(QStringLiteral("1 file or record could not be read.")))
        << page->problemCard()->text().toStdString();
    // Degrees and minutes become decimal degrees: 47,30 gives 47 + 30/60 = 47.500000 and 19,2
    // gives 19 + 2/60 = 19.033333.
    EXPECT_EQ(ImportChartDelegate::subtitleLines(page->result()->charts[0]),
              (QStringList{QStringLiteral("1980. 01. 02. 03:04:00"), QStringLiteral("Coordinates: 47.500000°, 19.033333°")}));
    click(page->clearSelectionButton());
    clickCheckBox(1);
    // One ticked chart takes the singular form, where three took "charts".
    EXPECT_EQ(page->importButton()->text(), QStringLiteral("Import 1 chart"));
}

TEST_F(ImportWizard, EscapeOverTheDialogGoesBackAStepAndClosesOnlyFromTheFirst)
{
    QWidget window;
    window.resize(1200, 900);
    ASSERT_TRUE(showActive(window));
    ImportHoroscopesPage* dialogPage = nullptr;
    // The pointer is filled in when the dialog calls this factory, so the wait below tests it for
    // null before asking whether the page is visible.
    AppDialog* dialog = showAppDialog(&window, [&] { return dialogPage = new ImportHoroscopesPage(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogPage && dialogPage->isVisible(); }));
    QTest::mouseClick(dialogPage->formatButtons().first(), Qt::LeftButton);
    ASSERT_EQ(dialogPage->step(), 1);
    // The key goes to the dialog, not to the page: the dialog has to offer Escape to its page
    // before closing on it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(dialogPage->step(), 0);
    EXPECT_FALSE(dialog->isClosing());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isClosing());
}

// Shown as a page, with no dialog round it, Escape in the step's controls walks back the same way
// and leaves from the first step and from the success step.
TEST_F(ImportWizard, EscapeOnThePageGoesBackAStepAndLeavesFromTheFirstAndTheLast)
{
    // The key is sent to the control itself and reaches the page only if the control lets it
    // through, so each step is tried with a control of its own.
    auto escapeIn = [](QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
    };
    readFolder();
    escapeIn(page->chartList());
    EXPECT_EQ(page->step(), 1);
    escapeIn(page->chooseFolderButton());
    EXPECT_EQ(page->step(), 0);
    escapeIn(page->formatButtons().first());
    EXPECT_FALSE(page->isVisible());

    // The first page has closed by now, so the success step is tried on a new one.
    page = makePage();
    ASSERT_TRUE(showActive(*page));
    readFolder();
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }));
    // From the success step Escape does not lead back to the charts, which are already stored; it
    // leaves, as from the first step.
    escapeIn(page->closeButton());
    EXPECT_FALSE(page->isVisible());
}

TEST_F(ImportWizard, AJanus4ListImportedThroughTheWizardReadsBackFromTheStore)
{
    FixtureFolder other;
    other.write(QStringLiteral("lista.jie"),
                ByteWriter().latin2(QStringLiteral("Anna^12 jan 1961 AD GC^09:07:00^GMT+01:00^Győr^Magyarország^17E38^47N41\r\n"
                                                   "rossz^sor\r\n")));
    picked = other.path();
    QPushButton* janus = nullptr;
    for (QPushButton* b : page->formatButtons())
        if (b->accessibleName().startsWith(QStringLiteral("Janus 4\n")))
            janus = b;
    ASSERT_NE(janus, nullptr);
    click(janus);
    click(page->chooseFolderButton());
    EXPECT_EQ(page->fileStatusLabels().first()->text(), QStringLiteral("1 db .JIE fájl"));
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    // Records are numbered from 1, so the broken second line is record 2. It does not keep the
    // good first line from being imported.
    EXPECT_EQ(page->result()->problems, QStringList{"lista.jie · 2. rekord: Hiányos Janus 4 rekord."});
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }));
    // Read anew from the store by the id the save wrote back, so the checks below see what was
    // stored and not the objects the wizard still holds.
    const RadixHoroscopePtr back = RadixHoroscope::open(*page->result()->charts[0].horoscope->id);
    EXPECT_EQ(back->name(), QStringLiteral("Anna"));
    EXPECT_EQ(back->dateTime, ChartDateTime(1961, 1, 12, 9, 7, 0));
    // The record brings its own offset, GMT+01:00, which is kept as a manual one of 3600 seconds;
    // the zone the lookup would give is not used.
    EXPECT_EQ(back->timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(back->location.timezoneOffset, 3600);
    EXPECT_EQ(back->location.city, QStringLiteral("Győr"));
    // 17E38 is 17 degrees 38 minutes, so 17 + 38/60, about 17.6333.
    EXPECT_NEAR(back->location.position.longitude, 17 + 38 / 60.0, 1e-6);
    EXPECT_EQ(back->tags, QStringList{"janus4"});
}

TEST_F(ImportWizard, AnAstroSkyCollectionImportedThroughTheWizardReopensWithItsLifeEvents)
{
    QFile seed(QStringLiteral(ORVELLE_SOURCE_DIR "/fuzz/corpus/astrosky/one_sheet.asd"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    FixtureFolder other;
    // Copied into a folder of its own, so that this one file is all the wizard finds.
    other.write(QStringLiteral("gyujtemeny.asd"), seed.readAll());
    picked = other.path();
    QPushButton* astrosky = nullptr;
    for (QPushButton* b : page->formatButtons())
        if (b->accessibleName().startsWith(QStringLiteral("AstroSky\n")))
            astrosky = b;
    ASSERT_NE(astrosky, nullptr);
    click(astrosky);
    click(page->chooseFolderButton());
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    // Fatal, because charts[0] is used below and its id is there only if that chart was ticked and
    // saved.
    ASSERT_EQ(page->selection(), QList<int>{0});
    click(page->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }));
    const RadixHoroscopePtr back = RadixHoroscope::open(*page->result()->charts[0].horoscope->id);
    EXPECT_EQ(back->name(), QStringLiteral("Anna"));
    EXPECT_EQ(back->location.timezoneOffset, 3600);
    ASSERT_EQ(back->lifeEvents.size(), 1);
    EXPECT_EQ(back->lifeEvents[0]->name, QStringLiteral("Költözés: Pecs"));
    EXPECT_EQ(back->lifeEvents[0]->dateTime, ChartDateTime(2001, 3, 4, 5, 6, 7));
    EXPECT_EQ(back->lifeEvents[0]->location.city, QStringLiteral("Pecs"));
}

// The detailed search reads the rows a save derives from a chart's computation: imported charts
// are computed on the way in, as typed ones are, and so are found.
TEST_F(ImportWizard, ImportedChartsAreFoundByTheDetailedSearch)
{
    FixtureFolder other;
    other.write(QStringLiteral("lista.ast"), ByteWriter().latin2(QString::fromUtf8(
                                                 "Anna,1980,1,2,3,4,47,30,19,2,x,1,első\r\n"
                                                 "Dóra,1990,3,5,12,0,47,30,19,2,x,1,halak\r\n")));
    picked = other.path();
    readFolder();
    click(page->importButton());
    // The click itself sets the busy state and shows the progress bar, before any event is
    // handled, so both can be checked without a wait.
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(page->saveProgress()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }));
    EXPECT_FALSE(page->saveProgress()->isVisible());

    SQLite::Database db = DB::open(DB::horoscopesFile);
    for (const ImportedChart& c : page->result()->charts) {
        SQLite::Statement rows(db, "SELECT (SELECT COUNT(*) FROM planet_positions WHERE horoscope_id = ?1), "
                                   "(SELECT COUNT(*) FROM house_positions WHERE horoscope_id = ?1)");
        // One bound value serves both subqueries, as each names the parameter ?1.
        rows.bind(1, static_cast<int64_t>(*c.horoscope->id));
        ASSERT_TRUE(rows.executeStep());
        EXPECT_GE(rows.getColumn(0).getInt(), 10) << c.horoscope->name().toStdString();
        // One row for each of the twelve houses, while the planets above are only held to a
        // minimum.
        EXPECT_EQ(rows.getColumn(1).getInt(), 12) << c.horoscope->name().toStdString();
    }
    // Only Dóra, born on 5 March, has the Sun in Pisces; Anna, born on 2 January, must not be
    // found.
    const Json sunInPisces = Json::parse(
        R"({"logicGroups": [{"conditions": [{"type": "planetInZodiac", "planet": "A", "zodiac": "l"}]}]})");
    const QList<RadixHoroscopePtr> found = ChartListReader::read(ChartListQuery::select(sunInPisces));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name(), QStringLiteral("Dóra"));

    // "House lord in house" finds each chart by the lords its house-rulers table shows.
    for (const ImportedChart& c : page->result()->charts) {
        // Computed again from the chart, so the search over the stored rows is held against a
        // fresh result and not against itself.
        const CalculationResult r = DerivedRows::compute(*c.horoscope);
        for (const auto& [house, inHouse] : Calc::houseLords(r.houses, r.planets, r.aspects)) {
            Json condition = Json::object();
            condition["type"] = "houseLordInHouse";
            condition["lordOf"] = house;
            // A lord without a house is asked for with an explicit null, so such a chart has to be
            // found as well.
            condition["inHouse"] = inHouse ? Json(*inHouse) : Json(nullptr);
            Json group = Json::object();
            group["conditions"] = Json::array({condition});
            Json lord = Json::object();
            lord["logicGroups"] = Json::array({group});
            QList<qint64> ids;
            for (const RadixHoroscopePtr& h : ChartListReader::read(ChartListQuery::select(lord)))
                ids << *h->id;
            // Tests for membership, not equality: the other chart may have the same lord in the
            // same house and be found with it.
            EXPECT_TRUE(ids.contains(*c.horoscope->id)) << c.horoscope->name().toStdString() << " house " << house;
        }
    }
}

// A damaged TimePassages file is named twice, by its reader and by the file loop; the summary
// counts it once.
TEST_F(ImportWizard, TheProblemSummaryCountsEachFileOnce)
{
    FixtureFolder other;
    const QString good = QStringLiteral("TimePassages\nAnna\n3/5/75\n2:30 PM\n-1\nno\nBudapest\nHungary\n47N30\n19E02");
    other.write(QStringLiteral("jo.chw"), ByteWriter().utf8(good));
    other.write(QStringLiteral("rossz1.chw"), ByteWriter().utf8(QStringLiteral("TimePassages\nBéla")));
    other.write(QStringLiteral("rossz2.chw"), ByteWriter().utf8(QStringLiteral("TimePassages\nCili")));
    picked = other.path();
    chooseFormat(QStringLiteral("TimePassages"));
    click(page->chooseFolderButton());
    click(page->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 2; }));
    // Two damaged files, each named twice, make four lines, while the card below speaks of 2.
    ASSERT_EQ(page->result()->problems.size(), 4);
    EXPECT_TRUE(page->problemCard()->text().startsWith(QStringLiteral("2 fájlt vagy rekordot nem sikerült beolvasni.")))
        << page->problemCard()->text().toStdString();
    // One good chart and the four problem lines make the five rows.
    EXPECT_EQ(page->chartList()->model()->rowCount(), 5); // every line is still listed
}

// The save's progress moves its bar alone: repainting the whole list at each step kept a long list
// blank until the save ended.
TEST_F(ImportWizard, TheSaveProgressLeavesTheListAsItIs)
{
    QByteArray rows;
    // The years run from 1910 to 1989 and start again at i = 80, so all 150 are valid. Latin-1
    // will do for these rows: "é", their only accented letter, has the same byte in Latin-2.
    for (int i = 0; i < 150; ++i)
        rows += QStringLiteral("Személy %1,19%2,3,5,12,0,47,30,19,2,x,1,n\r\n").arg(i).arg(10 + i % 80).toLatin1();
    FixtureFolder other;
    other.write(QStringLiteral("lista.ast"), rows);
    picked = other.path();
    readFolder();
    // Made after the read, so the changes that filled the list are not counted.
    QSignalSpy repaints(page->chartList()->model(), &QAbstractItemModel::dataChanged);
    click(page->importButton());
    // Each of the 150 charts is computed on its way into the store, hence a far longer limit than
    // the default of five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == 3; }, 60000));
    EXPECT_LE(repaints.count(), 2); // busy on, busy off
}

TEST_F(ImportWizard, TheFolderDialogOpensInTheHomeFolderAndThenInTheFolderChosen)
{
    QStringList starts;
    page = std::make_unique<ImportHoroscopesPage>(
        nullptr,
        [&](QWidget*, const QString&, const QString& start) {
            starts << start;
            return std::optional<QString>(picked);
        },
        [this](const GeoPosition& at) { return zones(at); });
    page->resize(900, 800);
    ASSERT_TRUE(showActive(*page));
    click(page->formatButtons().first());
    click(page->chooseFolderButton());
    click(page->chooseFolderButton());
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], QDir::homePath());
    // Guards the check above: were the two folders the same, it could not tell the home folder
    // from the working directory.
    EXPECT_NE(QDir::homePath(), QDir::currentPath());
    EXPECT_EQ(starts[1], picked);
}

// Without a picker of its own the wizard asks through the toolkit's folder dialog, made while the
// formats or the folder step stand idle: a folder of directories only, opening in the home folder
// and then in the folder chosen, under the wizard's title. The one made at the formats is the one
// the first question shows.
TEST_F(ImportWizard, TheToolkitsFolderDialogIsMadeAheadAndAsksForAFolder)
{
    // An empty picker is what makes the page turn to the toolkit's dialog.
    page = std::make_unique<ImportHoroscopesPage>(nullptr, ImportHoroscopesPage::FolderPicker(),
                                                  [this](const GeoPosition& at) { return zones(at); });
    page->resize(900, 800);
    ASSERT_TRUE(showActive(*page));
    QPointer<QFileDialog> atFormats;
    ASSERT_TRUE(waitFor([&] { return (atFormats = page->findChild<QFileDialog*>()) != nullptr; }));
    click(page->formatButtons().first());
    struct Case {
        QString opensIn;
        bool choose;
    };
    QPointer<QFileDialog> ahead;
    // The first round opens in the home folder and chooses `picked`; the second opens in `picked`
    // and is cancelled. The checks after the click are the same for both, since cancelling must
    // keep the folder chosen before.
    for (const Case& c : {Case{QDir::homePath(), true}, Case{picked, false}}) {
        SCOPED_TRACE(c.opensIn.toStdString());
        // The dialog asked before goes; a new one is made for the next question.
        const QPointer<QFileDialog> asked = ahead;
        // In the first round `asked` is null and only the new dialog is waited for. In the second
        // the old one must be gone first, or findChild could return it again.
        ASSERT_TRUE(waitFor([&] { return !asked && (ahead = page->findChild<QFileDialog*>()) != nullptr; }));
        EXPECT_FALSE(ahead->isVisible());
        if (c.opensIn == QDir::homePath()) {
            EXPECT_EQ(ahead.data(), atFormats.data());
        }
        // The checks are queued before the click because the click does not return until the
        // dialog closes. This flag proves that they ran.
        bool shown = false;
        // Runs inside the dialog's own loop.
        QTimer::singleShot(0, page.get(), [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            EXPECT_EQ(dialog, ahead.data());
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Válaszd ki az importálandó mappát"));
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(c.opensIn).absolutePath());
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            if (!c.choose) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(picked);
            // QFileDialog declares accept() protected while QDialog has it public, so the call
            // goes through the base and still reaches the override.
            static_cast<QDialog*>(dialog)->accept();
        });
        click(page->chooseFolderButton());
        EXPECT_TRUE(shown);
        ASSERT_TRUE(page->folder().has_value());
        // Compared as absolute paths, since the dialog may spell the same folder differently.
        EXPECT_EQ(QDir(*page->folder()).absolutePath(), QDir(picked).absolutePath());
        EXPECT_TRUE(page->readButton()->isEnabled());
    }
}

// The route makes the wizard in pieces: in a dialog a step's page a turn before the dialog shows,
// as a page whole as it is styled. Either way a person sees and drives the wizard made whole.
TEST_F(ImportWizard, MadeInPiecesItLooksAndWorksAsTheWizardMadeWhole)
{
    page.reset();
    QWidget window;
    window.resize(1200, 900);
    ASSERT_TRUE(showActive(window));
    const auto open = [&](bool inPieces) {
        ImportHoroscopesPage* made = nullptr;
        AppDialog* dialog = showAppDialog(&window, [&] {
            return made = new ImportHoroscopesPage(
                       nullptr, [this](QWidget*, const QString&, const QString&) { return std::optional<QString>(picked); },
                       [this](const GeoPosition& at) { return zones(at); }, inPieces);
        });
        // Waits for the opening transition to end as well; a picture grabbed in the middle of it
        // would differ from run to run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return made && made->isVisible() && !dialog->transition(); }));
        settle();
        return std::pair{QPointer<AppDialog>(dialog), made};
    };
    auto [wholeDialog, whole] = open(false);
    ASSERT_NE(whole, nullptr);
    const QImage wholeLook = whole->grab().toImage();
    wholeDialog->closeWith();
    // The first dialog must be gone before the second opens, so that both are pictured over the
    // same window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wholeDialog; }));

    auto [dialog, inPieces] = open(true);
    ASSERT_NE(inPieces, nullptr);
    // Compared pixel by pixel, which holds only if both pages have the same size, language and
    // state.
    EXPECT_EQ(inPieces->grab().toImage(), wholeLook);
    QTest::mouseClick(inPieces->formatButtons().first(), Qt::LeftButton);
    EXPECT_EQ(inPieces->step(), 1);
    QTest::mouseClick(inPieces->chooseFolderButton(), Qt::LeftButton);
    QTest::mouseClick(inPieces->readButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inPieces->step() == 2 && inPieces->selection().size() == 3; }));
    dialog->closeWith();

    ImportHoroscopesPage asPage(nullptr, {}, {}, true);
    asPage.resize(600, 800);
    ASSERT_TRUE(showActive(asPage));
    EXPECT_EQ(asPage.formatButtons().size(), LegacyHoroscopeImporter::formats().size());
    // The controls of the later steps must exist once the page is shown, although neither step has
    // been opened yet.
    EXPECT_TRUE(asPage.closeButton() && asPage.chooseFolderButton());
}

TEST_F(ImportWizard, ClosedAfterTheImportItsChartsGoAndTheBrowserListsThem)
{
    page.reset();
    QWidget window;
    window.resize(1200, 900);
    ASSERT_TRUE(showActive(window));
    QPointer<ImportHoroscopesPage> wizard;
    const QPointer<AppDialog> dialog = showAppDialog(&window, [&] {
        wizard = new ImportHoroscopesPage(
            nullptr, [this](QWidget*, const QString&, const QString&) { return std::optional<QString>(picked); },
            [this](const GeoPosition& at) { return zones(at); }, true);
        return wizard.data();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard && wizard->isVisible() && !dialog->transition(); }));
    click(wizard->formatButtons().first());
    click(wizard->chooseFolderButton());
    click(wizard->readButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 2; }));
    click(wizard->importButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 3; }));
    // A weak pointer, so that the test itself does not keep the chart alive and can tell when the
    // last owner lets go.
    const std::weak_ptr<RadixHoroscope> read = wizard->result()->charts[0].horoscope;
    EXPECT_TRUE(wizard->result()->charts[0].horoscope->id.has_value());

    click(wizard->closeButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog && !wizard; }));
    settle();
    // The charts read are let go of beside the window, and nothing else holds them.
    browser::releasePool().waitForDone();
    // The wait for the pool comes before this, as a chart still being released on another thread
    // would not have expired yet.
    EXPECT_TRUE(read.expired());

    // Made only after the wizard and its charts are gone, so the names can come only from the
    // store.
    OpenHoroscopePage list(&window);
    list.resize(800, 700);
    list.show();
    ASSERT_TRUE(waitFor([&] { return !list.isLoading(); }));
    QStringList names;
    for (const RadixHoroscopePtr& chart : list.allCharts())
        names << chart->name();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Anna", "Béla", "Cili"}));
}
