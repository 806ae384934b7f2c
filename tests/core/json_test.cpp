#include "core/json.h"

#include <gtest/gtest.h>

using namespace orvelle;

TEST(Json, KeepsKeyOrderAndWritesRealsAsReals)
{
    Json j;
    j["z"] = 220.0;
    j["a"] = 19;
    EXPECT_EQ(jsonText(j), QStringLiteral("{\"z\":220.0,\"a\":19}"));
}

TEST(Json, StrictReadersNameTheKey)
{
    const Json j = parseJson(QStringLiteral("{\"lat\":47,\"lng\":19.5,\"name\":\"Győr\"}"));
    EXPECT_DOUBLE_EQ(json::real(j, "lng"), 19.5);
    EXPECT_DOUBLE_EQ(json::number(j, "lat"), 47.0);
    EXPECT_EQ(json::string(j, "name"), QStringLiteral("Győr"));
    try {
        json::real(j, "lat");
        FAIL() << "an integer was taken for a real";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("lat"))) << e.what();
    }
    EXPECT_THROW(json::string(j, "missing"), Error);
    EXPECT_THROW(parseJson(QStringLiteral("{not json")), Error);
}

// Text that is well formed but holds a number no double can carry is refused as bad JSON too,
// not with the parser's own exception.
TEST(Json, NumberBeyondADoubleIsAnError)
{
    for (const char* text : {"{\"timezoneOffset\":-5E960}", "[1E999]", "1e400"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseJson(QString::fromLatin1(text)), Error);
    }
}

// A key sent as null reads as absent; a present false, 0 or "" does not.
TEST(Json, FieldIsNullOnlyForAbsentOrNull)
{
    const Json j = parseJson(QStringLiteral("{\"none\":null,\"no\":false,\"zero\":0,\"empty\":\"\"}"));
    EXPECT_EQ(json::field(j, "missing"), nullptr);
    EXPECT_EQ(json::field(j, "none"), nullptr);
    for (const char* key : {"no", "zero", "empty"}) {
        SCOPED_TRACE(key);
        ASSERT_NE(json::field(j, key), nullptr);
        EXPECT_EQ(json::field(j, key), &j.at(key));
    }
    EXPECT_EQ(json::field(Json::array({1}), "no"), nullptr);
    EXPECT_EQ(json::field(Json(), "no"), nullptr);
}
