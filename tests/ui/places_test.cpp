/*
 * Drives the place search field through its sources: a local gazetteer in SQLite, a web service
 * played by local servers, the device's position, and a settlement the user adds. Field puts the
 * widget in an active window and records the places it hands over; most tests type or click and
 * then wait, since searches answer in a later turn. The gazetteer file and the web settings in the
 * key storage are shared between tests, so a test writes what it needs before it searches, and the
 * failure tests remove their web settings at the end.
 */
#include "core/assets.h"
#include "core/db.h"
#include "online/place_api_provider.h"
#include "storage/suggestions.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/platform/geolocation.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "support/fake_http_server.h"
#include "support/manual_reply_timers.h"
#include "support/qt_print.h"
#include "ui_support.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QGeoPositionInfoSource>
#include <QListWidget>
#include <QMenu>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Writes a gazetteer of three rows. Two share the beginning "Buda", so a search for it has
// something to choose from; the third has no country or time zone, for the reading of missing
// values.
void makeGazetteer()
{
    DB::initPath();
    // The file may be left from an earlier test, and CREATE TABLE fails on a table that is already
    // there.
    QFile::remove(DB::path(DB::citiesFile));
    SQLite::Database db = DB::open(DB::citiesFile);
    db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude REAL, longitude REAL);"
            "INSERT INTO cities VALUES (1, 'Budapest', 'Magyarország', 'Europe/Budapest', 47.4979, 19.0402),"
            " (2, 'Budaörs', 'Magyarország', 'Europe/Budapest', 47.4621, 18.9530), (3, 'Quito', NULL, NULL, -0.18, -78.47)");
}

// Scripted answers of the position service.
class FakeGeolocation : public Geolocation {
public:
    bool enabled = true;
    // A queue: a check takes the first answer off, and takeFirst needs a list that is not empty. A
    // test must therefore list as many answers as it causes checks, and the same goes for
    // requests.
    QList<LocationPermission> checks{LocationPermission::whileInUse};
    QList<LocationPermission> requests;
    std::optional<QGeoCoordinate> position;
    int positionsAsked = 0;

    // The answers are given before the call returns, so the tests can read the outcome of a click
    // without waiting for it.
    void isLocationServiceEnabled(std::function<void(bool)> answer) override { answer(enabled); }
    void checkPermission(std::function<void(LocationPermission)> answer) override { answer(checks.takeFirst()); }
    void requestPermission(std::function<void(LocationPermission)> answer) override { answer(requests.takeFirst()); }
    void currentPosition(std::function<void(std::optional<QGeoCoordinate>)> answer) override
    {
        ++positionsAsked;
        answer(position);
    }
};

// The window owns both fields through its layout, so the bare pointers are good for as long as the
// window is. Members go in reverse order, the spy before the window.
struct Field {
    std::unique_ptr<QWidget> window = test::hostWindow(800, 600);
    PlacesAutocomplete* places;
    // A second widget that can take the focus, so the search field is not alone in the window.
    QLineEdit* other = new QLineEdit;
    std::unique_ptr<QSignalSpy> taken;

    explicit Field(Geolocation* geolocation = nullptr, ReplyTimers timers = {})
    {
        test::quietUi();
        test::useLanguage(QStringLiteral("en"));
        // Made without a parent; adding it to the layout below hands it to the window.
        places = new PlacesAutocomplete(QStringLiteral("hu_HU"), nullptr, geolocation, std::move(timers));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(places);
        layout->addWidget(other);
        layout->addStretch();
        QApplication::setActiveWindow(window.get());
        // Keyboard focus is given within the active window, so the field can take it after this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        test::settle();
        places->field()->lineEdit()->setFocus();
        // Made last, so it records just what the test itself causes.
        taken = std::make_unique<QSignalSpy>(places, &PlacesAutocomplete::placeSelected);
    }
    QLineEdit* line() const { return places->field()->lineEdit(); }
    // The gazetteer answers from its own thread, in a later turn.
    bool waitForOptions() const
    {
        return test::waitFor([this] { return places->field()->optionsVisible(); }, 5000);
    }
    // Reads the first argument of the given signal. It does not check the index, so a test first
    // asserts the count.
    Place place(int i = 0) const { return (*taken)[i][0].value<Place>(); }
};

} // namespace

TEST(PlacesAutocomplete, ALocalChoiceWritesTheNameAndHandsOverTheGazetteerRow)
{
    makeGazetteer();
    Field f;
    QTest::keyClicks(f.line(), QStringLiteral("bud"));
    ASSERT_TRUE(f.waitForOptions());
    ASSERT_EQ(f.places->field()->options().size(), 2); // Budaörs, Budapest
    // The list opens with its first row, Budaörs, already marked; one step down reaches Budapest
    // and Return takes it.
    QTest::keyClick(f.line(), Qt::Key_Down);
    QTest::keyClick(f.line(), Qt::Key_Return);
    ASSERT_EQ(f.taken->count(), 1);
    EXPECT_EQ(f.line()->text(), QStringLiteral("Budapest")) << "the name only, without the country";
    const Place p = f.place();
    EXPECT_EQ(p.name, QStringLiteral("Budapest"));
    EXPECT_EQ(p.country, QStringLiteral("Magyarország"));
    // Compared exactly: SQLite stores a REAL as a double, so the coordinate comes back unchanged.
    EXPECT_EQ(p.lat, 47.4979);
    EXPECT_EQ(p.toTimeZoneName(), QStringLiteral("Europe/Budapest"));
    ASSERT_TRUE(f.places->place());
    EXPECT_EQ(f.places->place()->lat, 47.4979) << "the field gives the place it shows";

    f.line()->selectAll();
    QTest::keyClicks(f.line(), QStringLiteral("Xanadu"));
    ASSERT_TRUE(test::waitFor([&] { return f.places->hintLine()->isVisible(); }, 5000));
    EXPECT_EQ(f.places->hintLine()->text(), QStringLiteral("No such settlement; the pin button at the end of the field adds it."))
        << "the search without a match says so under the field";
    EXPECT_FALSE(f.places->field()->optionsVisible()) << "and opens no list of a blank row";
    EXPECT_FALSE(f.places->place()) << "a typed text names no place, not the one chosen before";
    EXPECT_EQ(f.places->typedText(), QStringLiteral("Xanadu"));
    QTest::keyClick(f.line(), Qt::Key_Return);
    EXPECT_EQ(f.taken->count(), 1) << "nothing is taken";
    EXPECT_FALSE(f.places->place());
    f.line()->setFocus(); // Enter without a list ended the edit
    f.line()->selectAll();
    QTest::keyClicks(f.line(), QStringLiteral("Budapest "));
    // The typed text ends in a space and still counts as the chosen name.
    EXPECT_EQ(f.places->place()->name, QStringLiteral("Budapest")) << "the chosen text back, the place is shown again";
    // The search the keys started reads the gazetteer file: let it answer before the next test
    // replaces that file.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const Options& o = f.places->field()->options();
            return f.places->field()->optionsVisible() && !o.isEmpty() && o[0]["city"] == "Budapest";
        },
        5000));
    EXPECT_TRUE(f.places->hintLine()->isHidden()) << "a search with matches takes the line away";

    // Rows are looked up by their id given as text. Quito is the row with the NULL country, and no
    // row has the id 99.
    const std::optional<Place> quito = PlacesAutocomplete::getPlace(QStringLiteral("3"));
    ASSERT_TRUE(quito);
    EXPECT_EQ(quito->countryText(), QString()) << "a missing country reads empty";
    EXPECT_EQ(quito->lng, -78.47);
    EXPECT_FALSE(PlacesAutocomplete::getPlace(QStringLiteral("99")));
}

TEST(PlacesAutocomplete, TheGazetteerIsSearchedOffTheWindowsThreadAndTheNewestTextIsAnswered)
{
    DB::initPath();
    QFile::remove(DB::path(DB::citiesFile));
    // The gazetteer that ships with the program, in place of the three rows, so the search has
    // real work to do.
    ASSERT_TRUE(QFile::copy(assetPath(QStringLiteral("db/cities.db")), DB::path(DB::citiesFile)));
    // QFile::copy carries over the permissions of its source, so the copy is made writable
    // whatever the asset's are; later tests replace this file.
    QFile::setPermissions(DB::path(DB::citiesFile), QFile::ReadOwner | QFile::WriteOwner);
    Field f;
    QTest::keyClick(f.line(), 'L');
    EXPECT_FALSE(f.places->field()->optionsVisible()) << "the keystroke returns before the gazetteer is read";
    // The part after the comma narrows the search by country: "London, Can" gives London first and
    // rows from Canada alone.
    QTest::keyClicks(f.line(), QStringLiteral("ondon, Can"));
    ASSERT_TRUE(f.waitForOptions());
    const Options& options = f.places->field()->options();
    ASSERT_FALSE(options.isEmpty());
    EXPECT_EQ(options[0]["city"], "London");
    for (const Json& o : options)
        EXPECT_EQ(o["country"], "Canada") << "only the last text's answer is shown";

    // A field let go while its search runs ends cleanly; the search's answer goes nowhere.
    QTest::keyClick(f.line(), Qt::Key_Backspace);
    // From here the places pointer in f dangles, so nothing of the field may be used below.
    f.window.reset();
    test::settle();
}

TEST(PlacesAutocomplete, SwitchingToTheWebServiceAsksItForTheTypedTextAtOnce)
{
    makeGazetteer();
    test::FakeHttpServer server;
    test::ensureKeyStorage();
    // The address and the key are stored before the field is made and before the service is
    // switched.
    App::keyStorage().setValue(PlaceSearchConfig::hostKey, server.url().toString());
    App::keyStorage().setValue(PlaceSearchConfig::keyKey, QStringLiteral("FAKE_KEY_123"));
    server.setReply({200, R"({"status":"OK","predictions":[
        {"place_id":"w1","structured_formatting":{"main_text":"Budapest","secondary_text":"Magyarország"}}]})"});
    Field f;
    QTest::keyClicks(f.line(), QStringLiteral("Bud"));
    EXPECT_TRUE(server.targets().isEmpty()) << "the local database comes first";
    // The last entry of the menu is the web service. Switching has to search for the text already
    // in the field, as no key is pressed after it.
    f.places->serviceButton()->menu()->actions().last()->trigger();
    EXPECT_TRUE(f.places->usesWebService());
    ASSERT_TRUE(test::waitFor([&] { return f.places->field()->optionsVisible() && !server.targets().isEmpty(); }, 5000));
    EXPECT_EQ(server.lastQuery().queryItemValue(QStringLiteral("input")), QStringLiteral("Bud"));
    EXPECT_EQ(server.lastQuery().queryItemValue(QStringLiteral("key")), QStringLiteral("FAKE_KEY_123"));
    // The list may still be open with the local rows, so the wait is for the row that only the
    // fake service can have given.
    ASSERT_TRUE(test::waitFor([&] { return f.places->field()->options().size() == 1 && f.places->field()->options()[0]["placeId"] == "w1"; }, 5000));

    // A details reply without coordinates is never taken; one with them is, named by its locality.
    server.setReply({200, R"({"status":"OK","result":{"name":"Bp","address_components":[]}})"});
    {
        // The rejected reply leaves nothing to see in the field, so its log line is what tells
        // that it was handled; without that wait the counts below might be read too early.
        test::LogCapture log;
        QTest::keyClick(f.line(), Qt::Key_Return);
        ASSERT_TRUE(test::waitFor([&] { return log.contains(QStringLiteral("without coordinates")); }))
            << "the reply was handled";
    }
    // One search from the switch and one details request from Return; the letters typed before the
    // switch went to the local gazetteer.
    EXPECT_EQ(server.targets().size(), 2);
    EXPECT_EQ(f.taken->count(), 0);

    server.setReply({200, R"({"status":"OK","predictions":[
        {"place_id":"w1","structured_formatting":{"main_text":"Budapest","secondary_text":"Magyarország"}}]})"});
    // The choice closed the list, so the text is typed again to get a fresh one.
    f.line()->selectAll();
    QTest::keyClicks(f.line(), QStringLiteral("Bud"));
    ASSERT_TRUE(test::waitFor([&] { return f.places->field()->optionsVisible() && f.line()->text() == "Bud"; }, 5000));
    ASSERT_TRUE(test::waitFor([&] { return f.places->field()->options().size() == 1; }, 5000));
    server.setReply({200, R"({"status":"OK","result":{"name":"Bp","geometry":{"location":{"lat":47.5,"lng":19}},
        "address_components":[{"long_name":"Budapest","types":["locality"]}]}})"});
    QTest::keyClick(f.line(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return f.taken->count() == 1; }, 5000));
    // The locality "Budapest" is preferred to the result's own name "Bp".
    EXPECT_EQ(f.place().name, QStringLiteral("Budapest"));
    // The reply carries no time zone, so the field stays empty and toTimeZoneName has to find one
    // by other means.
    EXPECT_FALSE(f.place().timeZoneName);
    EXPECT_EQ(f.place().toTimeZoneName(), QStringLiteral("Europe/Budapest"));
}

namespace {

// Long and distinctive, so finding it in a message means that the key was passed on and not that
// the text matched by chance.
const QString kPlaceKey = QStringLiteral("FAKE_key_0123456789_abcdefghijklmnopqrs");

// The web service at the given address, with a key.
void useWebService(const QUrl& host)
{
    test::ensureKeyStorage();
    App::keyStorage().setValue(PlaceSearchConfig::hostKey, host.toString());
    App::keyStorage().setValue(PlaceSearchConfig::keyKey, kPlaceKey);
}

// The key storage outlives a test; settings left there would point a later one at a server that
// has gone.
void forgetWebService()
{
    App::keyStorage().remove(PlaceSearchConfig::hostKey);
    App::keyStorage().remove(PlaceSearchConfig::keyKey);
}

// The line under the field, checked for what it must never show.
QString failureShown(const PlacesAutocomplete& places, const QUrl& host)
{
    const QLabel* line = places.failureLine();
    // An empty result means that no failure is shown, so callers can poll this function until it
    // returns text.
    if (!line->isVisible())
        return QString();
    // Plain text keeps any markup in the message from being rendered. These are expectations
    // because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_FALSE(line->text().contains(kPlaceKey));
    EXPECT_FALSE(line->text().contains(host.host())) << "no address";
    EXPECT_FALSE(line->text().contains(QStringLiteral("key="))) << "no query";
    return line->text();
}

} // namespace

// A silent service: every keystroke ends the request it made stale, so only the last text's
// request runs; when that one meets its bound the field says so under itself.
TEST(PlacesAutocomplete, AKeystrokeEndsTheStaleWebRequestAndTheLastOnesTimeOutIsTold)
{
    makeGazetteer();
    test::StallingServer silent;
    useWebService(silent.url());
    // The time limits run out when the test says so and not by the clock. Declared outside the
    // block below, the timers outlive the field that uses them.
    test::ManualReplyTimers timers;
    {
        Field f(nullptr, timers.factory());
        f.places->serviceButton()->menu()->actions().last()->trigger();
        QTest::keyClicks(f.line(), QStringLiteral("Buda"));
        // Finds replies at any depth below the field. An ended reply may linger until its deletion
        // is processed, hence the wait for exactly one.
        const auto underWay = [&] { return f.places->findChildren<QNetworkReply*>(); };
        ASSERT_TRUE(test::waitFor([&] { return underWay().size() == 1; }, 10000))
            << underWay().size() << " requests under way";
        EXPECT_EQ(QUrlQuery(underWay()[0]->url()).queryItemValue(QStringLiteral("input")), QStringLiteral("Buda"));
        EXPECT_FALSE(f.places->failureLine()->isVisible()) << "the ended requests failed for nobody";

        // The number of timers fired is part of the test: had one of the three ended requests, for
        // "B", "Bu" and "Bud", kept its timers, the count would be above 2.
        EXPECT_EQ(timers.fire(PlaceSearchConfig::requestLimit), 2) << "the idle and the whole bound of one request";
        ASSERT_TRUE(test::waitFor([&] { return !failureShown(*f.places, silent.url()).isEmpty(); }, 10000));
        EXPECT_EQ(failureShown(*f.places, silent.url()),
                  QStringLiteral("The web search failed: ") + noAnswerWithin(PlaceSearchConfig::requestLimit));
        // The timed-out request must be gone as well, or it would mix with the one started by the
        // next key.
        ASSERT_TRUE(test::waitFor([&] { return underWay().isEmpty(); }, 10000));

        // The next keystroke asks afresh, and the line goes; so it does for an emptied field.
        QTest::keyClick(f.line(), 'p');
        EXPECT_FALSE(f.places->failureLine()->isVisible());
        EXPECT_EQ(timers.fire(PlaceSearchConfig::requestLimit), 2);
        ASSERT_TRUE(test::waitFor([&] { return f.places->failureLine()->isVisible(); }, 10000));
        // Emptying the field takes the message away although no new search can replace it.
        f.line()->selectAll();
        QTest::keyClick(f.line(), Qt::Key_Backspace);
        EXPECT_FALSE(f.places->failureLine()->isVisible());
    }
    forgetWebService();
}

// Every other way a web search or its details request fails is told the same way, in words of
// our own: never the service's text, the address or the key.
TEST(PlacesAutocomplete, EveryFailedWebRequestIsToldUnderTheField)
{
    makeGazetteer();
    const QByteArray found = R"({"status":"OK","predictions":[
        {"place_id":"w1","structured_formatting":{"main_text":"Budapest","secondary_text":"Magyarország"}}]})";
    struct Case {
        const char* name;
        std::optional<test::FakeHttpServer::Reply> suggestions; // none: no service at the address
        std::optional<test::FakeHttpServer::Reply> details;     // the choice's request, when one is made
        QString said;
    };
    // Two of the replies carry the key in their body, so a message that quoted the service would
    // be caught by the checks in failureShown. The last row lets the search succeed and fails the
    // details request instead.
    const Case cases[] = {
        {"a refused connection", std::nullopt, std::nullopt, QStringLiteral("The service cannot be reached.")},
        {"an HTTP error", test::FakeHttpServer::Reply{503, "busy", "text/plain"}, std::nullopt,
         QStringLiteral("The place search service answered with an error.")},
        {"an unreadable reply", test::FakeHttpServer::Reply{200, "<html>key=" + kPlaceKey.toUtf8() + "</html>", "text/html"},
         std::nullopt, QStringLiteral("The place search service's answer could not be read.")},
        {"the service's refusal, whose own text is not shown",
         test::FakeHttpServer::Reply{200, R"({"status":"REQUEST_DENIED","error_message":"Bad key )" + kPlaceKey.toUtf8() + R"("})"},
         std::nullopt, QStringLiteral("The place search service refused the request.")},
        {"a failed details request", test::FakeHttpServer::Reply{200, found}, test::FakeHttpServer::Reply{500, "oops", "text/plain"},
         QStringLiteral("The place search service answered with an error.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the field, so the server is still there when the field and its requests
        // go at the end of the pass.
        std::optional<test::FakeHttpServer> server;
        QUrl host;
        if (c.suggestions) {
            server.emplace();
            server->setReply(*c.suggestions);
            // The reply for this path applies to details requests alone; the search still gets the
            // default one.
            if (c.details)
                server->setReply("/maps/api/place/details/json", *c.details);
            host = server->url();
        } else {
            // A server is started just to get an address and is closed at the end of this block,
            // so connecting there is refused.
            test::FakeHttpServer gone;
            host = gone.url();
        }
        useWebService(host);
        Field f;
        f.places->serviceButton()->menu()->actions().last()->trigger();
        QTest::keyClicks(f.line(), QStringLiteral("Buda"));
        // Only this case brings up options; in the others the search itself fails and there is
        // nothing to choose.
        if (c.details) {
            ASSERT_TRUE(f.waitForOptions());
            QTest::keyClick(f.line(), Qt::Key_Return);
        }
        ASSERT_TRUE(test::waitFor([&] { return !failureShown(*f.places, host).isEmpty(); }, 10000));
        EXPECT_EQ(failureShown(*f.places, host), QStringLiteral("The web search failed: ") + c.said);
        EXPECT_FALSE(f.places->field()->optionsVisible()) << "no options of an earlier text cover the line";
        EXPECT_EQ(f.taken->count(), 0);
    }
    forgetWebService();
}

TEST(PlacesAutocomplete, TheServiceMenuOpensInsideANarrowWindow)
{
    Field f;
    f.window->resize(600, 600);
    test::settle();
    QToolButton* service = f.places->serviceButton();
    QMenu* menu = service->menu();
    QRect shown;
    // The click opens the menu and may not return until it closes, so the look at its geometry is
    // queued beforehand. It runs while the menu is open, then closes it so that the test can go
    // on.
    QTimer::singleShot(0, menu, [&] {
        shown = menu->geometry();
        menu->close();
    });
    QTest::mouseClick(service, Qt::LeftButton);
    test::settle();
    // The menu is a window of its own with its geometry in screen coordinates, so the host's
    // rectangle is mapped to the screen too.
    const QRect window(f.window->mapToGlobal(QPoint(0, 0)), f.window->size());
    ASSERT_FALSE(shown.isEmpty()) << "the menu opened";
    EXPECT_TRUE(window.contains(shown)) << "menu " << shown.left() << ".." << shown.right() << ", window " << window.left()
                                        << ".." << window.right();
    // One pixel of overlap with the button's lower edge is allowed.
    EXPECT_GE(shown.top(), service->mapToGlobal(QPoint(0, service->height())).y() - 1) << "still under the button";
}

TEST(PlacesAutocomplete, ADisabledFieldDisablesLocationAndServiceButNotAdding)
{
    FakeGeolocation service;
    Field f(&service);
    f.places->setFieldEnabled(false);
    test::settle();
    EXPECT_FALSE(f.places->serviceButton()->isEnabled());
    EXPECT_FALSE(f.places->locationButton()->button()->isEnabled());
    EXPECT_TRUE(f.places->addButton()->isEnabled());
    // Without a focus policy a click on the button leaves the keyboard focus where it was.
    EXPECT_EQ(f.places->addButton()->focusPolicy(), Qt::NoFocus);
}

TEST(GetLocationButton, NearASettlementTakesItFartherTheAngles)
{
    makeGazetteer();
    FakeGeolocation fake;
    FakeGeolocation* service = &fake;
    // One answer for each of the two clicks below; both allow the position to be read, so no
    // request is made and the requests list can stay empty.
    service->checks = {LocationPermission::whileInUse, LocationPermission::always};
    service->position = QGeoCoordinate(47.50, 19.10); // a few miles from Budapest's row
    Field f(service);
    ASSERT_TRUE(test::waitFor([&] { return f.places->locationButton()->isAvailable(); }));
    QTest::mouseClick(f.places->locationButton()->button(), Qt::LeftButton);
    ASSERT_EQ(f.taken->count(), 1);
    EXPECT_EQ(f.line()->text(), QStringLiteral("Budapest"));
    EXPECT_EQ(f.place().lat, 47.4979) << "the settlement's own coordinates";
    EXPECT_EQ(f.place().lng, 19.0402);
    EXPECT_EQ(f.place().country, QStringLiteral("Magyarország"));
    EXPECT_FALSE(f.places->locationButton()->isBusy());

    service->position = QGeoCoordinate(48.5, 21.0); // about 90 miles off
    QTest::mouseClick(f.places->locationButton()->button(), Qt::LeftButton);
    ASSERT_EQ(f.taken->count(), 2);
    // No settlement is near enough, so the angles become the text: 48.5 is 48 degrees and 30
    // minutes, and 21.0 has no minutes to write.
    EXPECT_EQ(f.line()->text(), QStringLiteral("48° 30' 21°"));
    EXPECT_EQ(f.place(1).lat, 48.5);
    EXPECT_EQ(f.place(1).country, QString());
}

TEST(GetLocationButton, RefusedTwiceShowsItsNoticeAndIsReadyAgain)
{
    test::ManualToastTimer toasts;
    FakeGeolocation fake;
    FakeGeolocation* service = &fake;
    // The first click checks, is denied, asks for permission and is denied again. The second finds
    // the permission denied for good and must not ask, as the one scripted request is used up.
    service->checks = {LocationPermission::denied, LocationPermission::deniedForever};
    service->requests = {LocationPermission::denied};
    Field f(service);
    toasts.attach(f.window.get());
    ASSERT_TRUE(test::waitFor([&] { return f.places->locationButton()->isAvailable(); }));
    QTest::mouseClick(f.places->locationButton()->button(), Qt::LeftButton);
    auto titles = [&] {
        QStringList t;
        for (Toast* toast : f.window->findChildren<Toast*>())
            t << toast->title();
        return t;
    };
    EXPECT_EQ(titles(), QStringList{"Location permissions are denied"});
    EXPECT_EQ(service->positionsAsked, 0);
    EXPECT_FALSE(f.places->locationButton()->isBusy());
    EXPECT_TRUE(f.places->locationButton()->button()->isVisible());

    QTest::mouseClick(f.places->locationButton()->button(), Qt::LeftButton);
    // Looked for among the titles and not compared with the whole list, since the first notice may
    // still be on show.
    EXPECT_TRUE(titles().contains("Location permissions are permanently denied, we cannot request permissions."));
    EXPECT_EQ(f.taken->count(), 0);
}

namespace {

class FakeSource : public QGeoPositionInfoSource {
public:
    FakeSource() : QGeoPositionInfoSource(nullptr) {}
    std::optional<QGeoCoordinate> next;
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Emits before it returns: the position when one is set, an access error when not. error()
    // keeps answering NoError, so a refusal can be learned from the signal alone.
    void requestUpdate(int) override
    {
        if (next)
            emit positionUpdated(QGeoPositionInfo(*next, QDateTime::currentDateTimeUtc()));
        else
            emit errorOccurred(AccessError);
    }
};

} // namespace

TEST(PositioningGeolocation, ReadsTheSourceAndAnAccessErrorCountsAsDenied)
{
    PositioningGeolocation none(nullptr);
    std::optional<bool> enabled;
    none.isLocationServiceEnabled([&](bool e) { enabled = e; });
    ASSERT_TRUE(test::waitFor([&] { return enabled.has_value(); }));
    EXPECT_FALSE(*enabled) << "no position source on this desktop";

    auto* source = new FakeSource;
    PositioningGeolocation geo(source);
    source->next = QGeoCoordinate(47.5, 19.04);
    // The outer optional tells whether the callback ran, the inner one whether it brought a
    // position; a plain optional could not tell "no answer yet" from "no position".
    std::optional<std::optional<QGeoCoordinate>> read;
    geo.currentPosition([&](std::optional<QGeoCoordinate> p) { read = p; });
    ASSERT_TRUE(read && *read);
    EXPECT_DOUBLE_EQ((*read)->latitude(), 47.5);

    source->next.reset();
    // Emptied so that the next assertion proves a new answer and does not see the old one.
    read.reset();
    geo.currentPosition([&](std::optional<QGeoCoordinate> p) { read = p; });
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
    std::optional<LocationPermission> permission;
    // The failed read above is what makes this answer denied; the order of the two calls matters.
    geo.checkPermission([&](LocationPermission p) { permission = p; });
    ASSERT_TRUE(test::waitFor([&] { return permission.has_value(); }));
    EXPECT_EQ(*permission, LocationPermission::denied);
}

TEST(GetLocationButton, WithoutAPositionSourceItSaysSo)
{
    // Declared before the field, which holds a pointer to it, so it goes after the field.
    PositioningGeolocation none(nullptr);
    Field f(&none);
    ASSERT_TRUE(test::waitFor([&] { return f.places->locationButton()->button()->toolTip() == "Location is not available"; }));
    EXPECT_FALSE(f.places->locationButton()->button()->isEnabled());
}

TEST(PlacesAutocomplete, ANewSettlementStartsFromTheTypedTextNeedsANameAndIsStored)
{
    makeGazetteer();
    Field f;
    QTest::keyClicks(f.line(), QStringLiteral("Tata"));
    f.places->addNewCity();
    AppDialog* dialog = test::openDialog(f.window.get());
    ASSERT_NE(dialog, nullptr);
    // The cast is unchecked and relies on addNewCity opening its editor in an AbstractDialog.
    auto* content = static_cast<AbstractDialog*>(dialog->content());
    City* editor = content->findChild<City*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Tata"));
    QPushButton* ok = content->button(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);

    editor->nameField()->setFocus();
    editor->nameField()->selectAll();
    QTest::keyClick(editor->nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled()) << "a settlement needs a name";
    EXPECT_TRUE(content->blockedNote()->isVisible());
    EXPECT_EQ(content->blockedNote()->text(), QStringLiteral("A settlement without a name cannot be saved."));
    test::typeText(editor->nameField(), QStringLiteral("Tatabánya"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(content->blockedNote()->isHidden());
    // The field is emptied first, so that the typed 47 replaces its content and is not added to
    // it.
    editor->positionForm()->field(GeoPositionForm::LatitudeDegrees)->setText(QString());
    QTest::keyClicks(editor->positionForm()->field(GeoPositionForm::LatitudeDegrees), QStringLiteral("47"));
    QTest::keyClicks(editor->positionForm()->field(GeoPositionForm::LongitudeDegrees), QStringLiteral("18"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return f.taken->count() == 1; }));
    EXPECT_EQ(f.line()->text(), QStringLiteral("Tatabánya"));
    EXPECT_EQ(f.place().lat, 47.0);
    // Reads the gazetteer again by the beginning of the name. None of the three rows starts so,
    // which means the single hit is the settlement just stored.
    const QList<Suggestion> stored = fetchCitySuggestions(QStringLiteral("Tatab"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].city, QStringLiteral("Tatabánya"));
}

TEST(PlacesAutocomplete, AFailedStoreOfANewSettlementIsShown)
{
    test::ManualToastTimer toasts;
    DB::initPath();
    // With no cities table the insert has to fail, whether or not opening creates an empty file.
    QFile::remove(DB::path(DB::citiesFile)); // no table to store into
    Field f;
    toasts.attach(f.window.get());
    QTest::keyClicks(f.line(), QStringLiteral("Tata"));
    f.places->addNewCity();
    AppDialog* dialog = test::openDialog(f.window.get());
    ASSERT_NE(dialog, nullptr);
    // OK can be pressed at once, because the name is filled in from the typed "Tata".
    QTest::mouseClick(static_cast<AbstractDialog*>(dialog->content())->button(QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !f.window->findChildren<Toast*>().isEmpty(); }));
    EXPECT_EQ(f.window->findChildren<Toast*>()[0]->type(), ToastType::error);
    EXPECT_EQ(f.taken->count(), 0);
    // The typed text survives the failure, so the user can try again without typing it anew.
    EXPECT_EQ(f.line()->text(), QStringLiteral("Tata"));
}
