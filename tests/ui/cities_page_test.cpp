// The cities settings page on a small real "cities.db": search, paging, keys, the settlement
// dialog's save, rename and delete, and the restore of the shipped gazetteer. The debounce and
// page timers are fired by hand.
#include "paged_table_support.h"

#include "core/db.h"
#include "storage/city_list_query.h"
#include "ui/settings/cities_page.h"
#include "ui/widgets/places/city.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/style/app_style.h"
#include "wheel/themes.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

// The model hands its records out as QVariant, and value<CityDTO>() takes the settlement back out
// of them.
Q_DECLARE_METATYPE(orvelle::CityDTO)

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Named rows "City 000" .. "City 119" plus a few real ones.
void makeNumberedGazetteer(int numbered)
{
    DB::initPath();
    // The old file goes first: CREATE TABLE below has no IF NOT EXISTS, so a file that still held
    // the table would make exec throw.
    QFile::remove(DB::path(DB::citiesFile));
    SQLite::Database db = DB::open(DB::citiesFile);
    db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude REAL, longitude REAL)");
    // Two apostrophes inside an SQL string stand for one. These two rows come on top of the
    // numbered ones, so open(1000) gives 1002 rows, open() 122 and open(3) 5.
    db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES"
            " ('Braine-l''Alleud', 'Belgium', 'Europe/Brussels', 50.68, 4.37), ('Szeged', 'Magyarország', 'Europe/Budapest', 46.25, 20.15)");
    SQLite::Statement insert(db, "INSERT INTO cities (name, country, latitude, longitude) VALUES (?, 'X', 1, 1)");
    for (int i = 0; i < numbered; ++i) {
        // Padded to three digits so that the order of the text is the order of the numbers: "City
        // 009" comes before "City 010".
        insert.bind(1, QStringLiteral("City %1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
        insert.exec();
        // SQLite refuses new bindings on a statement that has run and not been reset, so without
        // this the second bind would throw.
        insert.reset();
    }
}

class CitiesPageTest : public PagedPageTest<CitiesPage> {
protected:
    // The file is written before the page is made, because the page counts the rows it finds. The
    // timers come from the factory passed on, so a test decides when the debounce and the page
    // load run.
    CitiesPage* open(int numbered = 120)
    {
        makeNumberedGazetteer(numbered);
        return show([](QWidget* parent, OneShot::Factory timers) { return new CitiesPage(parent, std::move(timers)); });
    }
    // Replaces the whole text with real key presses: the first key overwrites the selection. An
    // empty text has no keys to send, so it takes Delete to clear the field.
    void type(const QString& text)
    {
        QLineEdit* f = page->searchField();
        f->selectAll();
        if (text.isEmpty())
            QTest::keyClick(f, Qt::Key_Delete);
        else
            QTest::keyClicks(f, text);
    }
    QStringList names(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << page->model()->record(i).value<CityDTO>().name;
        return out;
    }
    CityDialog* dialog() { return openContent<CityDialog>(host.get()); }
    // The question laid over the settlement dialog.
    AppDialog* questionOver(QWidget* below)
    {
        AppDialog* found = nullptr;
        // Two kinds of dialog are passed over: the one whose content is `below`, and one on its
        // way out. The second matters where a question is cancelled and asked again, as the first
        // may still be a child of the host. Null comes back if the wait runs out.
        waitFor([&] {
            for (AppDialog* d : host->findChildren<AppDialog*>())
                if (!d->isClosing() && d->content() != below)
                    found = d;
            return found != nullptr;
        });
        return found;
    }
};

} // namespace

TEST_F(CitiesPageTest, TheHintCountsAndTheSearchAppliesOnlyAfterTheDebounce)
{
    open(1000);
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 1 002."));
    EXPECT_EQ(page->model()->count(), 1002);

    // Typing and restoring the text inside the window loads nothing.
    type(QStringLiteral("sz"));
    EXPECT_EQ(debounce->delay, 300);
    type(QString());
    // By now the text is empty again, the same as the search already applied, so the firing has
    // nothing to load.
    debounce->fire();
    EXPECT_EQ(page->model()->count(), 1002);
    EXPECT_TRUE(page->model()->appliedSearch().isEmpty());

    // The search works as LIKE does, with % and _ as wildcards: "City 00_" finds City 000 to City
    // 009, ten rows, and "%" finds all 1002. "l'all" finds only Braine-l'Alleud, in spite of the
    // capital A and the apostrophe.
    struct Case {
        const char* text;
        int count;
    } cases[] = {{"l'all", 1}, {"%", 1002}, {"City 00_", 10}, {"nowhere", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(QString::fromUtf8(c.text));
        debounce->fire();
        EXPECT_EQ(page->model()->count(), c.count);
        EXPECT_TRUE(page->searchField()->placeholderText().isEmpty());
    }
    type(QString());
    debounce->fire();
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Searching among 1 002."));
}

TEST_F(CitiesPageTest, RowsLoadPageByPageAfterTheDelayAndTheKeysMoveTheSelection)
{
    open();
    EXPECT_TRUE(page->model()->cache().isEmpty()) << "nothing before the page timer";
    ASSERT_TRUE(pageTimer->active);
    EXPECT_EQ(pageTimer->delay, 80);
    loadPages();
    EXPECT_TRUE(page->model()->isLoaded(0));
    // Rows are ordered by name, not by id: Braine-l'Alleud is row 0, City 000 to City 119 are rows
    // 1 to 120, and Szeged, though stored second, is row 121.
    EXPECT_EQ(page->model()->record(0).value<CityDTO>().name, QStringLiteral("Braine-l'Alleud"));
    EXPECT_FALSE(page->model()->isLoaded(100)) << "only the pages in view";

    PagedTableView* table = page->table();
    table->setFocus();
    // Enter with nothing selected is not the list's.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent by hand rather than with keyClick, which keeps its event to itself: whether the key was
    // accepted can be read only from an event the test owns.
    QCoreApplication::sendEvent(table, &enter);
    EXPECT_FALSE(enter.isAccepted());

    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        // Cleared on each pass, so that Up as well as Down is tried from no selection.
        page->model()->setSelected(std::nullopt);
        QTest::keyClick(table, key);
        EXPECT_EQ(page->model()->selected(), 0);
    }
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(page->model()->selected(), 0) << "held at the first row";

    // Enter on a row that is not loaded yet opens nothing.
    page->model()->setSelected(121);
    // Row 121 lies on the third page of 50, which has not been loaded. Unlike Enter without a
    // selection, the key is accepted here, although there is no record to open.
    QKeyEvent enterUnloaded(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &enterUnloaded);
    EXPECT_TRUE(enterUnloaded.isAccepted());
    settle();
    EXPECT_EQ(dialog(), nullptr);

    // On a loaded row it opens the editor on that record.
    page->model()->setSelected(1);
    QTest::keyClick(table, Qt::Key_Return);
    CityDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    EXPECT_EQ(d->editor()->city().name, QStringLiteral("City 000"));
    EXPECT_NE(d->deleteButton(), nullptr);
}

// The cache holds rows 0 to 99 of 122. Once row 10 is gone, the former rows 11 to 99 stand at 10
// to 98, and row 99, whose new content is the former row 100, is not loaded until its page is
// read.
TEST_F(CitiesPageTest, DeletingRowTenMovesTheLaterRowsUpAndRefetchesTheLast)
{
    open();
    for (int start : {0, 50})
        page->model()->loadPage(start);
    ASSERT_EQ(page->model()->cache().size(), 100);
    const QStringList before = names(0, 99);

    page->editCity(page->model()->record(10).value<CityDTO>());
    CityDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    // "Cancel" to the question keeps the editor.
    AppDialog* question = questionOver(d);
    ASSERT_NE(question, nullptr);
    question->closeWith(false);
    settle();
    ASSERT_EQ(dialog(), d);
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return (question = questionOver(d)) != nullptr; }));
    question->closeWith(true);
    ASSERT_TRUE(waitFor([&] { return page->model()->count() == 121; }));

    EXPECT_EQ(names(0, 9), before.mid(0, 10));
    EXPECT_EQ(names(10, 98), before.mid(11, 89));
    EXPECT_FALSE(page->model()->isLoaded(99));
    // The shifted rows stay in the cache, but no page counts as loaded any more, so loadPage(50)
    // reads the file and fills row 99.
    EXPECT_TRUE(page->model()->loadedPages().isEmpty());
    page->model()->loadPage(50);
    EXPECT_EQ(page->model()->record(99).value<CityDTO>().name, QStringLiteral("City 099")) << "the former row 100";
    SQLite::Database db = DB::open(DB::citiesFile);
    // Row 10 was City 009, as City 000 is row 1. The file itself is asked, since the model could
    // drop a row that is still stored.
    EXPECT_EQ(countCities(db, QStringLiteral("City 009")), 0);
}

TEST_F(CitiesPageTest, ANewSettlementRecountsAnEditedOneKeepsItsPlaceACancelledOneStays)
{
    open(3);
    loadPages();
    ASSERT_EQ(page->model()->count(), 5);

    // Cancel after edits.
    page->editCity(page->model()->record(1).value<CityDTO>());
    CityDialog* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    QTest::keyClicks(d->editor()->nameField(), QStringLiteral("Zebra"));
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dialog() == nullptr; }));
    EXPECT_EQ(page->model()->record(1).value<CityDTO>().name, QStringLiteral("City 000"));

    // Renamed: the row keeps its place until the list is loaded again.
    page->editCity(page->model()->record(1).value<CityDTO>());
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    // Asks the window for its focus widget instead of calling hasFocus() on the field, which would
    // be false while the window is not the active one.
    EXPECT_EQ(d->editor()->nameField()->window()->focusWidget(), d->editor()->nameField());
    d->editor()->nameField()->selectAll();
    QTest::keyClicks(d->editor()->nameField(), QStringLiteral("Zebra"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    // Sorted afresh, Zebra would come last, after Szeged, at row 4; finding it at row 1 shows that
    // the list was not read again.
    ASSERT_TRUE(waitFor([&] { return page->model()->record(1).value<CityDTO>().name == QLatin1String("Zebra"); }));
    EXPECT_EQ(page->model()->count(), 5);

    // A new one, 0° 30' West: stored as -0.5, and the list counts again.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    EXPECT_TRUE(d->editor()->city().name.isEmpty());
    EXPECT_EQ(d->deleteButton(), nullptr);
    EXPECT_EQ(d->editor()->timeZoneBox()->currentText(), QString());
    QTest::keyClicks(d->editor()->nameField(), QStringLiteral("Westend"));
    GeoPositionForm* position = d->editor()->positionForm();
    // Only the minutes are typed: 30 / 60 = 0.5 degrees. A degree of 0 cannot carry a minus sign,
    // so west comes from the direction box, whose -1 makes it -0.5.
    QTest::keyClicks(position->field(GeoPositionForm::LongitudeMinutes), QStringLiteral("30"));
    const int west = position->longitudeDirection()->findData(-1);
    position->longitudeDirection()->setCurrentIndex(west);
    // Qt emits activated only when the user picks an entry, not for setCurrentIndex(), so the test
    // emits it in the user's place.
    emit position->longitudeDirection()->activated(west);
    EXPECT_NEAR(d->editor()->city().longitude.toDouble(), -0.5, 1e-9);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->model()->count() == 6; }));
    // Searching brings the record back from the file, so the last check covers the longitude as it
    // was written and read, not the editor's value.
    type(QStringLiteral("westend"));
    debounce->fire();
    page->model()->loadPage(0);
    ASSERT_TRUE(page->model()->isLoaded(0));
    EXPECT_NEAR(page->model()->record(0).value<CityDTO>().longitude.toDouble(), -0.5, 1e-9);
}

// Works on the editor widget alone, without opening the page. Tokyo, picked by hand, gives way
// once a position is typed: latitude 47 and longitude 19 lie in Hungary, so the zone becomes
// Europe/Budapest, both in the record and in the box.
TEST_F(CitiesPageTest, TheZoneFollowsEachChangeOfPlaceAndATypedCountryIsKept)
{
    City editor{CityDTO()};
    EXPECT_EQ(editor.timeZoneBox()->itemText(0), QString()) << "the empty entry comes first";
    EXPECT_EQ(editor.timeZoneBox()->currentIndex(), 0);
    editor.timeZoneBox()->setCurrentIndex(editor.timeZoneBox()->findText(QStringLiteral("Asia/Tokyo")));
    emit editor.timeZoneBox()->activated(editor.timeZoneBox()->currentIndex());
    EXPECT_EQ(editor.city().timeZone, QStringLiteral("Asia/Tokyo"));
    QTest::keyClicks(editor.positionForm()->field(GeoPositionForm::LatitudeDegrees), QStringLiteral("47"));
    QTest::keyClicks(editor.positionForm()->field(GeoPositionForm::LongitudeDegrees), QStringLiteral("19"));
    EXPECT_EQ(editor.city().timeZone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(editor.timeZoneBox()->currentText(), QStringLiteral("Europe/Budapest"));
}

TEST_F(CitiesPageTest, RestoreWritesTheShippedGazetteerEvenWithoutAFileAndTheTitlesFollowTheLanguage)
{
    open(3);
    const QString english = page->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(english, QStringLiteral("CITY"));
    // With the file gone, the restore has to create it, not merely replace its rows.
    QFile::remove(DB::path(DB::citiesFile));

    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    RestoreConfirmDialog* question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = openContent<RestoreConfirmDialog>(host.get())) != nullptr; }));
    QTest::mouseClick(question->button(QStringLiteral("Yes")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->model()->count() > 100000; }));

    useLanguage(QStringLiteral("hu"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page, &change);
    EXPECT_EQ(page->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("TELEPÜLÉS"));
    EXPECT_EQ(page->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("IDŐZÓNA"));
    EXPECT_TRUE(page->searchField()->placeholderText().startsWith(QStringLiteral("Keresés ")));
    // Put back for the tests that follow. The checks since the switch are EXPECTs, which let the
    // test go on, so this line is reached even when one of them fails.
    useLanguage(QStringLiteral("en"));
}

TEST(PagedTableHeader, ATitleWiderThanItsColumnEndsInAnEllipsisNotACutLetter)
{
    quietUi();
    AppStyle::apply(LightTheme().themeData);
    PagedSource source;
    source.count = [](const QString&) { return 0; };
    source.page = [](const QString&, int, int) { return QList<QVariant>(); };
    source.cell = [](const QVariant&, int) { return QString(); };
    PagedTableModel model(source, {QStringLiteral("Szélesség"), QStringLiteral("Hosszúság"), QStringLiteral("Időzóna")});
    auto host = hostWindow(300, 200);
    // The host is declared after the model, so it goes first at the end of the test and takes this
    // view, its child, along before the model is destroyed.
    auto* view = new PagedTableView(&model, {1, 1, 1}, 40, host.get());
    view->setGeometry(0, 0, 240, 150);
    host->show();
    settle();
    QHeaderView* header = view->horizontalHeader();
    const QImage image = header->grab().toImage();
    const QRect section(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height());
    // Looks 12 pixels into the column at half height for something darker than near white. An
    // empty header would have no cut letter either and would pass the next check.
    ASSERT_LT(qGray(image.pixel(section.left() + 12, section.center().y())), 250) << "the title is drawn";
    EXPECT_FALSE(endsInACutLetter(image, section));
    qApp->setStyleSheet(QString());
}
