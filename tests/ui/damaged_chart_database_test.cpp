// The window when the chart database turns out damaged while it runs: a save that meets the
// damage keeps the file aside and leaves every open chart unsaved, the current one too, and the
// views go on showing the current chart whatever other open chart announced a change.
#include "open_charts_support.h"

#include "core/db.h"
#include "storage/horoscope_store.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/browser/search_filters_page.h"
#include "ui/browser/tags_layout.h"
#include "ui/browser/tags_filter_page.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_page.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/views/tables/aspects_table.h"
#include "ui/widgets/places/location_box.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>

using namespace orvelle;
using namespace orvelle::test;

namespace {

GeoLocation place(const QString& city, double longitude, double latitude)
{
    return GeoLocation(city, GeoPosition(longitude, latitude), QStringLiteral("HU"), QStringLiteral("Europe/Budapest"));
}

// Enough charts for the file to span a few hundred pages; ids 1, 2 and 4 are named charts.
void storeNamedCharts()
{
    freshChartDatabase();
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < 300; ++i) {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Chart %1").arg(i + 1);
        o.note = QString(400, QLatin1Char('x'));
        o.tags = {QStringLiteral("first %1").arg(i % 5)};
        o.location = place(QStringLiteral("Szeged"), 20.15, 46.25);
        ChartDateTime at(1950 + i % 60, 1 + i % 12, 1 + i % 28, 12);
        if (i == 0)
            o.name = QStringLiteral("Kovács Anna");
        if (i == 1) {
            o.name = QStringLiteral("Szűcs Béla");
            o.location = place(QStringLiteral("Debrecen"), 21.63, 47.53);
            at = ChartDateTime(1968, 7, 21, 2, 15);
        }
        if (i == 3) {
            o.name = QStringLiteral("Lőrincz Gyula");
            o.location = place(QStringLiteral("Pécs"), 18.23, 46.07);
            at = ChartDateTime(1975, 3, 9, 8, 40);
        }
        charts << std::make_shared<RadixHoroscope>(at, std::move(o));
    }
    RadixHoroscope::saveAll(charts);
}

// Random bytes over pages in the middle of the file: the header reads, the charts do not.
void damagePages(const QString& file)
{
    // Into the file itself first, as the program's own checkpoint writes them.
    HoroscopeStore::checkpoint(true);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    ASSERT_GT(f.size(), 40 * page);
    QByteArray noise(20 * page, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    f.seek(10 * page);
    f.write(noise);
}

void removeKeptAside()
{
    for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files))
        QFile::remove(QDir(DB::folder()).filePath(name));
}

QStringList keptCharts()
{
    return test::keptChartFiles();
}

class DamagedChartDatabaseWindow : public MainPageWindow {
protected:
    void TearDown() override
    {
        MainPageWindow::TearDown();
        removeKeptAside();
        freshChartDatabase();
    }
};

} // namespace

TEST_F(DamagedChartDatabaseWindow, CtrlSIntoADamagedFileLeavesEveryOpenChartUnsavedAndTheViewsOnTheCurrentOne)
{
    useLanguage(QStringLiteral("en"));
    storeNamedCharts();
    start(1200, 800);
    // Lőrincz in the middle of the strip: the charts announced after it must not take the views.
    for (const qint64 id : {1, 4, 2})
        HoroscopeManager::open(RadixHoroscope::open(id));
    settle();
    const auto lorincz = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::horoscopes().at(1));
    ASSERT_EQ(lorincz->name(), QStringLiteral("Lőrincz Gyula"));
    ASSERT_NE(page()->strip(), nullptr);
    QTest::mouseClick(page()->strip()->cardOf(lorincz), Qt::LeftButton);
    settle();
    ASSERT_EQ(HoroscopeManager::current(), lorincz);
    page()->tableMenu()->actions().at(0)->trigger();
    settle();
    auto* aspects = root->findChild<AspectsTable*>();
    ASSERT_NE(aspects, nullptr) << "the Aspects table is shown";
    ASSERT_FALSE(lorincz->isModified);
    QToolButton* save = root->findChild<QToolButton*>(QStringLiteral("toolbarSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    damagePages(DB::path(DB::horoscopesFile));
    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_EQ(keptCharts().size(), 1);

    // Every chart of the kept file is unsaved now, the one whose save met the damage too.
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes()) {
        SCOPED_TRACE(h->name().toStdString());
        EXPECT_TRUE(h->isModified);
        EXPECT_FALSE(std::dynamic_pointer_cast<RadixHoroscope>(h)->id);
    }
    save = root->findChild<QToolButton*>(QStringLiteral("toolbarSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled()) << "the current chart can be saved into the new database";

    // The views stay on the current chart: the wheel's result, which the tables, the header,
    // print and export read, the aspect table and the header's place box.
    ASSERT_EQ(HoroscopeManager::current(), lorincz);
    const auto shown = AstrogramController::instance().currentResult();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->dateTime, lorincz->result->dateTime);
    aspects = root->findChild<AspectsTable*>();
    ASSERT_NE(aspects, nullptr);
    ASSERT_TRUE(aspects->result());
    EXPECT_EQ(aspects->result()->dateTime, lorincz->result->dateTime);
    const QList<HoroscopeLocation*> places = root->findChildren<HoroscopeLocation*>();
    ASSERT_FALSE(places.isEmpty()) << "the header's place box";
    for (const HoroscopeLocation* box : places)
        EXPECT_TRUE(box->placeText().contains(QStringLiteral("Pécs"))) << box->placeText().toStdString();

    // Saved again, it goes into the new database.
    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(lorincz->isModified);
    ASSERT_TRUE(lorincz->id);
    EXPECT_EQ(RadixHoroscope::open(*lorincz->id)->name(), QStringLiteral("Lőrincz Gyula"));
}

// A tag typed into the chart editor, or a life event's name, over a damaged file: the
// suggestions' read threw SQLite's "database disk image is malformed" out of the text's change
// and the program ended, taking every unsaved chart with it. The file is kept aside as a save's
// is, and the editor goes on.
TEST_F(DamagedChartDatabaseWindow, ASuggestionTypedOverADamagedFileKeepsItAsideAndTheEditorGoesOn)
{
    useLanguage(QStringLiteral("en"));
    struct Case {
        const char* field;
        const char* table;
    };
    for (const Case& c : {Case{"the chart's tags", "tags"}, Case{"a life event's name", "life_event_schemes"}}) {
        SCOPED_TRACE(c.field);
        storeNamedCharts();
        test::damageLeavesOf(DB::path(DB::horoscopesFile), {QString::fromLatin1(c.table)});
        QWidget host;
        host.resize(1600, 1000);
        auto* layout = new QVBoxLayout(&host);
        QWidget* editor = nullptr;
        QLineEdit* field = nullptr;
        if (QLatin1String(c.table) == QLatin1String("tags")) {
            RadixHoroscope::Options o;
            o.name = QStringLiteral("Unsaved");
            o.location = place(QStringLiteral("Szeged"), 20.15, 46.25);
            auto* dialog = new EditHoroscopeDialog(std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30), std::move(o)));
            editor = dialog;
            field = dialog->page()->tagInput()->field()->lineEdit();
        } else {
            auto* events = new LifeEventsPage({}, nullptr, RadixHoroscope::defaultLocation(), true, {}, {});
            editor = events;
            field = events->nameField()->lineEdit();
        }
        layout->addWidget(editor);
        host.show();
        QApplication::setActiveWindow(&host);
        settle();
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("fi"));
        settle();
        EXPECT_EQ(keptCharts().size(), 1);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("fi"));
        // The new database answers the next letter.
        QTest::keyClick(field, Qt::Key_R);
        settle();
        EXPECT_EQ(keptCharts().size(), 1);
        removeKeptAside();
    }
}

// The quick search over a damaged file showed nothing, no row and no word; it tells the failure
// under the field, and the file is kept aside as a list's read keeps it.
TEST_F(DamagedChartDatabaseWindow, TheQuickSearchTellsTheFailureUnderTheField)
{
    useLanguage(QStringLiteral("en"));
    storeNamedCharts();
    test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("horoscopes")});
    QWidget host;
    host.resize(700, 500);
    // Centred at the top, as the start page holds it.
    auto* layout = new QVBoxLayout(&host);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* search = new QuickSearchTextField(QuickSearchOptions{.debounce = std::chrono::hours(1)}, &host);
    search->setMaximumWidth(500);
    layout->addWidget(search, 0, Qt::AlignHCenter);
    host.show();
    QApplication::setActiveWindow(&host);
    settle();
    const int fieldHeight = search->lineEdit()->height();
    QTest::mouseClick(search->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(search->lineEdit(), QStringLiteral("Chart"));
    auto* pause = search->findChild<QTimer*>(QStringLiteral("quickSearchPause"));
    ASSERT_NE(pause, nullptr);
    pause->start(0);
    ASSERT_TRUE(waitFor([&] { return !search->failure().isEmpty(); }));
    EXPECT_TRUE(search->failure().contains(QLatin1String("damaged"))) << search->failure().toStdString();
    auto* under = search->findChild<QLabel*>(QStringLiteral("quickSearchFailure"));
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->isVisible());
    settle();
    EXPECT_GE(under->mapTo(&host, QPoint()).y(), search->lineEdit()->mapTo(&host, QPoint(0, fieldHeight)).y());
    EXPECT_EQ(keptCharts().size(), 1);
    // The next keystroke asks again, of the new file.
    QTest::keyClick(search->lineEdit(), Qt::Key_1);
    EXPECT_TRUE(search->failure().isEmpty());
}

// The chart list over a damaged file: the only word on screen was a red row standing in the list
// as a chart (counted, sorted, dated now). The file is kept aside and told by its notice; the
// list is read again from the new file, and no chart stands for the failure.
TEST_F(DamagedChartDatabaseWindow, TheChartListOfADamagedFileShowsNoChartForTheFailure)
{
    useLanguage(QStringLiteral("en"));
    storeNamedCharts();
    test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("horoscopes")});
    QWidget host;
    host.resize(800, 700);
    auto* layout = new QVBoxLayout(&host);
    auto* browser = new OpenHoroscopePage(&host);
    layout->addWidget(browser);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(waitFor([&] { return keptCharts().size() == 1 && !browser->isLoading(); }));
    settle();
    EXPECT_TRUE(browser->allCharts().isEmpty()) << browser->allCharts().value(0)->name().toStdString();
    EXPECT_TRUE(browser->shownCharts().isEmpty());
}

// The lists already open when a read elsewhere (a tag typed in the chart editor) keeps the file
// aside went on showing the kept file's rows and tags: a click opened another chart of the new
// file under that id, or nothing. The browser, the tag filter and the detailed search's tag
// choices read the new file.
TEST_F(DamagedChartDatabaseWindow, TheOpenListsFollowAKeepAsideMetElsewhere)
{
    useLanguage(QStringLiteral("en"));
    storeNamedCharts();
    QWidget lists;
    lists.resize(900, 900);
    auto* column = new QVBoxLayout(&lists);
    auto* browser = new OpenHoroscopePage(&lists);
    auto* tagFilter = new TagsFilterPage({QStringLiteral("first 1")}, &lists);
    Json filters = Json::object();
    auto* detailed = new SearchFiltersPage(filters, &lists);
    for (QWidget* w : {static_cast<QWidget*>(browser), static_cast<QWidget*>(tagFilter), static_cast<QWidget*>(detailed)})
        column->addWidget(w);
    lists.show();
    ASSERT_TRUE(waitFor([&] { return !browser->isLoading(); }));
    ASSERT_EQ(browser->allCharts().size(), 300);
    ASSERT_EQ(tagFilter->chips().size(), 5);
    ASSERT_EQ(detailed->tags().size(), 5);
    // The tag view with a tag open.
    const ViewMode viewMode = App::settings().openHoroscopeViewMode;
    browser->viewModeButton()->menu()->actions()[1]->trigger();
    TagsLayout* tagView = browser->tagsLayout();
    ASSERT_NE(tagView, nullptr);
    settle();
    QTest::mouseClick(tagView->grid()->viewport(), Qt::LeftButton, {}, tagView->grid()->cardRect(1).center());
    ASSERT_TRUE(tagView->openTag().has_value());
    ASSERT_EQ(tagView->tagCharts().size(), 60);
    EXPECT_EQ(browser->searchField()->placeholderText(), QStringLiteral("Searching among 60."));

    test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("tags")});
    QWidget host;
    host.resize(1600, 1000);
    auto* layout = new QVBoxLayout(&host);
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Unsaved");
    o.location = place(QStringLiteral("Szeged"), 20.15, 46.25);
    auto* editor = new EditHoroscopeDialog(std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30), std::move(o)));
    layout->addWidget(editor);
    host.show();
    QApplication::setActiveWindow(&host);
    settle();
    QLineEdit* field = editor->page()->tagInput()->field()->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("fi"));
    settle();
    ASSERT_EQ(keptCharts().size(), 1);

    EXPECT_TRUE(waitFor([&] { return !browser->isLoading() && browser->allCharts().isEmpty(); }, 10000))
        << browser->allCharts().size() << " rows of the kept file";
    EXPECT_TRUE(tagFilter->chips().isEmpty());
    EXPECT_TRUE(tagFilter->allTags().isEmpty());
    EXPECT_EQ(tagFilter->selected(), QStringList{QStringLiteral("first 1")}) << "the choice stays the user's";
    EXPECT_TRUE(detailed->tags().isEmpty());
    EXPECT_TRUE(tagView->tagCharts().isEmpty());
    EXPECT_EQ(browser->searchField()->placeholderText(), QStringLiteral("Searching among 0."));

    // A chart stored in the new file is what the list reads next, under its own id.
    RadixHoroscope::Options n;
    n.name = QStringLiteral("Új Nóra");
    n.tags = {QStringLiteral("new")};
    n.location = place(QStringLiteral("Szeged"), 20.15, 46.25);
    auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1991, 2, 3, 4, 5), std::move(n));
    RadixHoroscope::save(stored);
    browser->refresh();
    ASSERT_TRUE(waitFor([&] { return !browser->isLoading(); }));
    ASSERT_EQ(browser->allCharts().size(), 1);
    EXPECT_EQ(browser->allCharts().front()->id, stored->id);
    App::settings().openHoroscopeViewMode = viewMode;
}
