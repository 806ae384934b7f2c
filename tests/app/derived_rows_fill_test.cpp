// The one-time fill of the detailed search's rows for charts stored without them.
#include "app/derived_rows_fill.h"
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/horoscope.h"
#include "storage/horoscope_store.h"
#include "support/chart_database.h"
#include "support/key_storage.h"

#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

class FillRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        test::ensureKeyStorage();
        App::keyStorage().remove(QString::fromLatin1(DerivedRowsFill::doneKey));
        test::freshChartDatabase();
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override { App::keyStorage().remove(QString::fromLatin1(DerivedRowsFill::doneKey)); }

    // A chart stored as imports stored them: without a computation, so without rows.
    qint64 storeBare(const QString& name, int year)
    {
        RadixHoroscope::Options o;
        o.name = name;
        o.location = GeoLocation(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(year, 3, 5, 12, 0), std::move(o));
        RadixHoroscope::saveAll({chart});
        return *chart->id;
    }

    static int planetRows(qint64 id)
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement q(db, "SELECT COUNT(*) FROM planet_positions WHERE horoscope_id = ?");
        q.bind(1, static_cast<int64_t>(id));
        q.executeStep();
        return q.getColumn(0).getInt();
    }

    // Runs a fill to its end and tells whether it showed its progress: a small fill may show and
    // end its progress between two looks, so the progress is caught as it shows.
    bool runFill(int shownFrom)
    {
        auto* fill = new DerivedRowsFill(&window, shownFrom);
        QSignalSpy finished(fill, &DerivedRowsFill::finished);
        ProgressWatch watch;
        window.installEventFilter(&watch);
        fill->start();
        if (!fill->isRunning()) {
            window.removeEventFilter(&watch);
            delete fill;
            return false;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
        window.removeEventFilter(&watch);
        EXPECT_EQ(fill->progress(), nullptr);
        delete fill;
        for (const QString& text : watch.shownTexts)
            EXPECT_TRUE(text.startsWith(QStringLiteral("Preparing the detailed search: "))) << text.toStdString();
        return !watch.shownTexts.isEmpty();
    }

    // Notes the text of each progress card as it shows over the window.
    struct ProgressWatch : QObject {
        QStringList shownTexts;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded && watched->isWidgetType())
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            else if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("derivedRowsProgress"))
                if (auto* label = watched->findChild<QLabel*>())
                    shownTexts << label->text();
            return false;
        }
    };

    QWidget window;
};

} // namespace

TEST_F(FillRows, ChartsWithoutRowsGetThemOnceAndChartsWithRowsKeepTheirs)
{
    const qint64 anna = storeBare(QStringLiteral("Anna"), 1980);
    const qint64 bela = storeBare(QStringLiteral("Béla"), 1990);
    auto typed = std::make_shared<RadixHoroscope>(ChartDateTime(1970, 6, 1, 8, 0));
    typed->result = Calc::radixFromHoroscope(typed->chartFields());
    RadixHoroscope::saveAll({typed});
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement mark(db, "UPDATE planet_positions SET position = 123.5 WHERE horoscope_id = ? AND planet = 'A'");
        mark.bind(1, static_cast<int64_t>(*typed->id));
        mark.exec();
    }
    ASSERT_EQ(planetRows(anna), 0);

    EXPECT_TRUE(runFill(2));
    EXPECT_GE(planetRows(anna), 10);
    EXPECT_EQ(planetRows(anna), planetRows(bela));
    EXPECT_EQ(planetRows(anna), planetRows(*typed->id));
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement sun(db, "SELECT position, zodiac FROM planet_positions WHERE horoscope_id = ? AND planet = 'A'");
        sun.bind(1, static_cast<int64_t>(*typed->id));
        ASSERT_TRUE(sun.executeStep());
        EXPECT_EQ(sun.getColumn(0).getDouble(), 123.5);
        sun.reset();
        sun.bind(1, static_cast<int64_t>(bela));
        ASSERT_TRUE(sun.executeStep());
        EXPECT_EQ(sun.getColumn(1).getString(), "l"); // 5 March: the Sun in Pisces
    }
    EXPECT_TRUE(App::keyStorage().value(QString::fromLatin1(DerivedRowsFill::doneKey)).toBool());

    // Made once: a later start leaves a chart without rows as it is.
    const qint64 later = storeBare(QStringLiteral("Cili"), 2000);
    EXPECT_FALSE(runFill(1));
    EXPECT_EQ(planetRows(later), 0);
}

TEST_F(FillRows, AFewChartsAreFilledWithoutAProgressAndAChartThatCannotBeComputedStaysWithout)
{
    const qint64 anna = storeBare(QStringLiteral("Anna"), 1980);
    const qint64 far = storeBare(QStringLiteral("Messze"), 1980);
    {
        // A place no computation takes.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement q(db, "UPDATE horoscopes SET lat_deg = 95 WHERE id = ?");
        q.bind(1, static_cast<int64_t>(far));
        q.exec();
    }
    EXPECT_FALSE(runFill(200));
    EXPECT_GE(planetRows(anna), 10);
    EXPECT_EQ(planetRows(far), 0);
    EXPECT_TRUE(App::keyStorage().value(QString::fromLatin1(DerivedRowsFill::doneKey)).toBool());
}

// The fill is a write of this program's own: the record of the last whole-file check follows it,
// so the next save and the next start read no whole file for it.
TEST_F(FillRows, TheFillKeepsTheCheckRecordCurrent)
{
    QTemporaryDir preferences;
    HoroscopeStore::setCheckRecord(preferences.filePath(QStringLiteral("horoscopes.db.checked")));
    const qint64 anna = storeBare(QStringLiteral("Anna"), 1980);
    HoroscopeStore::checkAhead();
    ASSERT_FALSE(HoroscopeStore::needsCheckAhead());
    runFill(200);
    EXPECT_GE(planetRows(anna), 10);
    EXPECT_TRUE(HoroscopeStore::vouchedNow()) << "the next save checks nothing";
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "the next start reads nothing";
    HoroscopeStore::setCheckRecord(QString());
}

// A profile filled before saves wrote house lords: its charts have their other rows but none for
// "House lord in house". They get those alone; a chart with the sync's house-lord rows keeps them.
TEST_F(FillRows, ChartsWithoutHouseLordRowsGetThemAloneOnceMore)
{
    auto typedChart = [](int year) {
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(year, 6, 1, 8, 0));
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        RadixHoroscope::saveAll({chart});
        return chart;
    };
    const RadixHoroscopePtr earlier = typedChart(1970);
    const RadixHoroscopePtr synced = typedChart(1985);
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement drop(db, "DELETE FROM house_lord_positions WHERE horoscope_id = ?");
        drop.bind(1, static_cast<int64_t>(*earlier->id));
        drop.exec();
        SQLite::Statement mark(db, "UPDATE planet_positions SET position = 123.5 WHERE horoscope_id = ? AND planet = 'A'");
        mark.bind(1, static_cast<int64_t>(*earlier->id));
        mark.exec();
        SQLite::Statement sync(db, "UPDATE house_lord_positions SET lord_type = 'A', in_house = NULL WHERE horoscope_id = ?");
        sync.bind(1, static_cast<int64_t>(*synced->id));
        sync.exec();
    }
    App::keyStorage().setValue(QStringLiteral("search.derivedRowsFilled"), true); // the earlier fill's mark

    EXPECT_FALSE(runFill(200));
    const HouseLords lords = Calc::houseLords(earlier->result->houses, earlier->result->planets, earlier->result->aspects);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT house, in_house FROM house_lord_positions WHERE horoscope_id = ? AND lord_type = 'H' "
                            "ORDER BY house");
    q.bind(1, static_cast<int64_t>(*earlier->id));
    HouseLords stored;
    while (q.executeStep())
        stored.insert(q.getColumn(0).getInt(),
                      q.getColumn(1).isNull() ? std::nullopt : std::optional<int>(q.getColumn(1).getInt()));
    EXPECT_EQ(stored, lords);
    SQLite::Statement sun(db, "SELECT position FROM planet_positions WHERE horoscope_id = ? AND planet = 'A'");
    sun.bind(1, static_cast<int64_t>(*earlier->id));
    ASSERT_TRUE(sun.executeStep());
    EXPECT_EQ(sun.getColumn(0).getDouble(), 123.5) << "its other rows stay as they were";
    SQLite::Statement kept(db, "SELECT COUNT(*), COUNT(in_house), MIN(lord_type) FROM house_lord_positions "
                               "WHERE horoscope_id = ?");
    kept.bind(1, static_cast<int64_t>(*synced->id));
    ASSERT_TRUE(kept.executeStep());
    EXPECT_EQ(kept.getColumn(0).getInt(), 12);
    EXPECT_EQ(kept.getColumn(1).getInt(), 0);
    EXPECT_EQ(kept.getColumn(2).getString(), "A");
    App::keyStorage().remove(QStringLiteral("search.derivedRowsFilled"));
}


// The fill behind the window at start reads every chart: damage it met was only logged, the file
// stayed in use and nobody was told. It is kept aside and told as any read's, and the fill runs
// again at the next start, on the new file.
TEST_F(FillRows, DamageTheFillMeetsIsKeptAsideAndTold)
{
    for (int i = 0; i < 200; ++i)
        storeBare(QStringLiteral("Bare %1").arg(i), 1900 + i % 100);
    test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("horoscopes")});
    QStringList notices;
    HoroscopeStore::setOnKeptAside([&notices](const QString& notice) { notices << notice; });
    // Files an earlier test kept aside in the same folder are not this fill's.
    auto keptFiles = [] { return test::keptChartFiles(); };
    const QStringList before = keptFiles();
    runFill(1000);
    HoroscopeStore::setOnKeptAside({});
    QStringList kept = keptFiles();
    for (const QString& name : before)
        kept.removeAll(name);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(kept[0])) << notices[0].toStdString();
    EXPECT_FALSE(App::keyStorage().value(QString::fromLatin1(DerivedRowsFill::doneKey)).toBool());
    QFile::remove(DB::path(kept[0]));
}
