// The dialogs that take a place through the settlement field: a settlement typed but not chosen
// is refused at OK with its reason under the field, and the place taken before is not handed
// over in its stead.
#include "ui_support.h"
#include "ui_test_support.h"

#include "chart_places.h"
#include "core/db.h"
#include "io/byte_writer.h"
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "core/text/texts.h"
#include "support/chart_database.h"
#include "support/key_storage.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/returns/quartals_page.h"
#include "ui/transits/new_transit_dialog.h"
#include "ui/transits/transit_page.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "ui/window/my_app.h"
#include "ui/settings/general_settings_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Sends the key to whichever widget holds the focus, so a test that uses it also depends on the
// focus being where a user's keys would go. The ASSERT leaves this helper alone: a caller that
// gets no focus widget has a recorded failure but runs on unless it checks for it.
void keyAtFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    test::settle();
}

// "Szeg" typed over the field's text, then Szeged taken from the one suggestion by keys.
void chooseSzeged(PlacesAutocomplete* places, QLineEdit* line)
{
    // With the whole text selected, the first typed letter replaces it, so the search sees "Szeg"
    // and not "BudapestSzeg".
    line->selectAll();
    test::typeText(line, QStringLiteral("Szeg"));
    // The keys below take whatever stands first in the list, so the wait holds out for exactly one
    // suggestion naming Szeged. Waiting for a visible list alone could act on suggestions still
    // standing from the text typed before.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const Options& o = places->field()->options();
            return places->field()->optionsVisible() && o.size() == 1
                   && o.first().dump().find("Szeged") != std::string::npos;
        },
        5000));
    // Down moves onto the suggestion and Return takes it. Both go through the focus widget, so the
    // caller must have the keys in the settlement line already.
    keyAtFocus(Qt::Key_Down);
    keyAtFocus(Qt::Key_Return);
}

// GoogleTest builds a new fixture, and with it a new host window, for each test. Settings,
// language, page registrations and the current chart are reached through static calls and outlive
// it, so the tests set or reset those themselves.
class TypedPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::quietUi();
        DB::initPath();
        EnterKeyGuard::install();
        m_host.resize(1000, 800);
        // The host must be the active window before a test starts, since
        // QApplication::focusWidget() is what the key helper and the focus checks read. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        // An ASSERT that fails returns from the test with its dialog still open. Such dialogs are
        // closed here with an empty result, and the event loop settles while the host still
        // exists. findChildren gives a list of its own, so closing a dialog does not disturb the
        // loop.
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        // The language is shared by the whole process; a test that ended in Hungarian would
        // otherwise hand it on to the next one.
        test::useLanguage(QStringLiteral("en"));
    }

    // Parent of the dialogs and the settings page that are opened without the full application
    // window. It is a member held by value, so it is destroyed after TearDown has closed what was
    // left on it.
    QWidget m_host;
};

} // namespace

// Typed "Szeged" is refused by a click on OK and by Enter on it, the keys going back to the
// field; the text put back to the place taken clears the reason, and Szeged chosen from the
// suggestions is what OK takes.
TEST_F(TypedPlace, ATypedSettlementIsRefusedAtOkUntilItIsChosen)
{
    struct Case {
        const char* name;
        const char* language;
        // Opens the dialog from Budapest and gives its editor.
        std::function<LocationSelect*(QWidget* host)> open;
        // The city the dialog's caller holds now.
        std::function<QString()> taken;
        QString refusal;
    };
    // GeoPosition takes the longitude first: 19.0402 is east, 47.4979 north. The lambdas below
    // hold this object by reference, so it has to be declared ahead of them and live as long as
    // the cases.
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("Magyarország"),
                               QStringLiteral("Europe/Budapest"));
    // Stays empty until the dialog's callback runs. The case's reader gives Budapest while it is
    // empty, so a refused OK and an untouched place read the same in both cases.
    std::optional<GeoLocation> stay;
    // The second case alone fills this. A QPointer turns null when its object is destroyed, so the
    // delete at the end of a round never meets a stale address, and in the first round it deletes
    // null, which does nothing.
    QPointer<GeneralSettingsPage> general;
    const Case cases[] = {
        {"place of stay", "en",
         [&](QWidget* host) -> LocationSelect* {
             PlaceOfStayDialog::select(host, budapest, [&](const GeoLocation& place) { stay = place; });
             test::settle();
             auto* dialog = test::openContent<PlaceOfStayDialog>(host);
             // A fatal assertion cannot stand in a lambda that returns a value, so a dialog that
             // did not open is passed on as a null editor and caught by the ASSERT in the loop.
             return dialog ? dialog->editor() : nullptr;
         },
         [&] { return stay ? stay->city : budapest.city; },
         QStringLiteral("The place \"Szeged\" is typed, not chosen; choose it from the suggestions.")},
        {"default place", "hu",
         [&](QWidget* host) -> LocationSelect* {
             // The setting is both the start of this dialog and what the case later reads as
             // taken, so it is put to Budapest before the page is made.
             App::settings().defaultLocation = budapest;
             general = new GeneralSettingsPage(host);
             general->resize(host->size());
             general->show();
             general->selectLocation();
             test::settle();
             return general->locationEditor();
         },
         [] { return App::settings().defaultLocation.city; },
         QStringLiteral("A(z) „Szeged” hely beírva, de nincs kiválasztva; válassza ki a javaslatok közül.")},
    };
    // A named object, so that it lives to the end of the test; a temporary would be destroyed at
    // the end of this line, before the first search.
    test::TwoSettlements gazetteer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::useLanguage(QString::fromLatin1(c.language));
        LocationSelect* editor = c.open(&m_host);
        ASSERT_NE(editor, nullptr);
        auto* dialog = test::openContent<AbstractDialog>(&m_host);
        ASSERT_NE(dialog, nullptr);
        QPushButton* ok = dialog->button(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        PlacesAutocomplete* places = editor->placesField();
        QLineEdit* line = places->field()->lineEdit();
        // Nothing has been clicked yet: the dialog itself has to put the keys into the settlement
        // line. The Ctrl+A that follows goes to the focus widget and would select text elsewhere
        // if it came too soon.
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == line; }));

        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        test::typeText(line, QStringLiteral("Szeged"));
        test::settle();
        // OK is clicked with the suggestions still open, the state in which a typed name looks
        // most like a chosen one.
        ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000)) << "the suggestion shows";
        // The mark is there while typing, ahead of any refusal; the reason under the field is
        // asked for after OK. A property that was never set reads as false, so this check for true
        // is what gives the later checks for false their meaning.
        EXPECT_TRUE(line->property("problem").toBool());

        QTest::mouseClick(ok, Qt::LeftButton);
        test::settle();
        EXPECT_EQ(test::openContent<AbstractDialog>(&m_host), dialog) << "OK holds";
        EXPECT_FALSE(editor->typedNote()->isHidden());
        EXPECT_EQ(editor->typedNote()->text(), c.refusal);
        // visibleRegion() is cut off by the parents' edges, while rect() is the label's full area.
        // The two are equal when no part of the note is clipped.
        EXPECT_EQ(editor->typedNote()->visibleRegion().boundingRect(), editor->typedNote()->rect())
            << "the dialog grows to show the reason whole";
        EXPECT_EQ(QApplication::focusWidget(), line) << "the keys go to the place";
        EXPECT_EQ(c.taken(), budapest.city) << "nothing is taken";

        // The refused click has moved the keys to the settlement line, so OK must be given the
        // focus again before Return can press it. This tries the keyboard's way to OK apart from
        // the mouse's.
        ok->setFocus(Qt::TabFocusReason);
        keyAtFocus(Qt::Key_Return);
        EXPECT_EQ(test::openContent<AbstractDialog>(&m_host), dialog) << "Enter on OK holds too";
        EXPECT_EQ(QApplication::focusWidget(), line);
        EXPECT_EQ(c.taken(), budapest.city);

        // Back to the place taken, nothing is refused any more.
        line->selectAll();
        // No suggestion is chosen here: a text equal to the name of the place already taken is
        // enough to lift the refusal.
        test::typeText(line, QStringLiteral("Budapest"));
        test::settle();
        EXPECT_TRUE(editor->typedNote()->isHidden());
        EXPECT_FALSE(line->property("problem").toBool());

        // The helper's ASSERTs end the helper and not this test; the wrapper stops the test as
        // well, so that OK is not clicked on a text that was never chosen.
        ASSERT_NO_FATAL_FAILURE(chooseSzeged(places, line));
        ASSERT_EQ(line->text(), QStringLiteral("Szeged"));
        EXPECT_FALSE(line->property("problem").toBool());
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return test::openDialog(&m_host) == nullptr; }, 5000)) << "OK takes the choice";
        // Waited for on its own after the dialog has gone, so the caller may receive the place a
        // little later than the closing.
        EXPECT_TRUE(test::waitFor([&] { return c.taken() == QStringLiteral("Szeged"); }, 5000)) << c.taken().toStdString();
        // Removes the settings page with its editor before the next round. Had an ASSERT ended the
        // test early, the host would delete the page as its child.
        delete general;
    }
}

// The new-transit dialog's Open and the quarter page's tiles take the place the settlement field
// shows: a text typed over Budapest, or the field emptied, opens nothing and says why under the
// field; Szeged chosen from the suggestions is where the chart is cast.
TEST_F(TypedPlace, TheTransitAndQuarterPagesOpenNoChartAtAPlaceTheFieldDoesNotShow)
{
    // The typed text also picks the way the field is changed: a text is typed over Budapest, while
    // an empty string means the selection is removed with Backspace. Both pages are tried both
    // ways, and each language appears once for each page.
    struct Case {
        const char* name;
        const char* language;
        bool transit;
        const char* typed;
        QString refusal;
    };
    const Case cases[] = {
        {"transit, typed", "en", true, "Szeged",
         QStringLiteral("The place \"Szeged\" is typed, not chosen; choose it from the suggestions.")},
        {"transit, emptied", "hu", true, "",
         QStringLiteral("Nincs kiválasztott hely; válasszon egyet a javaslatok közül.")},
        {"quarter, typed", "hu", false, "Szeged",
         QStringLiteral("A(z) „Szeged” hely beírva, de nincs kiválasztva; válassza ki a javaslatok közül.")},
        {"quarter, emptied", "en", false, "", QStringLiteral("No place is chosen; choose one from the suggestions.")},
    };
    test::TwoSettlements gazetteer;
    test::ensureKeyStorage();
    test::freshChartDatabase();
    App::settings().defaultLocation = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979),
                                                  QStringLiteral("Magyarország"), QStringLiteral("Europe/Budapest"));
    TransitPage::registerPage();
    QuartalsPage::registerPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::useLanguage(QString::fromLatin1(c.language));
        // The later check that nothing was opened asks for the current chart, so one left from the
        // round before would make it fail.
        HoroscopeManager::reset();
        // Built anew in each round, because the options own the colour scheme through a unique_ptr
        // and are moved into the window.
        MyAppOptions options;
        options.systemColorScheme = std::make_unique<test::LightDesktopScheme>();
        options.checkForUpdates = false;
        auto root = std::make_unique<MyApp>(ThemeMode::light, std::move(options));
        root->resize(1200, 800);
        ASSERT_TRUE(test::showActive(*root));
        Navigator* nav = root->navigator();
        ASSERT_TRUE(nav->pushNamed(QString::fromLatin1(c.transit ? "/transit" : "/quartals")));
        test::settle();
        PlacesAutocomplete* places = nullptr;
        QPushButton* open = nullptr;
        QWidget* page = nullptr;
        if (c.transit) {
            auto* transit = root->findChild<TransitPage*>();
            ASSERT_NE(transit, nullptr);
            page = transit;
            places = transit->placesField();
            // The transit page's Open button belongs to the dialog on top of the navigator and is
            // found by its label. The label depends on the language, which is why that is set
            // before the window is built. Without a match the pointer stays null and the ASSERT
            // below ends the test.
            for (QPushButton* b : nav->topDialog()->findChildren<QPushButton*>())
                if (b->text() == Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")))
                    open = b;
        } else {
            auto* quarter = root->findChild<QuartalsPage*>();
            ASSERT_NE(quarter, nullptr);
            ASSERT_TRUE(test::waitFor([&] { return quarter->isVisible(); }));
            page = quarter;
            places = quarter->placesField();
            open = quarter->tile(3); // winter
        }
        ASSERT_NE(open, nullptr);
        QLineEdit* line = places->field()->lineEdit();
        ASSERT_EQ(line->text(), QStringLiteral("Budapest"));
        // The starting state has to be a valid place, or the missing place checked after typing
        // would prove nothing about the typing.
        ASSERT_TRUE(places->place());

        QTest::mouseClick(line, Qt::LeftButton);
        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        if (*c.typed) {
            test::typeText(line, QString::fromUtf8(c.typed));
            ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000)) << "the suggestion shows";
        } else {
            keyAtFocus(Qt::Key_Backspace);
        }
        // Asked before Open is clicked: the field withdraws its place as soon as the text changes,
        // not when a button looks at it.
        EXPECT_FALSE(places->place()) << "the field gives no place it does not show";
        EXPECT_TRUE(line->property("problem").toBool());

        QTest::mouseClick(open, Qt::LeftButton);
        test::settle();
        // In the typed cases the click comes with the suggestion list open. No chart, a page still
        // shown and an unchanged depth together tell that the click led nowhere.
        EXPECT_FALSE(HoroscopeManager::current()) << "nothing is opened";
        EXPECT_FALSE(page->isHidden());
        EXPECT_EQ(nav->depth(), 1) << "the page stays";
        EXPECT_FALSE(places->unchosenNote()->isHidden());
        EXPECT_EQ(places->unchosenNote()->text(), c.refusal);
        EXPECT_EQ(QApplication::focusWidget(), line) << "the keys go to the place";

        // Szeged chosen from the suggestions: the chart is cast there.
        ASSERT_NO_FATAL_FAILURE(chooseSzeged(places, line));
        ASSERT_EQ(line->text(), QStringLiteral("Szeged"));
        EXPECT_TRUE(places->unchosenNote()->isHidden()) << "the reason goes with the text";
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return HoroscopeManager::current() != nullptr; }, 5000));
        auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->location.city, QStringLiteral("Szeged"));
        // The city alone would also match if just the name had been replaced over Budapest's
        // coordinates. The latitude tells them apart: 46.253 for Szeged against 47.4979.
        EXPECT_NEAR(chart->location.position.latitude, 46.253, 1e-9);
        root.reset();
        test::settle();
        HoroscopeManager::reset();
    }
    // Registration is made by static calls and outlasts the fixture, so it is taken back here by
    // page name.
    AppRouter::unregisterPage(QStringLiteral("TransitPage"));
    AppRouter::unregisterPage(QStringLiteral("QuartalsPage"));
}

// The chart editor's OK takes the chart's own place, a settlement chosen, or a name beside
// coordinates typed by hand; a name typed over the chart's place alone is refused with its reason.
TEST_F(TypedPlace, TheChartEditorTakesNoSettlementNameTypedOverTheChartsPlace)
{
    using S = EditHoroscopePageState;
    test::TwoSettlements gazetteer;
    test::ensureKeyStorage();
    test::freshChartDatabase();
    for (const char* language : {"hu", "en"}) {
        SCOPED_TRACE(language);
        test::useLanguage(QString::fromLatin1(language));
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Éva");
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("Magyarország"),
                                 QStringLiteral("Europe/Budapest"));
        auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 15, 14, 30), o);
        // Saved first, because the dialog is given the chart as opened again by its id, not the
        // object built here.
        RadixHoroscope::save(stored);
        // Null until the dialog's callback hands over a chart, and new in each round, so a null
        // value after a click on OK means that nothing was handed over.
        RadixHoroscopePtr saved;
        EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*stored->id),
                                  [&](const RadixHoroscopePtr& c, bool) { saved = c; });
        test::settle();
        auto* dialog = test::openContent<EditHoroscopeDialog>(&m_host);
        ASSERT_NE(dialog, nullptr);
        PlacesAutocomplete* places = dialog->page()->placeField();
        QLineEdit* line = places->field()->lineEdit();
        // The untouched field counts as a place although nothing was chosen in this dialog. The
        // refusal below therefore comes from the typing alone.
        ASSERT_TRUE(places->place()) << "the chart's own place";
        EXPECT_FALSE(line->property("problem").toBool());

        QTest::mouseClick(line, Qt::LeftButton);
        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        test::typeText(line, QStringLiteral("Szeged"));
        ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000));
        EXPECT_TRUE(line->property("problem").toBool());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        test::settle();
        EXPECT_EQ(test::openContent<EditHoroscopeDialog>(&m_host), dialog) << "OK holds";
        EXPECT_FALSE(saved) << "nothing is saved";
        EXPECT_EQ(places->unchosenNote()->text(),
                  Texts::pick(QStringLiteral("A(z) „Szeged” hely beírva, de nincs kiválasztva; válassza ki a javaslatok közül."),
                              QStringLiteral("The place \"Szeged\" is typed, not chosen; choose it from the suggestions.")));
        EXPECT_FALSE(places->unchosenNote()->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), line);
        // The dialog's own account of its unfinished input must use the same sentence as the note,
        // so the two cannot drift apart unnoticed.
        EXPECT_EQ(dialog->typedWorkProblem(), places->unchosenNote()->text()) << "the quit question says it too";

        // Coordinates typed by hand make the typed name a place of the user's own.
        QTest::mouseClick(dialog->page()->toggle(2), Qt::LeftButton);
        test::settle();
        TextFormFieldSelectAll* degrees = dialog->page()->field(S::LatitudeDegree);
        QTest::mouseClick(degrees, Qt::LeftButton);
        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        test::typeText(degrees, QStringLiteral("46"));
        test::settle();
        EXPECT_TRUE(places->unchosenNote()->isHidden()) << "the reason goes";
        EXPECT_FALSE(line->property("problem").toBool());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return saved != nullptr; }, 5000));
        EXPECT_EQ(saved->location.city, QStringLiteral("Szeged"));
        // Only the degrees were retyped. Budapest's 47.4979 is 47° 29' 52.44", so 46 typed over 47
        // leaves 46° 29' 52", about 46.4978. The tolerance of 0.001 covers the lost fraction of a
        // second, about 0.0001. Szeged's own 46.253 would fail, so this also shows that the typed
        // name brought no coordinates with it.
        EXPECT_NEAR(saved->location.position.latitude, 46 + 29 / 60.0 + 52 / 3600.0, 1e-3);
        test::settle();
    }
}

// Coordinates typed by hand give a name without a match a place of the user's own, so the line
// that said there is no such settlement goes with the refusal; it stayed under the field.
TEST_F(TypedPlace, CoordinatesTypedByHandTakeTheNoSettlementHintAway)
{
    using S = EditHoroscopePageState;
    test::TwoSettlements gazetteer;
    test::ensureKeyStorage();
    test::freshChartDatabase();
    test::useLanguage(QStringLiteral("en"));
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Éva");
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("Magyarország"),
                             QStringLiteral("Europe/Budapest"));
    auto stored = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 15, 14, 30), o);
    RadixHoroscope::save(stored);
    // The callback does nothing, since this test looks at the lines under the field and ends by
    // closing the dialog without OK.
    EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*stored->id), [](const RadixHoroscopePtr&, bool) {});
    test::settle();
    auto* dialog = test::openContent<EditHoroscopeDialog>(&m_host);
    ASSERT_NE(dialog, nullptr);
    PlacesAutocomplete* places = dialog->page()->placeField();
    QLineEdit* line = places->field()->lineEdit();
    QTest::mouseClick(line, Qt::LeftButton);
    keyAtFocus(Qt::Key_A, Qt::ControlModifier);
    test::typeText(line, QStringLiteral("Szegedke"));
    const QString noSuch = QStringLiteral("No such settlement; the pin button at the end of the field adds it.");
    // Waits for the exact sentence, so that the later check sees a hint go away that was really
    // there.
    ASSERT_TRUE(test::waitFor([&] { return places->hintLine()->text() == noSuch; }, 5000));

    QTest::mouseClick(dialog->page()->toggle(2), Qt::LeftButton);
    test::settle();
    TextFormFieldSelectAll* degrees = dialog->page()->field(S::LatitudeDegree);
    QTest::mouseClick(degrees, Qt::LeftButton);
    keyAtFocus(Qt::Key_A, Qt::ControlModifier);
    test::typeText(degrees, QStringLiteral("46"));
    test::settle();
    EXPECT_TRUE(places->hintLine()->isHidden()) << places->hintLine()->text().toStdString();
    EXPECT_FALSE(line->property("problem").toBool());
    dialog->close();
    test::settle();
}

// A chart imported with coordinates and no place name (an Astrologos4free record) is edited as it
// stands: its empty place blocks no OK and keeps its coordinates; a name typed there names those
// coordinates, and the line under the field says so alone: the gazetteer's lack of such a
// settlement is no lack then.
TEST_F(TypedPlace, AnImportedPlaceWithoutANameBlocksNothingAndTakesATypedName)
{
    using S = EditHoroscopePageState;
    test::TwoSettlements gazetteer;
    test::ensureKeyStorage();
    test::freshChartDatabase();
    test::useLanguage(QStringLiteral("en"));
    // The record gives its place as 47,30 and 19,2, that is 47° 30' north and 19° 02' east, the
    // same figures the hint quotes below. The bytes are Latin-2, which has the letter ő of the
    // last field; Latin-1 does not.
    const QList<ImportedChart> imported = Astrologos4freeHoroscopeImporter::parse(
        test::ByteWriter().latin2(QStringLiteral("Kovács Ödön,1961,4,12,9,7,47,30,19,2,x,1,első\r\n")),
        QStringLiteral("/x/lista.ast"), test::fixedZone(QStringLiteral("Europe/Budapest")));
    ASSERT_EQ(imported.size(), 1);
    const RadixHoroscopePtr record = imported.first().horoscope;
    ASSERT_TRUE(record->location.city.isEmpty());
    RadixHoroscope::save(record);
    // Read back from the stored chart, so the comparison at the end is with what the dialog was
    // given and not with the importer's own object.
    const GeoPosition at = RadixHoroscope::open(*record->id)->location.position;

    struct Case {
        const char* name;
        const char* typed; // over the empty settlement field; none: the second changed instead
        QString hint;
        const char* city;
    };
    // Both rounds open the same record and expect its settlement field empty, so the case that
    // gives it a name has to come last.
    const Case cases[] = {
        {"the second changed", nullptr, QString(), ""},
        {"a name typed", "Szegedke",
         QStringLiteral("\"Szegedke\" names the place at 47° 30' N, 19° 02' E; choosing a suggestion takes that "
                        "settlement's own coordinates."),
         "Szegedke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadixHoroscopePtr saved;
        EditHoroscopeDialog::show(&m_host, RadixHoroscope::open(*record->id),
                                  [&](const RadixHoroscopePtr& chart, bool) { saved = chart; });
        test::settle();
        auto* dialog = test::openContent<EditHoroscopeDialog>(&m_host);
        ASSERT_NE(dialog, nullptr);
        EditHoroscopePage* page = dialog->page();
        PlacesAutocomplete* places = page->placeField();
        QLineEdit* line = places->field()->lineEdit();
        ASSERT_EQ(line->text(), QString());
        if (c.typed) {
            // "Szeged" is offered first; the search's answer that "Szegedke" matches nothing
            // closes the list, and the line stays as it is.
            const QString typed = QString::fromUtf8(c.typed);
            QTest::mouseClick(line, Qt::LeftButton);
            // The text is typed in two parts: "Szeged" brings up the list, and "ke" then makes a
            // name without a match. Seeing the list open first gives the wait for its closing
            // something to observe; typed in one go, a list not yet opened would satisfy it at
            // once.
            test::typeText(line, typed.left(6));
            ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000));
            test::typeText(line, typed.mid(6));
            ASSERT_TRUE(test::waitFor([&] { return !places->field()->optionsVisible(); }, 5000));
            test::settle();
            EXPECT_EQ(places->hintLine()->text(), c.hint);
            EXPECT_TRUE(places->hintLine()->isVisible());
        } else {
            TextFormFieldSelectAll* second = page->field(S::Second);
            QTest::mouseClick(second, Qt::LeftButton);
            keyAtFocus(Qt::Key_A, Qt::ControlModifier);
            // Changes something other than the place, so that OK has an edit to take while the
            // settlement field stays empty and untouched.
            test::typeText(second, QStringLiteral("30"));
            EXPECT_TRUE(places->hintLine()->isHidden());
        }
        test::settle();
        EXPECT_FALSE(line->property("problem").toBool()) << "the place is not marked";
        EXPECT_TRUE(dialog->okButton()->isEnabled()) << dialog->blockedNote()->text().toStdString();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return saved != nullptr; }, 5000));
        EXPECT_EQ(saved->location.city, QString::fromUtf8(c.city));
        // Compared exactly, without a tolerance: 19° 02' is 19.0333… and has no exact binary form,
        // so a detour through rounded degrees, minutes and seconds could show up here as a small
        // drift.
        EXPECT_EQ(saved->location.position.latitude, at.latitude) << "the chart keeps its coordinates";
        EXPECT_EQ(saved->location.position.longitude, at.longitude);
        test::settle();
    }
}

// A settlement search without a match says so on a line under the field, wrapped whole at any
// width and over no control: a click on Open reaches Open, which says why it opens nothing.
TEST_F(TypedPlace, TheNoSettlementHintWrapsWholeAndCoversNoControl)
{
    test::TwoSettlements gazetteer;
    test::ensureKeyStorage();
    test::freshChartDatabase();
    test::useLanguage(QStringLiteral("en"));
    App::settings().defaultLocation = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979),
                                                  QStringLiteral("Magyarország"), QStringLiteral("Europe/Budapest"));
    TransitPage::registerPage();
    // The first entry spells out std::pair to give the list its type. The wide window is tried in
    // both languages, since the sentences differ in length, and the narrow one in English.
    for (const auto& [width, language] : {std::pair{1600, "en"}, {1600, "hu"}, {600, "en"}}) {
        SCOPED_TRACE(width);
        SCOPED_TRACE(language);
        test::useLanguage(QString::fromLatin1(language));
        HoroscopeManager::reset();
        MyAppOptions options;
        options.systemColorScheme = std::make_unique<test::LightDesktopScheme>();
        options.checkForUpdates = false;
        auto root = std::make_unique<MyApp>(ThemeMode::light, std::move(options));
        root->resize(width, 800);
        ASSERT_TRUE(test::showActive(*root));
        Navigator* nav = root->navigator();
        ASSERT_TRUE(nav->pushNamed(QStringLiteral("/transit")));
        test::settle();
        auto* transit = root->findChild<TransitPage*>();
        ASSERT_NE(transit, nullptr);
        PlacesAutocomplete* places = transit->placesField();
        // A box over the wide window, a page of the narrow one.
        auto* dialog = root->findChild<NewTransitDialog*>();
        ASSERT_NE(dialog, nullptr);
        QPushButton* open = dialog->button(Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")));
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isVisible());
        QLineEdit* line = places->field()->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton);
        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        test::typeText(line, QStringLiteral("Szegedke"));
        QLabel* hint = places->hintLine();
        ASSERT_TRUE(test::waitFor([&] { return hint->isVisible(); }, 5000));
        test::settle();
        EXPECT_EQ(hint->text(), Texts::pick(QStringLiteral("Nincs ilyen település; a mező végén álló gombostű gombbal felvehető."),
                                            QStringLiteral("No such settlement; the pin button at the end of the field adds it.")));
        EXPECT_FALSE(places->field()->optionsVisible()) << "no list lies over what follows the field";
        // The field, the lines under it and Open each keep an area of their own, whole.
        QWidget* top = open->window();
        // Run twice, first with the hint showing and then with the reason in its place. Labels
        // that are hidden are left out, as their geometry says nothing about what is on the
        // screen.
        const auto noOverlap = [&] {
            QList<QWidget*> shown{line, open};
            for (QLabel* l : {hint, places->unchosenNote()})
                if (l->isVisible()) {
                    shown << l;
                    EXPECT_TRUE(l->wordWrap());
                    // heightForWidth() is the height the wrapped text needs at the label's present
                    // width; a smaller label would cut off its last lines.
                    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "every line of it shows";
                }
            // Compares each pair once: with three widgets, 0 with 1, 0 with 2 and 1 with 2. The
            // positions are mapped to the common window first, as the widgets may have different
            // parents. Areas that merely touch do not intersect: one covering rows 0 to 9 leaves
            // row 10 free for the next.
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(QRect(shown[i]->mapTo(top, QPoint(0, 0)), shown[i]->size())
                                     .intersects(QRect(shown[j]->mapTo(top, QPoint(0, 0)), shown[j]->size())))
                        << shown[i]->metaObject()->className() << " and " << shown[j]->metaObject()->className();
            EXPECT_GE(line->height(), line->minimumSizeHint().height()) << "the field is not squeezed";
            // childAt() gives the topmost visible child at the point, so a label stretched over
            // the middle of the button would be returned in its place. QTest hands its click
            // straight to the widget named, which makes this check the one that notices a cover.
            EXPECT_EQ(top->childAt(open->mapTo(top, open->rect().center())), open) << "nothing lies over Open";
        };
        noOverlap();

        QTest::mouseClick(open, Qt::LeftButton);
        test::settle();
        EXPECT_FALSE(HoroscopeManager::current());
        EXPECT_TRUE(places->unchosenNote()->isVisible()) << "the click reached Open, which says why";
        EXPECT_EQ(places->unchosenNote()->text(),
                  Texts::pick(QStringLiteral("Nincs „Szegedke” nevű település; a mező végén álló gombostű gombbal felvehető."),
                              QStringLiteral("There is no settlement \"Szegedke\"; the pin button at the end of the field adds it.")));
        // The two lines must not stand together: the reason already names the missing settlement
        // and the pin button.
        EXPECT_TRUE(hint->isHidden()) << "the reason says it in the hint's stead";
        noOverlap();
        root.reset();
        test::settle();
    }
    HoroscopeManager::reset();
    AppRouter::unregisterPage(QStringLiteral("TransitPage"));
    test::useLanguage(QStringLiteral("en"));
}
