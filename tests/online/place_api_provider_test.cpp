/*
 * Drives PlaceApiProvider against local HTTP servers and checks the requests it sends, the values
 * it hands back and what it writes to the log. The fixture's two helpers each build a provider,
 * start one request and pump the event loop until a callback has filled an Outcome, so a test
 * reads as reply in, outcome out. A reply must be set on the fixture's server before the helper is
 * called. The tests for time limits and cancelling build their own provider, since they must act
 * while the request is still open. The last two tests need no server: they check the decoding of
 * reply bytes and the choice of a place's time zone.
 */
#include "core/log.h"
#include "online/place_api_provider.h"
#include "online/user.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/manual_reply_timers.h"
#include "support/qt_print.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

using namespace orvelle;
using orvelle::test::FakeHttpServer;

namespace {

// Tests search error texts and the log for this exact string, so it must stay distinctive enough
// not to turn up there by chance.
const QString kKey = QStringLiteral("FAKE_key_0123456789_abcdefghijklmnopqrs");

// Collects whatever the callbacks bring. An empty list or empty message still counts as an answer,
// because done() asks whether an optional is set, not what it holds.
struct Outcome {
    std::optional<QList<Suggestion>> suggestions;
    std::optional<Place> place;
    std::optional<QString> error;
    QString reason; // the line for the user
    bool done() const { return suggestions || place || error; }
};

class PlaceApiProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture.emplace(log);
    }
    void TearDown() override { capture.reset(); }

    // The host is a parameter so that a test can aim at an address where nothing listens. The
    // callbacks write to a local by reference, so the wait must end before the return. A timeout
    // is recorded with EXPECT, as ASSERT cannot be used in a function that returns a value; the
    // caller then gets an Outcome with nothing set.
    Outcome suggest(const QString& input, const QUrl& host)
    {
        PlaceApiProvider api(&client, User::uuid(), QStringLiteral("hu_HU"), kKey, host);
        Outcome out;
        api.fetchSuggestions(
            input, [&](const QList<Suggestion>& s) { out.suggestions = s; },
            [&](const ReplyFailure& e) { out.error = e.message; out.reason = e.reason; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.done(); }, 10000));
        return out;
    }
    Outcome details(const QString& id)
    {
        PlaceApiProvider api(&client, User::uuid(), QStringLiteral("hu_HU"), kKey, server.url());
        Outcome out;
        api.getPlaceDetailFromId(
            id, [&](const Place& p) { out.place = p; },
            [&](const ReplyFailure& e) { out.error = e.message; out.reason = e.reason; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.done(); }, 10000));
        return out;
    }

    QNetworkAccessManager client;
    FakeHttpServer server;
    // Declared before the capture that is built on it, so it is also destroyed after it.
    QStringList log;
    std::optional<test::LogCapture> capture;
};

} // namespace

TEST_F(PlaceApiProviderTest, OkGivesOneSuggestionPerPredictionAndEveryRequestCarriesTheRunsToken)
{
    server.setReply({200, R"({"status":"OK","predictions":[
        {"place_id":"p1","structured_formatting":{"main_text":"Budapest","secondary_text":"Magyarország"}},
        {"place_id":"p2","structured_formatting":{"main_text":"Budaörs","secondary_text":"Pest, Magyarország"}}]})"});
    const Outcome out = suggest(QStringLiteral("Buda"), server.url());
    ASSERT_TRUE(out.suggestions) << out.error.value_or(QString()).toStdString();
    EXPECT_EQ(*out.suggestions,
              (QList<Suggestion>{{"p1", "Budapest", "Magyarország", ""}, {"p2", "Budaörs", "Pest, Magyarország", ""}}));
    EXPECT_EQ(server.lastPath(), QStringLiteral("/maps/api/place/autocomplete/json"));
    const QString firstToken = server.lastQuery().queryItemValue(QStringLiteral("sessiontoken"));
    // Compares the whole query, so the order of the parameters counts too, not just their values.
    EXPECT_EQ(server.lastQuery().toString(QUrl::FullyDecoded),
              QStringLiteral("input=Buda&types=(cities)&language=hu_HU&key=%1&sessiontoken=%2").arg(kKey, firstToken));

    // The empty address_components is needed for the reply to be accepted; only the request it
    // answers is of interest here.
    server.setReply({200, R"({"status":"OK","result":{"address_components":[]}})"});
    details(QStringLiteral("p1"));
    EXPECT_EQ(server.lastPath(), QStringLiteral("/maps/api/place/details/json"));
    EXPECT_EQ(server.lastQuery().queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded), QStringLiteral("address_component,name,geometry"));
    // The two helpers each made their own provider, so an equal token shows that it belongs to the
    // run and not to one provider object.
    EXPECT_EQ(server.lastQuery().queryItemValue(QStringLiteral("sessiontoken")), firstToken);
    EXPECT_EQ(firstToken, User::uuid());
    // 32 hexadecimal digits and 4 hyphens: a UUID written without braces, which would make it 38.
    EXPECT_EQ(firstToken.size(), 36);
}

TEST_F(PlaceApiProviderTest, ReservedCharactersArriveAsOneInputValue)
{
    server.setReply({200, R"({"status":"ZERO_RESULTS","predictions":[]})"});
    suggest(QStringLiteral("a&b=c#d e+f"), server.url());
    ASSERT_EQ(server.targets().size(), 1);
    // Looks at the raw target, before any decoding. The plus must travel as %2B, since many
    // servers read a bare plus in a query as a space.
    EXPECT_TRUE(server.targets()[0].contains("?input=a%26b%3Dc%23d%20e%2Bf&types=")) << server.targets()[0].toStdString();
    EXPECT_EQ(server.lastQuery().queryItemValue(QStringLiteral("input"), QUrl::FullyDecoded), QStringLiteral("a&b=c#d e+f"));
    // input, types, language, key and sessiontoken. A bare & in the text would add a sixth item,
    // and a bare # would cut off everything after it.
    EXPECT_EQ(server.lastQuery().queryItems().size(), 5);
}

TEST_F(PlaceApiProviderTest, RepliesOtherThanOk)
{
    // An empty reason marks a case that must succeed. An empty error with a reason set means that
    // a failure is due but its wording is left open.
    struct Case {
        const char* name;
        FakeHttpServer::Reply reply;
        std::optional<QList<Suggestion>> suggestions;
        QString error;
        QString reason;
    };
    // The refusal arrives with HTTP status 200, so it can only be told from the status inside the
    // body.
    const Case cases[] = {
        {"no result is one blank suggestion", {200, R"({"status":"ZERO_RESULTS","predictions":[]})"},
         QList<Suggestion>{Suggestion{}}, {}, {}},
        {"a refused request gives the service's message, and the user a line of our own",
         {200, R"({"status":"REQUEST_DENIED","error_message":"The provided API key is invalid."})"}, std::nullopt,
         QStringLiteral("The provided API key is invalid."), QStringLiteral("The place search service refused the request.")},
        {"an HTTP error", {500, "oops", "text/plain"}, std::nullopt, QStringLiteral("Failed to fetch suggestion"),
         QStringLiteral("The place search service answered with an error.")},
        {"an unreadable reply", {200, "<html>", "text/html"}, std::nullopt, QString(),
         QStringLiteral("The place search service's answer could not be read.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        const Outcome out = suggest(QStringLiteral("x"), server.url());
        EXPECT_EQ(out.suggestions, c.suggestions);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(out.error.value_or(QString()), c.error);
        }
        // Still demands a failure for the unreadable reply, whose message the check above passes
        // over.
        EXPECT_EQ(out.error.has_value(), !c.reason.isEmpty());
        EXPECT_EQ(out.reason, c.reason);
    }
    EXPECT_FALSE(log.join('\n').contains(kKey));
}

TEST_F(PlaceApiProviderTest, ANetworkErrorReachesTheCallerAndTheLogWithoutTheKey)
{
    // The inner block destroys the server before the request is made, which leaves an address that
    // was valid a moment ago and now has no listener.
    QUrl closed;
    {
        FakeHttpServer gone;
        closed = gone.url();
    }
    const Outcome out = suggest(QStringLiteral("Buda"), closed);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.reason, QStringLiteral("The service cannot be reached."));
    EXPECT_FALSE(out.error->isEmpty());
    EXPECT_FALSE(out.error->contains(kKey)) << out.error->toStdString();
    // Also catches a request URL quoted in the message with the key itself altered or masked.
    EXPECT_FALSE(out.error->contains(QStringLiteral("key="))) << out.error->toStdString();
    // Without a logged line the check for the key below would pass on an empty log and prove
    // nothing.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.join('\n').contains(kKey)) << log.join('\n').toStdString();
}

TEST_F(PlaceApiProviderTest, DetailsTakeTheLocalityOverTheNameAndWholeNumberCoordinates)
{
    // The name and the locality differ on purpose, so the result shows which one was taken. The
    // latitude is a JSON integer and the longitude a fraction; both must come out as doubles.
    server.setReply({200, R"({"status":"OK","result":{"name":"Budapest V. kerület","geometry":{"location":{"lat":47,"lng":19.05}},
        "address_components":[{"long_name":"Budapest","types":["locality","political"]},
                              {"long_name":"Magyarország","types":["country","political"]}]}})"});
    Outcome out = details(QStringLiteral("p1"));
    ASSERT_TRUE(out.place) << out.error.value_or(QString()).toStdString();
    EXPECT_EQ(out.place->name, QStringLiteral("Budapest"));
    EXPECT_EQ(out.place->country, QStringLiteral("Magyarország"));
    EXPECT_EQ(out.place->lat, 47.0);
    EXPECT_EQ(out.place->lng, 19.05);
    EXPECT_FALSE(out.place->timeZoneName);

    // With no locality the name stands in, and a missing country or geometry leaves those values
    // unset instead of failing the request.
    server.setReply({200, R"({"status":"OK","result":{"name":"Szentendre","address_components":[]}})"});
    out = details(QStringLiteral("p2"));
    ASSERT_TRUE(out.place);
    EXPECT_EQ(out.place->name, QStringLiteral("Szentendre"));
    EXPECT_FALSE(out.place->country);
    EXPECT_FALSE(out.place->hasCoordinates()) << "a place without coordinates is not to be taken";

    // An empty component list was accepted above; leaving the list out altogether is an error.
    server.setReply({200, R"({"status":"OK","result":{"name":"X"}})"});
    out = details(QStringLiteral("p3"));
    EXPECT_TRUE(out.error) << "address_components is required";
}

// A service that never answers, or answers a byte now and then, fails both requests at the bound.
TEST_F(PlaceApiProviderTest, ARequestThatDoesNotEndFailsAtItsLimit)
{
    test::StallingServer stalling;
    // Lets the test set off the limit by hand instead of waiting for it in real time.
    test::ManualReplyTimers timers;
    PlaceApiProvider api(&client, User::uuid(), QStringLiteral("hu_HU"), kKey, stalling.url(), nullptr,
                         PlaceSearchConfig::requestLimit, timers.factory());
    Outcome suggestions, place;
    api.fetchSuggestions(
        QStringLiteral("Szeged"), [&](const QList<Suggestion>& s) { suggestions.suggestions = s; },
        [&](const ReplyFailure& e) { suggestions.error = e.message; suggestions.reason = e.reason; });
    api.getPlaceDetailFromId(
        QStringLiteral("abc"), [&](const Place& p) { place.place = p; }, [&](const ReplyFailure& e) { place.error = e.message; });
    // Both connections must be open before the limit is fired, so that it strikes two requests
    // under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalling.accepted() == 2; }, 10000));
    EXPECT_GE(timers.fire(PlaceSearchConfig::requestLimit), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions.done() && place.done(); }, 10000));
    EXPECT_EQ(suggestions.error, noAnswerWithin(PlaceSearchConfig::requestLimit));
    EXPECT_EQ(place.error, noAnswerWithin(PlaceSearchConfig::requestLimit));
    EXPECT_EQ(suggestions.reason, noAnswerWithin(PlaceSearchConfig::requestLimit));
}

// The field ends a request a keystroke made stale: it fails at once, for nobody to show or log.
TEST_F(PlaceApiProviderTest, ACancelledRequestFailsWithoutAReasonOrALogLine)
{
    // This server never completes a reply, so no answer can arrive ahead of the cancel.
    test::StallingServer stalling;
    PlaceApiProvider api(&client, User::uuid(), QStringLiteral("hu_HU"), kKey, stalling.url());
    Outcome out;
    const PlaceApiProvider::Request request = api.fetchSuggestions(
        QStringLiteral("Bud"), [&](const QList<Suggestion>& s) { out.suggestions = s; },
        [&](const ReplyFailure& e) { out.error = e.message; out.reason = e.reason; });
    ASSERT_TRUE(request);
    cancelReply(request);
    // Cancelling still runs the failure callback, so a caller waiting for an end gets one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.done(); }, 10000));
    EXPECT_EQ(out.error, cancelledText);
    EXPECT_TRUE(out.reason.isEmpty());
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("Place search failed"))) << log.join('\n').toStdString();
}

TEST(PlaceReplyText, IsDecodedByItsCharset)
{
    // In Latin-1 é is the byte E9 and á is E1. Each escape is followed by a letter that is no
    // hexadecimal digit; one from a to f would be swallowed into the escape.
    const QByteArray latin1 = "Sz\xe9kesfeh\xe9rv\xe1r";
    EXPECT_EQ(PlaceApiProvider::decodeBody(latin1, "text/plain; charset=ISO-8859-1"), QStringLiteral("Székesfehérvár"));
    EXPECT_EQ(PlaceApiProvider::decodeBody(QStringLiteral("Székesfehérvár").toUtf8(), "application/json"),
              QStringLiteral("Székesfehérvár"));
    // No charset is named and the bytes are not valid UTF-8: E9 opens a three-byte sequence, but a
    // plain k follows. The text must then be read as Latin-1.
    EXPECT_EQ(PlaceApiProvider::decodeBody(latin1, "text/plain"), QStringLiteral("Székesfehérvár"));
}

TEST(PlaceTimeZone, StoredNameElseTheZoneAtTheCoordinates)
{
    // Longitude comes first, then latitude. The point lies in Budapest while the stored zone is
    // Vienna's, so the result shows that the stored name wins over the coordinates.
    EXPECT_EQ((Place{19.04, 47.5, {}, {}, QStringLiteral("Europe/Vienna")}).toTimeZoneName(), QStringLiteral("Europe/Vienna"));
    EXPECT_EQ((Place{19.04, 47.5, {}, {}, {}}).toTimeZoneName(), QStringLiteral("Europe/Budapest"));
    // With neither a stored name nor coordinates the answer is still a usable zone name, not an
    // empty string.
    EXPECT_EQ(Place{}.toTimeZoneName(), QStringLiteral("Etc/GMT"));
}
