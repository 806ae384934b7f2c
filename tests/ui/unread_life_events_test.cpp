// A chart holding life events the program cannot read, opened in the window: its opening names
// them once, and "+1 minute", Ctrl+S keeps them as stored.
#include "open_charts_support.h"

#include "core/db.h"
#include "storage/horoscope_store.h"
#include "support/chart_database.h"
#include "ui/views/radix_stepper.h"
#include "ui/widgets/overlays/toast.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Stores a chart whose life-event rows are partly unreadable, opens it in the window, and compares
// the notice shown and the raw database rows. storeAnna saves the readable part through the
// program's own code and adds the rest by direct SQL; the id it returns is what eventRows and
// HoroscopeManager::openStored take. Each test stores first, calls start(), attaches the toast
// timer and only then opens the chart, so that a self-closing of the notice would be held until
// fired.
class UnreadEventsWindow : public MainPageWindow {
protected:
    // Anna with one readable event and the three rows no event can be made of, as another
    // program writes them.
    static qint64 storeAnna()
    {
        const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                   QStringLiteral("Europe/Budapest"));
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = budapest;
        o.lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2001, 9, 11, 8), budapest,
                                                    LifeEvent::Options{.name = QStringLiteral("Wedding"), .analogies = {7}})};
        const auto anna = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), std::move(o));
        RadixHoroscope::save(anna);
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement insert(
            db, "INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching, datetime, "
                "city) VALUES (?1, 'Move', '4', 1, 'BD', 1, 'x', 'Szeged'), (?1, 'Promotion', '10', 9, 'F', -1, "
                "1100000000, NULL), (?1, 'Illness', '6,13', 3, NULL, 0, 1200000000, 'Pécs')");
        // ?1 stands in all three value groups, so one bind gives each row the chart's id. That id
        // exists only after the save above.
        insert.bind(1, static_cast<int64_t>(*anna->id));
        insert.exec();
        return *anna->id;
    }
    static QList<QByteArray> eventRows(qint64 id)
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Sorting by name fixes the positions the test compares: Illness 0, Move 1, Promotion 2,
        // Wedding 3.
        SQLite::Statement q(db, "SELECT * FROM life_events WHERE horoscope_id = ? ORDER BY event");
        q.bind(1, static_cast<int64_t>(id));
        QList<QByteArray> rows;
        while (q.executeStep())
            rows << storedRowBytes(q);
        return rows;
    }
    QStringList toastTitles() const
    {
        QStringList titles;
        // A closing toast can still be a child of root; counting it would report a notice that is
        // already going away.
        for (Toast* t : root->findChildren<Toast*>())
            if (!t->isClosing())
                titles << t->title();
        return titles;
    }

    ManualToastTimer toasts;
};

} // namespace

TEST_F(UnreadEventsWindow, TheOpeningNamesThemOnceAndCtrlSKeepsThemAsStored)
{
    useLanguage(QStringLiteral("en"));
    const qint64 id = storeAnna();
    const QList<QByteArray> stored = eventRows(id);
    start();
    toasts.attach(root.get());
    const RadixHoroscopePtr chart = HoroscopeManager::openStored(id);
    settle();
    // The names are expected by rising priority, not in the order inserted: Move 1, Illness 3,
    // Promotion 9.
    const QString notice =
        QStringLiteral("Some life events of the chart cannot be read; they are kept as stored: Move, Illness, Promotion");
    EXPECT_EQ(toastTitles(), QStringList{notice});
    // Had the notice asked for a self-closing, this would run it and toastTitles would no longer
    // list it.
    toasts.fireAll();
    settle();
    EXPECT_EQ(toastTitles(), QStringList{notice}) << "stays until it is read";

    // A redraw, a step and a switch back are no new opening.
    RadixStepper::radixStep(60);
    settle();
    HoroscopeManager::switchTo(chart);
    settle();
    EXPECT_EQ(toastTitles(), QStringList{notice});

    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !chart->isModified; }));
    // The stepped time read back from the database proves that the save was written, so the equal
    // rows below are not just rows nobody touched.
    EXPECT_EQ(RadixHoroscope::open(id)->dateTime, chart->dateTime);
    const QList<QByteArray> saved = eventRows(id);
    ASSERT_EQ(saved.size(), 4);
    for (int i : {0, 1, 2})
        EXPECT_EQ(saved[i], stored[i]) << "unchanged: " << saved[i].toStdString();
    EXPECT_EQ(saved[3], stored[3]) << "the readable Wedding, saved again as it was";

    // The notice goes with its chart; opened again, the chart is told again, once.
    HoroscopeManager::closeAll();
    settle();
    EXPECT_FALSE(toastTitles().contains(notice));
    HoroscopeManager::openStored(id);
    settle();
    EXPECT_EQ(toastTitles().count(notice), 1);
}

TEST_F(UnreadEventsWindow, ManyAreCountedAndAFewNamedEachOnOneLine)
{
    const qint64 id = storeAnna();
    {
        // The inner block closes this connection before the window starts and opens the chart.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        for (int i = 1; i <= 4; ++i)
            db.exec(QStringLiteral("INSERT INTO life_events (horoscope_id, event, analogies, priority, datetime) "
                                   "VALUES (%1, 'Travel %2 to a place with a very long name\nand a second line', "
                                   "'9', 9, %2)")
                        .arg(id)
                        .arg(i)
                        .toStdString());
    }
    start();
    toasts.attach(root.get());
    HoroscopeManager::openStored(id);
    settle();
    // Three rows from storeAnna and four here make 7. The Travel rows share priority 9 with
    // Promotion but have earlier datetimes, 1 to 4 against 1100000000, so Travel 1 to 3 fill the
    // five places. Each long name is cut to 29 characters and an ellipsis, before its line break.
    EXPECT_EQ(toastTitles(),
              QStringList{QStringLiteral("A horoszkóp 7 életeseménye nem olvasható; ezek tárolt formájukban megmaradnak; "
                                         "az első 5: Move, Illness, Travel 1 to a place with a ve…, "
                                         "Travel 2 to a place with a ve…, Travel 3 to a place with a ve…")});
}
