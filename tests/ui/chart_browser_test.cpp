// The chart browser: the name search and its hint, the letter groups, the tag cards, the wheel
// grid's layout and lazy computing, the tag filter and its dialog, and the roads out of the
// browser (open, edit, back) over a real chart database.
#include "ui_support.h"
#include "route_pages.h"
#include "ui_test_support.h"
#include "home_screen_support.h"

#include "calc/calc.h"
#include "core/db.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "support/chart_database.h"
#include "ui/browser/astrogram_grid_layout.h"
#include "ui/browser/browser_support.h"
#include "ui/browser/list_layout.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/browser/tags_filter_page.h"
#include "ui/browser/tags_layout.h"
#include "ui/open_charts/horoscope_preview.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/browser/tags_filter_dialog.h"
#include "ui/navigation/app_router.h"
#include "ui/window/home_page.h"
#include "ui/window/home_screen.h"
#include "ui/window/my_app.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/controls/responsive_buttons.h"

#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// A chart held in memory alone: it has neither a database id nor a computed result. GeoPosition
// takes the longitude first, then the latitude.
RadixHoroscopePtr record(const QString& name, const QStringList& tags = {})
{
    RadixHoroscope::Options o;
    o.name = name;
    o.tags = tags;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    return std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
}

// Keeps the given order. The grouping tests name charts by index, so the names must be passed in
// the order the browser would list them.
ChartList records(const QStringList& names)
{
    ChartList out;
    for (const QString& n : names)
        out.append(record(n));
    return out;
}

// Stored charts (not computed), in one transaction: name and tags per chart.
void storeCharts(const QList<std::pair<QString, QStringList>>& charts)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // Outside a transaction SQLite commits each insert by itself, which is slow for the 20000
    // charts one test stores. If a statement throws, the destructor rolls the whole batch back.
    SQLite::Transaction tx(db);
    SQLite::Statement chart(db, "INSERT INTO horoscopes (name, date_time, city, country, time_zone_name, long_deg, "
                                "lat_deg) VALUES (?, ?, 'Budapest', 'HU', 'Europe/Budapest', 19, 47)");
    SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
    int k = 0;
    for (const auto& [name, tags] : charts) {
        chart.bind(1, name.toStdString());
        // Times lie 86400 apart, so no two charts of a batch share one: the third gets 300172800.
        chart.bind(2, 3.0e8 + 86400.0 * k++);
        chart.exec();
        // A stepped statement has to be reset before it can be bound and run again; the same holds
        // for the tag statement below.
        chart.reset();
        // Read before the tags go in, since their inserts can change the connection's last row id.
        const qint64 id = db.getLastInsertRowid();
        for (const QString& t : tags) {
            tag.bind(1, static_cast<int64_t>(id));
            tag.bind(2, t.toStdString());
            tag.exec();
            tag.reset();
        }
    }
    tx.commit();
}

// Keeps the order of the charts, so comparing name lists checks the order as well as the content.
QStringList namesOf(const ChartList& charts)
{
    QStringList out;
    for (const RadixHoroscopePtr& c : charts)
        out.append(c->name());
    return out;
}

// Gives a test an empty chart database and no open charts, then one of two settings: browser()
// shows the page alone in a bare window, openFromHome() runs the whole application window and
// reaches the page by its button. Use the second where routes, the open chart or closing the
// browser matter.
class ChartBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before the language is switched, so that TearDown can hand the earlier one back to
        // the tests that follow.
        m_language = App::currentLanguageCode();
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        freshChartDatabase();
        // The open charts are static state shared by the tests of this program, hence the reset
        // here and once more in TearDown.
        HoroscopeManager::reset();
        registerRoutePages();
    }
    void TearDown() override
    {
        // The windows go first and their pending events are delivered while the manager still
        // holds its charts; resetting it earlier would let a live window react to the change.
        host.reset();
        root.reset();
        settle();
        HoroscopeManager::reset();
        // Undoes the registration made by openFromHome(); it runs after tests that used browser()
        // as well.
        AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
        useLanguage(m_language);
    }
    QString m_language;
    // The browser on its own in a shown window, with its first list in.
    OpenHoroscopePage* browser(int width = 800, int height = 700)
    {
        // The window owns the page through its parent, so the pointer returned here is good until
        // host is reset.
        host = hostWindow(width, height);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new OpenHoroscopePage(host.get());
        layout->addWidget(page);
        // Qt gives keyboard focus to widgets of the active window, and tests check hasFocus() and
        // type keys.
        QApplication::setActiveWindow(host.get());
        // The list is read in the background; until this wait ends, the page's charts and hint say
        // nothing yet.
        EXPECT_TRUE(waitFor([&] { return !page->isLoading(); }));
        settle();
        return page;
    }
    // The whole window with the browser opened from the start page's Open button.
    OpenHoroscopePage* openFromHome()
    {
        // The page has to be known to the router before the application window below is built and
        // shows it.
        HomeScreen::registerPage(withWheelPage());
        MyAppOptions o;
        // Keeps the window from starting an update check during a test.
        o.checkForUpdates = false;
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        root->resize(1200, 800);
        root->show();
        QApplication::setActiveWindow(root.get());
        settle();
        auto* home = root->findChild<HomeScreen*>();
        // GoogleTest's ASSERT macros need a function returning void, so this one reports the
        // failure and returns null. Callers must check the result before using it.
        EXPECT_NE(home, nullptr);
        if (!home)
            return nullptr;
        EXPECT_TRUE(home->homePage()->openButton()->isEnabled());
        QTest::mouseClick(home->homePage()->openButton(), Qt::LeftButton);
        OpenHoroscopePage* page = nullptr;
        // Looked up afresh on each poll, because the page comes into being only some time after
        // the click.
        EXPECT_TRUE(waitFor([&] {
            page = root->findChild<OpenHoroscopePage*>();
            return page && !page->isLoading() && page->isVisible();
        }));
        settle();
        return page;
    }
    // A test fills one of these two, depending on the helper it calls.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<MyApp> root;
};

} // namespace

TEST_F(ChartBrowser, NameSearchTakesTheTextAsTypedAndTheHintCountsWithBlanks)
{
    QList<std::pair<QString, QStringList>> charts;
    // Seven names to search in and 1227 fillers make 1234, enough for the hint to need its blank
    // between the thousands. The fillers, such as "Zz12", hold none of the texts typed below.
    for (const char* n : {"Anna Kiss", "anna", "anya", "Éva", "eva", "Eva", "Béla"})
        charts.append({QString::fromUtf8(n), {}});
    for (int i = 0; i < 1227; ++i)
        charts.append({QStringLiteral("Zz%1").arg(i), {}});
    storeCharts(charts);
    OpenHoroscopePage* page = browser();
    ASSERT_EQ(page->allCharts().size(), 1234);
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 1 234."));
    EXPECT_TRUE(page->searchField()->hasFocus()) << "the field has the focus when the page opens";
    useLanguage(QStringLiteral("hu"));
    // The hint is put together in the language of the moment, so the page need not be opened
    // again.
    EXPECT_EQ(page->hintText(), QStringLiteral("Keresés 1 234 db között."));
    useLanguage(QStringLiteral("en"));

    // The typed text is not trimmed, so one blank finds the one name with a blank in it. Case is
    // ignored but accents are not: "é" finds "Éva", while "E" finds "eva" and "Eva" and leaves
    // "Éva" out.
    struct Case {
        const char* typed;
        QStringList found;
    } cases[] = {
        {" ", {"Anna Kiss"}},
        {"é", {"Béla", "Éva"}},
        {"E", {"eva", "Eva"}},
        {"ANNA", {"anna", "Anna Kiss"}},
        // Not across two names, as "anna" and "anya" would give one after the other.
        {"aa", {}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The keys typed below would otherwise be added to the text of the case before.
        page->searchField()->clear();
        page->searchField()->setFocus();
        typeText(page->searchField(), QString::fromUtf8(c.typed));
        QStringList found = namesOf(page->foundCharts());
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(namesOf(page->listLayout()->charts()), c.found) << "the view shows the found charts";
        EXPECT_TRUE(page->clearButton()->isVisible());
    }
    QTest::mouseClick(page->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_EQ(page->listLayout()->charts().size(), 1234);
    EXPECT_FALSE(page->clearButton()->isVisible());
}

// A list that could not be read stood as one red chart named by the error ("Searching among 1."),
// and stayed so after the cause had gone until the browser was opened again. It is told in place
// of the list now, counts no chart, and is read again after the next synchronisation.
TEST_F(ChartBrowser, AListThatCannotBeReadIsToldNotListedAndReadAgainAfterTheNextSynchronisation)
{
    storeCharts({{QStringLiteral("Anna"), {}}, {QStringLiteral("Béla"), {}}});
    // Each call opens and closes its own connection. Renaming makes the browser's query fail while
    // the rows stay intact, so renaming back restores both charts.
    const auto renameTable = [](const char* sql) {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec(sql);
    };
    renameTable("ALTER TABLE horoscopes RENAME TO horoscopes_away");
    OpenHoroscopePage* page = browser();
    // Loading ends after a failure too, which is why browser() returned at all.
    EXPECT_TRUE(page->allCharts().isEmpty());
    EXPECT_EQ(page->hintText(), QStringLiteral("Searching among 0."));
    ASSERT_TRUE(page->readFailure()->isVisible());
    EXPECT_TRUE(page->readFailure()->text().startsWith(QStringLiteral("The list of charts could not be read: ")))
        << page->readFailure()->text().toStdString();
    EXPECT_TRUE(page->readFailure()->text().contains(QStringLiteral("no such table")));

    renameTable("ALTER TABLE horoscopes_away RENAME TO horoscopes");
    Events::trigger(QStringLiteral("sync.ready"));
    // The size is part of the condition because loading may not have begun right after the event,
    // when isLoading() alone would already be false.
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->allCharts().size() == 2; }));
    settle();
    EXPECT_FALSE(page->readFailure()->isVisible());
    EXPECT_EQ(page->hintText(), QStringLiteral("Searching among 2."));
}

// A list long enough to be indexed in runs: capitals inside and beyond Latin-1 in every run are
// found as QString::toLower finds them.
TEST_F(ChartBrowser, NameSearchOverALongListLowerCasesAsQtDoes)
{
    const char* const names[] = {"ÁRPÁD", "Őrs", "ZOË", "İlker", "ÉVA", "Ωmega", "Ádám", "quinn"};
    QList<std::pair<QString, QStringList>> charts;
    // The name repeats every 8 charts and the number every 50, which gives 200 different texts,
    // each present 100 times and spread over the whole list.
    for (int i = 0; i < 20000; ++i)
        charts.append({QString::fromUtf8(names[i % 8]) + QStringLiteral(" %1").arg(i % 50), {}});
    storeCharts(charts);
    OpenHoroscopePage* page = browser();
    ASSERT_EQ(page->allCharts().size(), 20000);
    for (const char* typed : {"árpád 4", "ő", "zoë 1", "i", "ωm", "ÉVA 2", "Q"}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromUtf8(typed);
        // Set in one go, so each text costs one search over the list; typing it would run one per
        // key.
        page->searchField()->setText(text);
        QStringList expected;
        // The plain slow rule, applied in list order, serves as the measure: the page must find
        // the same charts in the same order.
        for (const RadixHoroscopePtr& chart : page->allCharts())
            if (chart->name().toLower().contains(text.toLower()))
                expected << chart->name();
        // A text that matched nothing would let two empty lists agree and prove nothing.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(namesOf(page->foundCharts()), expected);
    }
}

TEST(ChartBrowserGroups, LettersDigitsEmptyNamesAndAccentedCapitals)
{
    // Already in the order of the browser's list; the indexes expected below count from the empty
    // name at 0 to "béla" at 6.
    const ChartList charts = records({"", "1984", "9 napos", "anna", "Anna", "Ágnes", "béla"});
    // groupLetters() returns the letters and fills the rest through its parameters; this gathers
    // them in one value. The letter map is optional, and most calls here leave it out.
    const auto group = [](const ChartList& list, QHash<QString, int>* letterMap = nullptr) {
        struct {
            QStringList letters;
            std::vector<int> members;
            std::vector<qsizetype> sizes;
        } g;
        g.letters = browser::groupLetters(
            list.size(), [&](qsizetype i) { return browser::letterKeyOf(list[i]->name()); }, letterMap, g.members,
            g.sizes);
        return g;
    };
    QHash<QString, int> letters;
    const auto groups = group(charts, &letters);
    EXPECT_EQ(groups.letters, (QStringList{"#", "A", "Á", "B"})) << "Á after the A group";
    // One group number per chart. The empty name and the two that begin with a digit share "#",
    // the two Annas share "A", and "Ágnes" opens a group of its own.
    EXPECT_EQ(groups.members, (std::vector<int>{0, 0, 0, 1, 1, 2, 3}));
    EXPECT_EQ(groups.sizes, (std::vector<qsizetype>{3, 2, 1, 1}));
    // The map gives the index of a letter's first chart: three under "#" and two under "A" come
    // before "Ágnes".
    EXPECT_EQ(letters.value(QStringLiteral("Á")), 5);
    EXPECT_EQ(group(records({"Solo"})).letters.size(), 1);
    EXPECT_TRUE(group({}).letters.isEmpty());

    // The wheel grid's letter index runs the same way.
    const auto entries = AstrogramGridLayout::buildLetterIndex(charts);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[2].letter, QStringLiteral("Á"));
    // Here too the start is an index into the charts, not a position in pixels.
    EXPECT_EQ(entries[2].start, 5);
}

// The list's sections: a list in runs of letters and one where a letter comes back after its run
// (it joins the group it opened), with and without the letters and tag flags given.
TEST(ChartBrowserGroups, TheListLaysOutHeadersAndRowsInGroupOrder)
{
    // Heights in pixels, repeated from the layout on purpose of comparison: change them there and
    // they must change here. A row with tags is 25 higher than one without.
    constexpr int kHeader = 44;
    constexpr int kRow = 78;
    constexpr int kTagged = 103;
    // In the second case "Anna", chart 2, comes after "béla" but joins the open A group, so the
    // rows run 0, 2, 1, 3. "#" stands last there because groups follow the order in which their
    // letters first appear.
    struct Case {
        ChartList charts;
        // Per item: the chart's index, or -1 for a header, with its group.
        std::vector<std::pair<int, int>> items;
        QStringList letters;
    } cases[] = {
        {{record("anna"), record("Anna", {"work"}), record("béla")}, {{-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {2, 1}},
         {"A", "B"}},
        {{record("anna"), record("béla"), record("Anna", {"work"}), record("1984")},
         {{-1, 0}, {0, 0}, {2, 0}, {-1, 1}, {1, 1}, {-1, 2}, {3, 2}},
         {"A", "B", "#"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        QList<char16_t> keys;
        QList<bool> tagged;
        for (const RadixHoroscopePtr& chart : c.charts) {
            keys << browser::letterKeyOf(chart->name());
            tagged << !chart->tags.isEmpty();
        }
        // Built without keys and flags, so it has to work them out from the records; layOut() gets
        // them ready-made. Both must give the same sections.
        ListLayout own(c.charts, {}, {});
        for (const std::shared_ptr<const ListSections>& s : {own.sections(), ListLayout::layOut(c.charts, keys, tagged)}) {
            SCOPED_TRACE(c.charts.size());
            EXPECT_EQ(s->letters, c.letters);
            ASSERT_EQ(s->items.size(), c.items.size());
            // The first case runs: header at 0, "anna" at 44, the tagged "Anna" at 122, header at
            // 225, "béla" at 269, and the content ends at 347.
            int top = 0;
            for (size_t i = 0; i < c.items.size(); ++i) {
                const ListSections::Item& item = s->items[i];
                EXPECT_EQ(std::pair(item.chart, item.group), c.items[i]) << i;
                EXPECT_EQ(item.top, top) << i;
                const int height = item.chart < 0 ? kHeader : c.charts[item.chart]->tags.isEmpty() ? kRow : kTagged;
                EXPECT_EQ(item.height, height) << i;
                if (item.chart < 0) {
                    // headerItem leads from a group to the place of its header among the items, so
                    // it must point at the header just met.
                    EXPECT_EQ(s->items[size_t(s->headerItem[size_t(item.group)])].top, top);
                }
                top += height;
            }
            EXPECT_EQ(s->contentHeight, top);
        }
        if (c.charts.size() == 4) {
            // The map holds the chart's index, 3 for "1984", and not the item's place in the list,
            // which is 6.
            EXPECT_EQ(own.sections()->letterMap.value(QStringLiteral("#")), 3);
        }
    }
}

// A closed browser's records are freed on a pool thread, never on the window's, however fast the
// pool thread gets to them.
TEST(ChartBrowserGroups, RecordsLetGoOffThreadAreNeverFreedOnTheCallersThread)
{
    // Counts its own destruction and notes whether it happened on the thread that made it. Having
    // a move constructor it cannot be copied, so there is one live record per object handed over.
    struct Record {
        std::atomic<int>* onCaller;
        std::atomic<int>* freed;
        Qt::HANDLE caller;
        // False once the content has been moved out; such an empty shell is not counted.
        bool live = true;
        Record(std::atomic<int>* counter, std::atomic<int>* all, Qt::HANDLE thread)
            : onCaller(counter), freed(all), caller(thread) {}
        // The new object starts live by its default, and the old one is marked as a shell. The
        // thread id travels along, so the record still knows its first thread after several moves.
        Record(Record&& other) noexcept : onCaller(other.onCaller), freed(other.freed), caller(other.caller)
        {
            other.live = false;
        }
        ~Record()
        {
            if (!live)
                return;
            // The temporary passed to freeOffThread() does end on this thread, but by then it has
            // been moved from and returned above.
            if (QThread::currentThreadId() == caller)
                ++*onCaller;
            // Raised after the other counter, so when the test sees 2000 here, onCaller has its
            // final value too.
            ++*freed;
        }
    };
    // Atomic because pool threads raise the counters while the test's thread reads them.
    std::atomic<int> onCaller = 0;
    std::atomic<int> freed = 0;
    constexpr int kRecords = 2000;
    for (int i = 0; i < kRecords; ++i)
        browser::freeOffThread(Record(&onCaller, &freed, QThread::currentThreadId()));
    // Waits for these records alone: the global pool also runs threads that live as long as the
    // application (the wheel's frame thread), so waiting for the whole pool would never end.
    ASSERT_TRUE(waitFor([&] { return freed.load() == kRecords; }, 60000));
    EXPECT_EQ(onCaller.load(), 0);
}

// The list read again (after an edit, a deletion, a tag) replaces one that may hold a hundred
// thousand records: they are let go on the release thread, not on the window's, for a short list
// and for a long one that first comes as its order. With that thread held up, the old records
// outlive the new list's arrival; let through, they go.
TEST_F(ChartBrowser, AListReadAgainLetsTheOldRecordsGoOffTheWindowsThread)
{
    for (const int count : {30, 4100}) {
        SCOPED_TRACE(count);
        QList<std::pair<QString, QStringList>> charts;
        for (int i = 0; i < count; ++i)
            charts.append({QStringLiteral("Chart %1").arg(i), {}});
        // SetUp makes one database per test, and this test needs an empty one per round.
        freshChartDatabase();
        storeCharts(charts);
        OpenHoroscopePage* page = browser();
        ASSERT_EQ(page->allCharts().size(), count);
        // Weak pointers watch the old records without keeping them alive, which a shared pointer
        // here would do.
        const std::weak_ptr<RadixHoroscope> first = page->allCharts().first();
        const std::weak_ptr<RadixHoroscope> last = page->allCharts().last();

        // The release thread held up: what it is given waits.
        QSemaphore gate;
        browser::releasePool().start([&gate] { gate.acquire(); });
        page->refresh();
        EXPECT_TRUE(waitFor([&] { return !page->isLoading(); }));
        settle();
        ASSERT_EQ(page->allCharts().size(), count);
        // The old record is still alive here, so a new one cannot sit at its address: a different
        // pointer means a different record.
        EXPECT_NE(page->allCharts().last(), last.lock()) << "the list was read afresh";
        EXPECT_FALSE(first.expired() || last.expired()) << "freed on the window's thread";
        gate.release();
        // With the gate open the waiting releases run, and nothing else may still hold the old
        // records.
        EXPECT_TRUE(waitFor([&] { return first.expired() && last.expired(); }));
        // The window goes before the next round replaces the database under it.
        host.reset();
        settle();
    }
}

TEST(ChartBrowserTags, CardsCountEveryTagOfAChartAndTheUntaggedOnes)
{
    // The first chart has two tags and is counted on two cards; the third has none and belongs to
    // the card with the empty tag.
    const ChartList charts = {record("a", {"work", "family"}), record("b", {"work"}), record("c"),
                              record("d", {"Work"}), record("e", {"család"})};
    const QList<TagCard> cards = TagsLayout::buildTagList(charts);
    QStringList tags;
    QList<int> counts;
    for (const TagCard& c : cards) {
        tags << c.tag;
        counts << c.count;
    }
    // The localized order puts capitals before small letters; Work and work are two cards.
    EXPECT_EQ(tags, (QStringList{"", "Work", "család", "family", "work"}));
    // The counts add up to 6 for five charts, because a chart counts once for each of its tags.
    EXPECT_EQ(counts, (QList<int>{1, 1, 1, 1, 2}));

    // No fixture puts the language back for this test, so it does so itself at the end.
    const QString language = App::currentLanguageCode();
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(horoscopeCount(0), QStringLiteral("0 horoscopes"));
    EXPECT_EQ(horoscopeCount(1), QStringLiteral("1 horoscope"));
    EXPECT_EQ(horoscopeCount(2), QStringLiteral("2 horoscopes"));
    useLanguage(QStringLiteral("hu"));
    EXPECT_EQ(horoscopeCount(2), QStringLiteral("2 képlet"));
    useLanguage(language);
}

TEST_F(ChartBrowser, BackClosesAnOpenTagThenTheBrowserAndTheGridKeepsItsOffset)
{
    QList<std::pair<QString, QStringList>> charts;
    // Tags repeat after 40, so charts k and k + 40 share one and each tag has two charts. The zero
    // padding makes the order by text the order by number.
    for (int i = 0; i < 80; ++i)
        charts.append({QStringLiteral("Chart %1").arg(i, 2, 10, QLatin1Char('0')),
                       {QStringLiteral("tag%1").arg(i % 40, 2, 10, QLatin1Char('0'))}});
    storeCharts(charts);
    OpenHoroscopePage* page = openFromHome();
    ASSERT_NE(page, nullptr);
    QMenu* menu = page->viewModeButton()->menu();
    // The menu's actions stand in the order list, tags, wheels.
    menu->actions()[1]->trigger();
    ASSERT_NE(page->tagsLayout(), nullptr);
    TagsLayout* tags = page->tagsLayout();
    settle();
    TagGrid* grid = tags->grid();
    // With less room to scroll, the value 100 set below would be cut down and the later check of
    // the offset would fail for the wrong reason.
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 100);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton); // a click between nothing opens nothing
    grid->verticalScrollBar()->setValue(100);
    const int card = 8;
    // Asked for after scrolling, as the rectangle is used as a place in the viewport and moves
    // with the content.
    const QRect target = grid->cardRect(card);
    ASSERT_TRUE(grid->viewport()->rect().contains(target.center()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
    ASSERT_TRUE(tags->openTag().has_value());
    EXPECT_EQ(*tags->openTag(), tags->cards()[card].tag);
    EXPECT_EQ(tags->tagCharts().size(), 2);
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 2.")) << "the tag's charts";
    // The open tag's list gets an offset of its own, 30, which must not be mistaken for the grid's
    // 100 on the way back.
    tags->tagList()->verticalScrollBar()->setValue(30);

    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(tags->openTag().has_value());
    EXPECT_TRUE(page->isVisible()) << "the first back closes only the tag";
    EXPECT_EQ(grid->offset(), 100);
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 80."));

    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    // The page is gone some time after the click, so the test waits for it to vanish from the
    // window.
    EXPECT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }))
        << "the second back closes the browser";
    // Closing the browser does not undo the chosen view.
    EXPECT_EQ(App::settings().openHoroscopeViewMode, ViewMode::tags);
}

TEST_F(ChartBrowser, TheViewModeIsKeptAndCtrlLAndArrowDownMoveTheFocus)
{
    storeCharts({{"Anna", {}}, {"Béla", {}}});
    {
        // The braces end the life of the page pointer together with its window, so the second half
        // cannot use it by mistake.
        OpenHoroscopePage* page = browser();
        EXPECT_NE(page->listLayout(), nullptr);
        page->viewModeButton()->menu()->actions()[2]->trigger();
        // Switching builds the new view and drops the old one, so pointers to a layout do not
        // outlive a change of mode.
        EXPECT_NE(page->astrogramGridLayout(), nullptr);
        EXPECT_EQ(page->listLayout(), nullptr);
        EXPECT_EQ(page->viewModeButton()->menu()->actions()[2]->text(), QStringLiteral("Chart wheels"))
            << "the English name in the English interface";

        // The focus is moved away from the search field first; otherwise Ctrl+L would have nothing
        // to show.
        page->astrogramGridLayout()->setFocus();
        QTest::keyClick(page->astrogramGridLayout(), Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(page->searchField()->hasFocus());
        QTest::keyClick(page->searchField(), Qt::Key_Down);
        EXPECT_FALSE(page->searchField()->hasFocus()) << "the key takes the focus past the field's buttons";
        host.reset();
    }
    // Read from the key storage itself, because App::settings() would hold the value even if it
    // had not been written.
    const QString stored = App::keyStorage().value(QStringLiteral("settings")).toString();
    EXPECT_EQ(Settings::fromMap(Json::parse(stored.toStdString())).openHoroscopeViewMode, ViewMode::astrograms);
    OpenHoroscopePage* again = browser();
    EXPECT_EQ(again->viewMode(), ViewMode::astrograms);
    EXPECT_NE(again->astrogramGridLayout(), nullptr);
    // Leaves the stored mode at the list, the view other tests here ask for right after opening
    // the page.
    again->setViewMode(ViewMode::list);
}

// Moscow, 26 October 2014, 01:30, twice: at 21:30 UT under the old clock (+4 h), at 22:30 UT
// under the new one (+3 h). Each tile draws the instant its chart was saved as; swetest gives the
// ascendants 143.1301325 and 153.0320833 (Placidus) for them.
TEST_F(ChartBrowser, EachWheelTileOfARepeatedHourDrawsTheReadingItsChartWasSavedAs)
{
    // The local time is the same for both charts; "later" picks the second pass of the repeated
    // hour, and "instant" is the UT moment it stands for.
    struct Reading {
        const char* name;
        bool later;
        ChartDateTime instant;
        double ascendant;
    } const readings[] = {
        {"Moszkva 1", false, ChartDateTime(2014, 10, 25, 21, 30), 143.1301325},
        {"Moszkva 2", true, ChartDateTime(2014, 10, 25, 22, 30), 153.0320833},
    };
    for (const Reading& r : readings) {
        RadixHoroscope::Options o;
        o.name = QString::fromLatin1(r.name);
        o.location = GeoLocation(QStringLiteral("Moszkva"), GeoPosition(37.6173, 55.7558), QStringLiteral("RU"),
                                 QStringLiteral("Europe/Moscow"));
        // The fold is what tells the two apart. Lost on the way into the database or out of it, it
        // would make both tiles draw one instant.
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(2014, 10, 26, 1, 30).withFold(r.later), o);
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        RadixHoroscope::save(chart);
    }
    OpenHoroscopePage* page = browser(1200, 900);
    page->viewModeButton()->menu()->actions()[2]->trigger();
    AstrogramGridLayout* grid = page->astrogramGridLayout();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->charts().size(), 2);
    // The grid computes its visible tiles in the background and puts the result into the records
    // it was given.
    ASSERT_TRUE(waitFor([&] { return grid->charts()[0]->result && grid->charts()[1]->result; }));
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(readings[i].name);
        const RadixHoroscope& tile = *grid->charts()[i];
        ASSERT_EQ(tile.name(), QString::fromLatin1(readings[i].name));
        EXPECT_EQ(tile.result->gmt.time.toIsoString(), readings[i].instant.toIsoString());
        // The first house cusp is the ascendant. The two expected values lie almost 10 degrees
        // apart, so a mixed-up reading cannot pass within this tolerance.
        EXPECT_NEAR(tile.result->houses[0]->longitude, readings[i].ascendant, 1e-5);
    }
    page->setViewMode(ViewMode::list);
}

TEST(ChartBrowserGroups, ARowsPlaceLeavesNoCommaOrBlankForAMissingCountryOrName)
{
    useLanguage(QStringLiteral("en"));
    struct Case {
        const char* city;
        const char* country;
        const char* expected;
    };
    for (const Case c : {Case{"Roma", "Italia", "Roma, Italia (N 41° 54' - E 12° 29')"},
                         Case{"Roma", "", "Roma (N 41° 54' - E 12° 29')"},
                         Case{"", "Italia", "Italia (N 41° 54' - E 12° 29')"},
                         Case{"", "", "(N 41° 54' - E 12° 29')"}}) {
        // Shows the empty cases apart in a failure: "Roma|" has no country, "|Italia" no city.
        SCOPED_TRACE(std::string(c.city) + "|" + c.country);
        RadixHoroscope::Options o;
        // 41.9 degrees is 41° 54' and 12.48333333 is 12° 29'. The text puts latitude first, the
        // constructor longitude.
        o.location = GeoLocation(QString::fromUtf8(c.city), GeoPosition(12.48333333, 41.9), QString::fromUtf8(c.country),
                                 QStringLiteral("Europe/Rome"));
        const RadixHoroscope chart(ChartDateTime(1980, 6, 26, 18, 30), o);
        EXPECT_EQ(browser::placeText(chart), QString::fromUtf8(c.expected));
    }
    useLanguage(QStringLiteral("hu"));
}

// The list rows, the wheel tiles (computed or not) and the chart preview date a chart as its header
// does: a clock time the zone skipped is the reading past the gap, its date too when the day moves.
TEST(ChartBrowserGroups, ASkippedClockTimeIsListedAsTheReadingItIsCastFor)
{
    useLanguage(QStringLiteral("hu"));
    const GeoLocation apia(QStringLiteral("Apia"), GeoPosition(-171.76, -13.83), QStringLiteral("Samoa"),
                           QStringLiteral("Pacific/Apia"));
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                               QStringLiteral("Europe/Budapest"));
    // Apia left out the whole of 30 December 2011, so noon typed for that day is noon on the 31st.
    // In Budapest the clock went from 2:00 to 3:00 on 25 March 1990, so 2:30 becomes 3:30; under
    // local mean time there is no such gap.
    struct Case {
        GeoLocation place;
        TimeZoneType rule;
        ChartDateTime typed;
        const char* shown;
        const char* tile;
    } const cases[] = {
        {apia, TimeZoneType::ZONE, ChartDateTime(2011, 12, 30, 12, 0), "2011. 12. 31. 12:00:00",
         "2011-12-31 12:00:00.000Z"},
        {budapest, TimeZoneType::ZONE, ChartDateTime(1990, 3, 25, 2, 30), "1990. 03. 25. 03:30:00",
         "1990-03-25 03:30:00.000Z"},
        // A reading that was, and one under a rule without a zone's gaps, stand as typed.
        {budapest, TimeZoneType::ZONE, ChartDateTime(1990, 3, 25, 4, 30), "1990. 03. 25. 04:30:00",
         "1990-03-25 04:30:00.000Z"},
        {budapest, TimeZoneType::LMT, ChartDateTime(1990, 3, 25, 2, 30), "1990. 03. 25. 02:30:00",
         "1990-03-25 02:30:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Gap");
        o.location = c.place;
        o.timeZoneType = c.rule;
        const RadixHoroscope chart(c.typed, o);
        // Four ways to the same date follow: the list's text, the tile's, the first line of the
        // preview and the second line of the header. They must agree, or one chart would show two
        // dates.
        EXPECT_EQ(DateTimeExtension::YYMMDDHHmmss(browser::readingOf(chart)), QString::fromLatin1(c.shown));
        EXPECT_EQ(uncomputedTileDateText(browser::readingOf(chart)), QString::fromLatin1(c.tile));
        EXPECT_EQ(HoroscopePreview::detailsOf(chart).value(0), QString::fromLatin1(c.shown));
        EXPECT_EQ(HoroscopeName::linesOf(std::make_shared<RadixHoroscope>(chart)).second,
                  QString::fromLatin1(c.shown)) << "as the header";
    }
}

TEST(ChartBrowserGrid, AnUncomputedTileDatesABeforeTheEraChartInHistoricalYears)
{
    // A year of -44 is written as 44 before the era, with no shift by one as astronomical counting
    // would need.
    const ChartDateTime caesar(-44, 3, 15, 10, 50, 0, 0, CalendarType::Julian, true);
    const ChartDateTime modern(1980, 5, 17, 14, 30, 0, 0, CalendarType::Gregorian, true);
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(uncomputedTileDateText(caesar), QStringLiteral("B.C. 44-03-15 10:50:00.000Z"));
    EXPECT_EQ(uncomputedTileDateText(modern), QStringLiteral("1980-05-17 14:30:00.000Z"));
    useLanguage(QStringLiteral("hu"));
    EXPECT_EQ(uncomputedTileDateText(caesar), QStringLiteral("i.e. 44-03-15 10:50:00.000Z"));
}

TEST(ChartBrowserGrid, ColumnsRowHeightAndTheSizeControl)
{
    quietUi();
    ensureKeyStorage();
    // 950 less 32, shared by 5 columns, makes a tile 183.6 wide, and divided by 0.78 that gives a
    // height of 235.38, the value the shown grid is checked against further down.
    const auto [columns, rowHeight] = AstrogramGridLayout::layoutFor(1000, 220, true);
    EXPECT_EQ(columns, 5);
    EXPECT_NEAR(rowHeight, (950.0 - 32) / 5 / 0.78, 1e-9);

    auto window = hostWindow(1000, 700);
    // The last three numbers are the least size, the greatest and the stored one, here 100 and so
    // below the least.
    AstrogramGridLayout grid(records({"Anna", "Béla"}), {}, {}, std::chrono::milliseconds(250), 120, 360, 100,
                             window.get());
    grid.resize(1000, 700);
    grid.show();
    settle();
    // "Anna" and "Béla" give two letters, enough for the strip, which takes width from the tiles.
    EXPECT_TRUE(grid.stripShown());
    EXPECT_EQ(grid.tileExtent(), 120) << "a stored size below the range opens at its least";
    grid.setTileExtent(220);
    EXPECT_EQ(grid.columns(), 5);
    EXPECT_NEAR(grid.rowHeight(), 235.38, 0.01);

    SizeSlider* size = grid.sizeSlider();
    grid.setTileExtent(120);
    // At either end of the range a click on the button must change nothing.
    QTest::mouseClick(size->minusButton(), Qt::LeftButton);
    EXPECT_EQ(grid.tileExtent(), 120);
    grid.setTileExtent(360);
    QTest::mouseClick(size->plusButton(), Qt::LeftButton);
    EXPECT_EQ(grid.tileExtent(), 360);
    QTest::mouseClick(size->minusButton(), Qt::LeftButton);
    // One click moves the size by 10, from 360 to 350.
    EXPECT_EQ(grid.tileExtent(), 350);
    // Moving the slider sets the size directly, and the checks below follow it to the grid, to the
    // settings and into storage.
    size->slider()->setValue(180);
    EXPECT_EQ(grid.tileExtent(), 180);
    EXPECT_EQ(App::settings().astrogramViewModeTileExtent, 180);
    const QString stored = App::keyStorage().value(QStringLiteral("settings")).toString();
    EXPECT_EQ(Settings::fromMap(Json::parse(stored.toStdString())).astrogramViewModeTileExtent, 180);

    AstrogramGridLayout one(records({"Anna", "anna"}), {}, {}, std::chrono::milliseconds(250), 120, 360, 220,
                            window.get());
    EXPECT_FALSE(one.stripShown()) << "one letter, no strip";
}

TEST(ChartBrowserGrid, ScrollingComputesNothingUntilItPausesThenOnlyVisibleTiles)
{
    quietUi();
    ensureKeyStorage();
    ChartList charts;
    // The grid shares these records, so a result it computes can be seen in this list.
    for (int i = 0; i < 120; ++i)
        charts.append(record(QStringLiteral("Chart %1").arg(i)));
    auto window = hostWindow(900, 700);
    // A pause that never runs out by itself: the test ends it.
    AstrogramGridLayout grid(charts, {}, {}, std::chrono::hours(1), 120, 360, 220, window.get());
    grid.resize(900, 700);
    grid.show();
    // The timer is a child of the grid and is found by its object name; renaming it there breaks
    // this test.
    auto* pause = grid.findChild<QTimer*>(QStringLiteral("gridScrollPause"));
    ASSERT_NE(pause, nullptr);
    // A computation must have begun and the first chart's must be over; the second half alone
    // would hold before anything had started.
    ASSERT_TRUE(waitFor([&] { return grid.computations() > 0 && !grid.isCalculating(charts[0].get()); }));
    settle();
    const int first = grid.computations();
    // At the top of the grid the visible tiles are the first charts of the list, so the count of
    // computations is also the index of the first chart that must be untouched.
    for (int i = 0; i < first; ++i)
        EXPECT_TRUE(charts[i]->result) << i;
    EXPECT_FALSE(charts[first]->result) << "only the visible tiles";
    EXPECT_GT(grid.visibleFraction(first - 1), 0.01);

    // Steady wheel scrolling: 25 steps, every pending event delivered after each.
    for (int step = 0; step < 25; ++step) {
        // A negative vertical delta scrolls down. The 40 units are a third of the 120 an ordinary
        // wheel notch sends, so the steps are small, as on a fine wheel.
        QWheelEvent wheel(QPointF(400, 300), grid.grid()->viewport()->mapToGlobal(QPointF(400, 300)), QPoint(),
                          QPoint(0, -40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.grid()->viewport(), &wheel);
        settle();
        // Stops at the first step that computes something, since the steps after it would fail for
        // the same cause.
        ASSERT_EQ(grid.computations(), first) << "at step " << step;
    }
    // The gate is what holds the computing back: not idle while scrolling goes on, idle again when
    // the pause timer fires.
    EXPECT_FALSE(grid.gate()->idle());
    EXPECT_TRUE(pause->isActive());
    // Restarts the timer with no delay, so the hour-long pause ends on the next turn of the event
    // loop.
    pause->start(0);
    EXPECT_TRUE(waitFor([&] { return grid.gate()->idle(); }));
    auto visibleDone = [&] {
        // A tile counts as visible when more than a hundredth of it shows, so one touching the
        // edge is not waited for.
        for (int i = 0; i < int(charts.size()); ++i)
            if (grid.visibleFraction(i) > 0.01 && !charts[i]->result)
                return false;
        return true;
    };
    EXPECT_TRUE(waitFor(visibleDone));
    settle();
    int visible = 0;
    for (int i = 0; i < int(charts.size()); ++i) {
        const bool shown = grid.visibleFraction(i) > 0.01;
        visible += shown ? 1 : 0;
        if (shown) {
            EXPECT_TRUE(charts[i]->result) << i;
        }
    }
    // The sum works because the 25 steps have carried the first tiles out of sight. Were one of
    // them still visible it would count in both numbers without being computed twice.
    EXPECT_EQ(grid.computations(), first + visible) << "each visible tile once, nothing else";
}

TEST(ChartBrowserGrid, AChartThatFailsToComputeLogsOneLineAndStaysUncomputed)
{
    quietUi();
    ensureKeyStorage();
    ChartList charts = records({"Anna", "Béla"});
    charts[1]->location.position = GeoPosition(19, 95); // off the globe
    auto window = hostWindow(900, 700);
    // In place before the grid exists, as the failing computation may start as soon as the grid is
    // shown.
    LogCapture log;
    AstrogramGridLayout grid(charts, {}, {}, std::chrono::milliseconds(250), 120, 360, 220, window.get());
    grid.resize(900, 700);
    grid.show();
    // A failed attempt counts as a computation too, so two charts make 2.
    ASSERT_TRUE(waitFor([&] { return grid.computations() == 2 && !grid.isCalculating(charts[1].get()); }));
    settle();
    EXPECT_TRUE(charts[0]->result);
    EXPECT_FALSE(charts[1]->result);
    int lines = 0;
    for (const QString& line : log.lines)
        lines += line.contains(QStringLiteral("radixFromHoroscope hiba: ")) ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(AstrogramGridLayout::uncomputedText(), QStringLiteral("Nincs kiszámítva"));
    // It tries again after the next scroll pause, one line per attempt.
    grid.gate()->setIdle(false);
    grid.gate()->setIdle(true);
    ASSERT_TRUE(waitFor([&] { return grid.computations() == 3; }));
    EXPECT_FALSE(charts[1]->result);
}

TEST_F(ChartBrowser, EditingFromTheListRecomputesBeforeSaving)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    // Saved with its result, so that planet rows of the old date exist and a save that forgot to
    // compute would leave them behind.
    auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    stored->result = Calc::radixFromHoroscope(stored->chartFields());
    RadixHoroscope::save(stored);
    // Opens its own connection and so sees what is committed. The order by planet makes two lists
    // comparable as a whole.
    auto planetRows = [](qint64 id) {
        QList<std::pair<QString, double>> rows;
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement q(db, "SELECT planet, position FROM planet_positions WHERE horoscope_id = ? ORDER BY planet");
        q.bind(1, static_cast<int64_t>(id));
        while (q.executeStep())
            rows.append({QString::fromStdString(q.getColumn(0).getString()), q.getColumn(1).getDouble()});
        return rows;
    };
    // The chart got its id from the save above.
    const auto before = planetRows(*stored->id);
    ASSERT_FALSE(before.isEmpty());

    OpenHoroscopePage* page = browser(1200, 900);
    ListLayout* list = page->listLayout();
    const RadixHoroscope* row = list->charts().first().get();
    // The edit button is drawn in the list rather than being a widget, so the click goes to the
    // viewport at the button's place.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->editButtonRect(row).center());
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(host.get())) != nullptr; }));
    auto* editor = qobject_cast<EditHoroscopeDialog*>(dialog->content());
    ASSERT_NE(editor, nullptr);
    TextFormFieldSelectAll* year = editor->page()->field(EditHoroscopePageState::Year);
    year->setFocus();
    // Selecting the old year makes the typed digits replace it instead of joining it.
    year->selectAll();
    QTest::keyClicks(year, QStringLiteral("1990"));
    ASSERT_TRUE(waitFor([&] { return editor->okButton()->isEnabled(); }));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->allCharts().size() == 1; }));
    settle();

    const RadixHoroscopePtr reloaded = RadixHoroscope::open(*stored->id);
    EXPECT_EQ(reloaded->dateTime.year(), 1990);
    // The rows a freshly computed copy of the edited chart gets.
    RadixHoroscopePtr copy = RadixHoroscope::open(*stored->id);
    // Without an id the save makes a new row. With the old one it would overwrite the edited
    // chart, and the comparison below would set the rows against themselves.
    copy->id.reset();
    copy->result = Calc::radixFromHoroscope(copy->chartFields());
    RadixHoroscope::save(copy);
    const auto after = planetRows(*stored->id);
    ASSERT_FALSE(after.isEmpty());
    // The other year must move the planets; equal rows would mean the old result was stored under
    // the new date.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, planetRows(*copy->id));
    EXPECT_TRUE(HoroscopeManager::horoscopes().isEmpty()) << "editing opens nothing";
    EXPECT_TRUE(page->isVisible());
}

// The browser's edit of a chart that is not open lives only in the editor: a save the database
// refuses brings the editor back with it.
TEST_F(ChartBrowser, AnEditTheDatabaseRefusesComesBackInTheEditor)
{
    storeCharts({{"Anna", {}}});
    OpenHoroscopePage* page = browser(1200, 900);
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The trigger makes the database refuse updates of charts while reads still work, so the
        // list stays usable and the failure falls on the save alone.
        db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON horoscopes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    // A dialog on its way out is still a child of the window, so closing ones are passed over;
    // otherwise the old editor could be taken for the one that came back.
    const auto shownEditor = [&] {
        for (EditHoroscopeDialog* e : host->findChildren<EditHoroscopeDialog*>())
            if (e->isVisible() && !AppDialog::of(e)->isClosing())
                return e;
        // The cast gives both returns of the lambda one type, which a bare nullptr would not.
        return static_cast<EditHoroscopeDialog*>(nullptr);
    };
    ListLayout* list = page->listLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->editButtonRect(list->charts()[0].get()).center());
    EditHoroscopeDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = shownEditor()) != nullptr; }));
    QLineEdit* name = editor->page()->nameField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Anna Kiss"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);

    EditHoroscopeDialog* again = nullptr;
    // A new editor is expected, not the old one shown again. From here on the old pointer is
    // compared and not followed.
    ASSERT_TRUE(waitFor([&] { return (again = shownEditor()) != nullptr && again != editor; }));
    EXPECT_EQ(again->page()->nameField()->text(), QStringLiteral("Anna Kiss"));
    // On the editor's own window, above its blurred picture of the one beneath, where it can be read.
    Toast* notice = AppDialog::of(again)->findChild<Toast*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->type(), ToastType::error);
    // The first chart stored in a fresh database has the id 1. Its row must still hold the name
    // from before the edit.
    EXPECT_EQ(RadixHoroscope::open(1)->name(), QStringLiteral("Anna"));

    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("DROP TRIGGER no_update");
    }
    // The text is not typed again: the second OK saves what the returned editor had kept.
    QTest::mouseClick(again->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownEditor() == nullptr && !page->isLoading(); }));
    EXPECT_EQ(RadixHoroscope::open(1)->name(), QStringLiteral("Anna Kiss"));
    EXPECT_TRUE(HoroscopeManager::horoscopes().isEmpty()) << "editing opens nothing";
}

// The browser's edit while a sync's merge holds the chart database: no failure and no editor back,
// one word that it waits, and the edit saved once the merge has let go, said once more.
TEST_F(ChartBrowser, AnEditDuringAMergeIsSavedOnceItHasEndedAndToldSo)
{
    storeCharts({{"Anna", {}}});
    OpenHoroscopePage* page = browser(1200, 900);
    // The toasts are counted at the end, the first and the second together, so none may have run
    // out by itself before then.
    ManualToastTimer toasts(host.get());
    // Holds the database's merge turn as a running sync would. The pointer lets the test end it in
    // the middle, by reset().
    auto merge = std::make_unique<HoroscopeStore::MergeTurn>();
    const auto shownEditor = [&] {
        for (EditHoroscopeDialog* e : host->findChildren<EditHoroscopeDialog*>())
            if (e->isVisible() && !AppDialog::of(e)->isClosing())
                return e;
        return static_cast<EditHoroscopeDialog*>(nullptr);
    };
    ListLayout* list = page->listLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->editButtonRect(list->charts()[0].get()).center());
    EditHoroscopeDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = shownEditor()) != nullptr; }));
    QLineEdit* name = editor->page()->nameField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Anna Kiss"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    // Waits for dialogs of whatever kind to be gone, so a message about a failure would be noticed
    // here as well.
    ASSERT_TRUE(waitFor([&] { return openDialog(host.get()) == nullptr; }));
    settle();
    EXPECT_EQ(shownEditor(), nullptr) << "nothing failed, so no editor comes back";
    const auto toastsShown = [&] {
        QList<ToastType> kinds;
        for (const Toast* t : host->findChildren<Toast*>())
            kinds << t->type();
        return kinds;
    };
    EXPECT_EQ(toastsShown(), QList<ToastType>{ToastType::success}) << "told that the save waits";
    // Reading is possible during the merge and shows the old name, which proves that the edit is
    // waiting and not yet written.
    EXPECT_EQ(RadixHoroscope::open(1)->name(), QStringLiteral("Anna"));

    merge.reset();
    // The waiting save runs by itself after the turn is given back, so the row is polled rather
    // than read once.
    ASSERT_TRUE(waitFor([&] { return RadixHoroscope::open(1)->name() == QStringLiteral("Anna Kiss"); }));
    EXPECT_TRUE(waitFor([&] {
        return !page->isLoading() && !page->allCharts().isEmpty()
               && page->allCharts().first()->name() == QStringLiteral("Anna Kiss");
    })) << "the list reads it again";
    // One toast said that the save waits, the other that it is done; an error toast among them
    // would fail the comparison.
    EXPECT_EQ(toastsShown(), (QList<ToastType>{ToastType::success, ToastType::success}));
    EXPECT_EQ(openDialog(host.get()), nullptr);
    EXPECT_TRUE(HoroscopeManager::horoscopes().isEmpty()) << "editing opens nothing";
}

TEST_F(ChartBrowser, AFilterThatCannotBeReadListsNoChartAndSaysWhy)
{
    storeCharts({{"Anna", {}}});
    OpenHoroscopePage* page = browser();
    LogCapture log;
    // A text where a list belongs cannot be read as a filter. Listing all charts instead would
    // pass off unfiltered charts as matches.
    page->setFilters(Json::parse(R"({"tags": "not a list"})"));
    page->refresh();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    settle();
    EXPECT_TRUE(page->allCharts().isEmpty());
    // Holds both when there is no list view and when there is one that is hidden.
    EXPECT_FALSE(page->listLayout() && page->listLayout()->isVisible()) << "no list stands for the charts";
    ASSERT_TRUE(page->readFailure()->isVisible());
    EXPECT_TRUE(page->readFailure()->text().contains(QStringLiteral("tags"))) << page->readFailure()->text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Chart list query failed")));
}

TEST_F(ChartBrowser, TheTagFilterFindsTagsAsTheChooserGroupsThem)
{
    // " work" and "Work" differ by a leading blank and a capital; the chooser and the query must
    // both treat them as one tag.
    storeCharts({{"Anna", {" work"}}, {"Béla", {"Work"}}, {"Cecil", {"family"}}, {"Dóra", {}}});
    OpenHoroscopePage* page = browser();
    QTest::mouseClick(page->tagsButton(), Qt::LeftButton);
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(host.get())) != nullptr; }));
    auto* tags = qobject_cast<TagsFilterDialog*>(dialog->content());
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->page()->allTags(), (QStringList{"family", "Work"})) << "one chip for work and Work";
    for (QToolButton* chip : tags->page()->chips())
        EXPECT_FALSE(chip->isChecked());
    // The chips stand in the order of allTags(), so index 1 is "Work".
    QTest::mouseClick(tags->page()->chips()[1], Qt::LeftButton);
    EXPECT_EQ(tags->page()->selected(), QStringList{"Work"});
    QTest::mouseClick(tags->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->allCharts().size() == 2; }));
    // The filter holds one spelling, yet the chart tagged " work" is found as well.
    EXPECT_EQ(namesOf(page->allCharts()), (QStringList{"Anna", "Béla"}));
    EXPECT_EQ(page->filters()["tags"], Json::array({"Work"}));

    // Opened again, the chosen tag is selected; Clear then OK stores an empty filter.
    QTest::mouseClick(page->tagsButton(), Qt::LeftButton);
    // The first dialog may still be closing, so the pointer is fetched again and its content
    // checked before use.
    ASSERT_TRUE(waitFor([&] {
        dialog = openDialog(host.get());
        return dialog && qobject_cast<TagsFilterDialog*>(dialog->content());
    }));
    tags = qobject_cast<TagsFilterDialog*>(dialog->content());
    EXPECT_TRUE(tags->page()->chips()[1]->isChecked());
    QTest::mouseClick(tags->clearButton()->button(), Qt::LeftButton);
    EXPECT_FALSE(tags->page()->chips()[1]->isChecked());
    QTest::mouseClick(tags->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->allCharts().size() == 4; }));
    // Cleared means an empty list under "tags", not a missing key, and it lets the untagged chart
    // through again: all four are back.
    EXPECT_EQ(page->filters()["tags"], Json::array());
}

TEST_F(ChartBrowser, OpeningAChartFromTheListOpensItsFullRecordAndClosesTheBrowser)
{
    storeCharts({{"Anna", {"work"}}, {"Béla", {}}});
    OpenHoroscopePage* page = openFromHome();
    ASSERT_NE(page, nullptr);
    ListLayout* list = page->listLayout();
    ASSERT_NE(list, nullptr);
    // A pointer to the list's record, which goes with the browser; after the click it serves for
    // comparing addresses and is not followed.
    const RadixHoroscope* bela = list->charts()[1].get();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(bela).center());
    EXPECT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }));
    ASSERT_EQ(HoroscopeManager::horoscopes().size(), 1);
    auto opened = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->name(), QStringLiteral("Béla"));
    EXPECT_NE(opened.get(), bela) << "the full record, not the list record";
    // The chart was stored without being computed, so the result must have been made while opening
    // it.
    EXPECT_TRUE(opened->result);
    // Stamped as opened, in its row too, and first in the recent list read after the stamp.
    ASSERT_TRUE(opened->lastOpened.has_value());
    const qint64 stored = RadixHoroscope::open(*opened->id)->lastOpened->toSecsSinceEpoch();
    EXPECT_LE(std::abs(stored - opened->lastOpened->toSecsSinceEpoch()), 1) << "stored in whole seconds";
    ASSERT_FALSE(HoroscopeManager::recent().isEmpty());
    EXPECT_EQ(HoroscopeManager::recent().first()->name(), QStringLiteral("Béla"));
}

TEST_F(ChartBrowser, ATaggedRowHoldsItsChipsInTheFullListAndAmongTheMatches)
{
    storeCharts({{"Anna", {"work"}}, {"Adam", {}}, {"Béla", {"family"}}, {"Bob", {}}, {"Cili", {"work"}}});
    OpenHoroscopePage* page = browser();
    ASSERT_EQ(page->allCharts().size(), 5);
    // Heights by name, so that a row can be compared with itself after a search has moved it.
    auto heights = [&] {
        QMap<QString, int> h;
        for (const RadixHoroscopePtr& chart : page->listLayout()->charts())
            h[chart->name()] = page->listLayout()->rowRect(chart.get()).height();
        return h;
    };
    const QMap<QString, int> all = heights();
    EXPECT_GT(all["Anna"], all["Adam"]);
    EXPECT_EQ(all["Anna"], all["Béla"]);
    EXPECT_EQ(all["Anna"], all["Cili"]);
    EXPECT_EQ(all["Adam"], all["Bob"]);
    // "a" finds Anna, Adam and Béla, "b" finds Béla and Bob, "li" finds Cili alone.
    for (const char* typed : {"a", "b", "li"}) {
        page->searchField()->clear();
        typeText(page->searchField(), QString::fromUtf8(typed));
        const QMap<QString, int> found = heights();
        ASSERT_FALSE(found.isEmpty()) << typed;
        // A search renumbers the rows: for "b", Béla goes from index 2 to 0. The height has to
        // follow the chart's tags and not the row that stood there before.
        for (auto it = found.begin(); it != found.end(); ++it)
            EXPECT_EQ(it.value(), all[it.key()]) << typed << " " << it.key().toStdString();
    }
}

// A chart edited in the browser while it is open is one chart: the window's copy shows the edit (F4's
// form, the title), and a later save of the open chart keeps it.
TEST_F(ChartBrowser, EditingAnOpenChartInTheBrowserChangesTheOpenChart)
{
    storeCharts({{"Anna", {}}, {"Béla", {"work"}}});
    OpenHoroscopePage* page = openFromHome();
    ASSERT_NE(page, nullptr);
    // Opens the second chart, "Béla", which closes the browser; the page pointer must be fetched
    // anew afterwards.
    QTest::mouseClick(page->listLayout()->viewport(), Qt::LeftButton, {},
                      page->listLayout()->rowRect(page->listLayout()->charts()[1].get()).center());
    ASSERT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }));
    const auto open = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_NE(open, nullptr);
    // A second open chart: the edited one is not the only one the window holds.
    HoroscopeManager::open(RadixHoroscope::open(1));
    // Opening the other chart made it current. Switching back lets the title and F4 below speak of
    // the edited chart.
    HoroscopeManager::switchTo(open);
    settle();
    // Sent to the window rather than to a widget, so the key takes the way of a real key press and
    // reaches the shortcuts.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(root->windowHandle(), Qt::Key(key), modifiers);
        settle();
    };

    press(Qt::Key_O, Qt::ControlModifier);
    // Ctrl+O makes a new browser page, so the search runs until that one is there and has its
    // list.
    ASSERT_TRUE(waitFor([&] {
        page = root->findChild<OpenHoroscopePage*>();
        return page && !page->isLoading() && page->isVisible();
    }));
    settle();
    ListLayout* list = page->listLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->editButtonRect(list->charts()[1].get()).center());
    const auto openEditor = [&] {
        for (EditHoroscopeDialog* e : root->findChildren<EditHoroscopeDialog*>())
            if (e->isVisible() && !AppDialog::of(e)->isClosing())
                return e;
        return static_cast<EditHoroscopeDialog*>(nullptr);
    };
    EditHoroscopeDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = openEditor()) != nullptr; }));
    QLineEdit* name = editor->page()->nameField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bela Kiss"));
    ASSERT_TRUE(waitFor([&] { return editor->okButton()->isEnabled(); }));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && openEditor() == nullptr; }));
    EXPECT_EQ(RadixHoroscope::open(*open->id)->name(), QStringLiteral("Bela Kiss"));
    EXPECT_TRUE(namesOf(page->allCharts()).contains(QStringLiteral("Bela Kiss")));
    // Leaves without choosing a chart, so what is open afterwards comes from the edit alone.
    page->back();
    ASSERT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }));
    settle();

    ASSERT_EQ(HoroscopeManager::horoscopes().size(), 2);
    // The edit was written into the object already open. A replacement would leave other holders
    // of the old pointer, such as this test, with the former name.
    EXPECT_EQ(HoroscopeManager::current(), open) << "still the same open chart";
    EXPECT_EQ(open->name(), QStringLiteral("Bela Kiss"));
    EXPECT_EQ(open->tags, QStringList{"work"});
    // The edit is already in the database, so the open chart has nothing left to save.
    EXPECT_FALSE(open->isModified);
    EXPECT_EQ(App::title(), QStringLiteral("Bela Kiss"));

    press(Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return (editor = openEditor()) != nullptr; }));
    EXPECT_EQ(editor->page()->nameField()->text(), QStringLiteral("Bela Kiss"));
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return openEditor() == nullptr; }));

    // A save of the open chart writes the edited form, not the one first opened.
    open->isModified = true;
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(open->isModified);
    EXPECT_EQ(RadixHoroscope::open(*open->id)->name(), QStringLiteral("Bela Kiss"));
}

// A long list shows its rows before every record is read: a row without its record stands
// empty, asks for its record, and does nothing when clicked until the record is there.
TEST_F(ChartBrowser, ARowWhoseRecordIsStillReadStandsEmptyAsksForItAndWaitsForIt)
{
    storeCharts({{QStringLiteral("Anna"), {}}, {QStringLiteral("Béla"), {QStringLiteral("work")}},
                 {QStringLiteral("Cecil"), {}}});
    const ChartList full = HoroscopeManager::all();
    ASSERT_EQ(full.size(), 3);
    // Three places but one record: the null pointers stand for charts whose order is known and
    // whose data is still to come.
    ChartList partial(3);
    partial[0] = full[0];
    QList<char16_t> keys;
    QList<bool> tagged;
    // Letter and tag flag come for all three charts, which is enough to lay out headers and row
    // heights without the records.
    for (const RadixHoroscopePtr& chart : full) {
        keys << browser::letterKeyOf(chart->name());
        tagged << !chart->tags.isEmpty();
    }

    host = hostWindow(600, 700);
    auto* layout = new QVBoxLayout(host.get());
    QStringList opened;
    auto* list = new ListLayout({}, [&](const RadixHoroscopePtr& chart) { opened << chart->name(); }, {}, host.get());
    layout->addWidget(list);
    QList<QList<int>> asked;
    // Set before the charts, so the first request the list makes is caught.
    list->setOnMissingRecords([&](const QList<int>& rows) { asked << rows; });
    list->setCharts(partial, keys, tagged);
    settle();
    list->viewport()->repaint();
    ASSERT_FALSE(asked.isEmpty());
    // The request names the rows by chart index: 0 has its record, 1 and 2 do not.
    EXPECT_EQ(asked.last(), (QList<int>{1, 2}));
    // The items run header, Anna, header, Béla, header, Cecil, so item 3 is the tagged row.
    EXPECT_EQ(list->sections()->items[3].height, 103) << "laid out with its chips before its record came";

    // Works from the sections because rowRect() is asked with a record, and these rows have none
    // yet. Subtracting the scroll offset turns the place in the content into one in the viewport.
    auto rowCentre = [&](int chart) {
        for (const ListSections::Item& item : list->sections()->items)
            if (item.chart == chart)
                return QPoint(100, item.top + item.height / 2 - list->verticalScrollBar()->value());
        return QPoint();
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_TRUE(opened.isEmpty());
    // A null record must not be matched with the empty places in the list, which would give back
    // the row of an unread chart.
    EXPECT_TRUE(list->rowRect(nullptr).isEmpty());

    asked.clear();
    // Fills in the records alone and keeps the sections, so rows do not jump while a long list is
    // being read.
    list->replaceRecords(full);
    list->viewport()->repaint();
    EXPECT_TRUE(asked.isEmpty()) << "every shown row has its record";
    EXPECT_EQ(list->sections()->items.size(), 6u) << "nothing laid out anew";
    // The same click on the same row now opens the chart, since its record has arrived.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Béla")});
}
