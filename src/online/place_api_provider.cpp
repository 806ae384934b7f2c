/*
 * Asks a places web service for suggestions and for the details of one place, and turns the JSON
 * answers into Suggestion and Place values. Both public requests go through the template get,
 * which builds the address, starts the request and has whenReplyFinished deliver the outcome. A
 * good body is decoded by its charset, parsed by the static parser given to get, and passed to
 * done. Each failure gets a message with the query and key removed, and unless the request was
 * cancelled, a line for the user that depends on the kind of failure.
 */
#include "online/place_api_provider.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "online/http_reply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringDecoder>

namespace orvelle {

namespace {

// Doubles as a marker: get compares failure messages with this text to recognise an HTTP status
// other than 200, so it must stay distinct from other failure texts.
const QString kFailedToFetch = QStringLiteral("Failed to fetch suggestion");

// The service answered, and its status was not the one asked for (a refused key, a quota).
class ServiceRefusal : public Error {
public:
    using Error::Error;
};

// The three reasons are functions, not constants, so the language is picked when the failure
// happens.
QString refusedReason()
{
    return Texts::pick(QStringLiteral("A helykereső szolgáltatás elutasította a kérést."),
                       QStringLiteral("The place search service refused the request."));
}

QString httpErrorReason()
{
    return Texts::pick(QStringLiteral("A helykereső szolgáltatás hibával válaszolt."),
                       QStringLiteral("The place search service answered with an error."));
}

// Also the fallback for failures that arrive with no reason and are neither a cancellation nor an
// HTTP status.
QString unreadableReason()
{
    return Texts::pick(QStringLiteral("A helykereső szolgáltatás válasza nem olvasható."),
                       QStringLiteral("The place search service's answer could not be read."));
}

// Rejects valid JSON such as a list up front, with a clearer message than a later member access
// would give.
Json parseObject(const QByteArray& utf8Json)
{
    Json reply = parseJsonBytes(utf8Json);
    if (!reply.is_object())
        throw Error(QStringLiteral("The reply is not a JSON object"));
    return reply;
}

// A value that is not a string, null included, throws Json::exception, which both parsers turn
// into Error.
QString text(const Json& value) { return fromStd(value.get<std::string>()); }

// Entries that are not strings are skipped, but a component without "types" throws and fails the
// whole reply.
bool hasType(const Json& component, const char* type)
{
    for (const Json& t : component.at("types"))
        if (t.is_string() && t.get<std::string>() == type)
            return true;
    return false;
}

// Null becomes an empty optional rather than 0, since 0 is a real latitude or longitude. A value
// that is neither null nor a number throws.
std::optional<double> coordinate(const Json& location, const char* key)
{
    const Json& value = json::member(location, key);
    return value.is_null() ? std::nullopt : std::optional<double>(value.get<double>());
}

} // namespace

PlaceSearchConfig PlaceSearchConfig::fromPreferences(const QSettings& preferences)
{
    PlaceSearchConfig config;
    // A blank host leaves the default in place, while a blank key is kept as an empty one.
    const QString host = preferences.value(hostKey).toString().trimmed();
    if (!host.isEmpty())
        config.host = QUrl(host);
    config.key = preferences.value(keyKey).toString().trimmed();
    return config;
}

PlaceApiProvider::PlaceApiProvider(QNetworkAccessManager* client, QString sessionToken,
                                   QString language, QString key, QUrl host, QObject* parent,
                                   std::chrono::milliseconds limit, ReplyTimers timers)
    : QObject(parent), m_client(client), m_sessionToken(std::move(sessionToken)),
      m_language(std::move(language)), m_key(std::move(key)), m_host(std::move(host)), m_limit(limit),
      m_timers(std::move(timers))
{
}

// The session token is the one given at construction, so suggestion and detail requests from one
// provider share it.
PlaceApiProvider::Request PlaceApiProvider::fetchSuggestions(const QString& input, SuggestionsDone done, Failed failed)
{
    return get<QList<Suggestion>>(QStringLiteral("/maps/api/place/autocomplete/json"),
                                  {{QStringLiteral("input"), input},
                                   {QStringLiteral("types"), QStringLiteral("(cities)")},
                                   {QStringLiteral("language"), m_language},
                                   {QStringLiteral("key"), m_key},
                                   {QStringLiteral("sessiontoken"), m_sessionToken}},
                                  &PlaceApiProvider::parseSuggestions, std::move(done), std::move(failed));
}

PlaceApiProvider::Request PlaceApiProvider::getPlaceDetailFromId(const QString& placeId, PlaceDone done, Failed failed)
{
    return get<Place>(QStringLiteral("/maps/api/place/details/json"),
                      {{QStringLiteral("place_id"), placeId},
                       {QStringLiteral("fields"), QStringLiteral("address_component,name,geometry")},
                       {QStringLiteral("language"), m_language},
                       {QStringLiteral("key"), m_key},
                       {QStringLiteral("sessiontoken"), m_sessionToken}},
                      &PlaceApiProvider::parsePlace, std::move(done), std::move(failed));
}

QList<Suggestion> PlaceApiProvider::parseSuggestions(const QByteArray& utf8Json)
{
    // JSON faults leave as Error, so callers need not know the JSON library. ServiceRefusal passes
    // through unchanged, which get relies on to choose the reason.
    try {
        const Json reply = parseObject(utf8Json);
        const std::string status = reply.at("status").get<std::string>();
        // The list then holds one blank entry, unlike "OK" with no predictions, which gives an
        // empty list.
        if (status == "ZERO_RESULTS")
            return {Suggestion{}};
        if (status != "OK")
            throw ServiceRefusal(json::textOrEmpty(reply, "error_message"));
        QList<Suggestion> suggestions;
        for (const Json& prediction : reply.at("predictions")) {
            const Json& formatting = prediction.at("structured_formatting");
            // All three texts are required: one prediction lacking any of them fails the reply,
            // and no partial list is returned.
            suggestions.append(Suggestion{text(prediction.at("place_id")),
                                          text(formatting.at("main_text")),
                                          text(formatting.at("secondary_text")), QString()});
        }
        return suggestions;
    } catch (const Json::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

Place PlaceApiProvider::parsePlace(const QByteArray& utf8Json)
{
    try {
        const Json reply = parseObject(utf8Json);
        // Every other status is a refusal here, "ZERO_RESULTS" included, unlike in
        // parseSuggestions.
        if (reply.at("status").get<std::string>() != "OK")
            throw ServiceRefusal(json::textOrEmpty(reply, "error_message"));
        const Json& result = reply.at("result");
        const Json& components = result.at("address_components");
        // Looping over a JSON null would simply run zero times, so without this test a null list
        // would pass as a place with no components.
        if (!components.is_array())
            throw Error(QStringLiteral("\"address_components\" is not a list"));
        Place place;
        const auto geometry = result.find("geometry");
        // Geometry is optional: without a location both coordinates are left as Place initialises
        // them. Each is read on its own, so one may be set without the other.
        if (geometry != result.end() && geometry->contains("location")) {
            const Json& location = geometry->at("location");
            place.lat = coordinate(location, "lat");
            place.lng = coordinate(location, "lng");
        }
        // Must come before the loop, so that a locality can replace it: a result named "Old Town"
        // with the locality "Budapest" ends as "Budapest". With no locality, the result's name
        // stays.
        if (const Json& name = json::member(result, "name"); !name.is_null())
            place.name = text(name);
        for (const Json& component : components) {
            if (hasType(component, "country"))
                place.country = text(component.at("long_name"));
            if (hasType(component, "locality"))
                place.name = text(component.at("long_name"));
        }
        return place;
    } catch (const Json::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

QString PlaceApiProvider::decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        // The parameter name matches in any case, and quotes around the value are dropped:
        // charset="UTF-8" gives UTF-8. If it is repeated, the last one counts.
        if (part.toLower().startsWith("charset="))
            charset = part.mid(8).trimmed().replace('"', QByteArray());
    }
    // The JSON default applies only when no charset is named. application/json with an unknown
    // charset therefore falls through to Latin-1, not UTF-8.
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    } else if (mime == "application/json") {
        return QString::fromUtf8(body);
    }
    // Latin-1 maps every byte to a character, so this last resort cannot fail.
    return QString::fromLatin1(body);
}

QByteArray PlaceApiProvider::encodeQuery(const QList<std::pair<QString, QString>>& parameters)
{
    QByteArray query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        // The separators added here are the only bare "&" and "=" in the result: input with the
        // value a&b=c becomes input=a%26b%3Dc.
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

QString PlaceApiProvider::redact(QString text, const QUrl& url) const
{
    const QString bare = url.toString(QUrl::RemoveQuery);
    // Whole addresses go first, in both the encoded and the readable form, as a message may quote
    // either. Replacing the key first would alter the quoted address, which would then no longer
    // match and would keep the rest of its query, the typed text included.
    text.replace(url.toString(QUrl::FullyEncoded), bare);
    text.replace(url.toString(), bare);
    // Replacing an empty string would insert "[key]" around every character of the text.
    if (!m_key.isEmpty()) {
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(m_key)), QStringLiteral("[key]"));
        text.replace(m_key, QStringLiteral("[key]"));
    }
    return text;
}

template <typename T>
PlaceApiProvider::Request PlaceApiProvider::get(const QString& path, const QList<std::pair<QString, QString>>& parameters,
                                                T (*parse)(const QByteArray&), std::function<void(const T&)> done,
                                                Failed failed)
{
    // The path replaces any path the configured host has.
    QUrl url = m_host;
    url.setPath(path);
    // The parameters are percent-encoded already, so strict mode has nothing to correct in them.
    url.setQuery(QString::fromLatin1(encodeQuery(parameters)), QUrl::StrictMode);

    QNetworkRequest request(url);
    // A redirect never carries the key to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // The handlers are attached below before control returns to the event loop.
    QNetworkReply* reply = m_client->get(request);

    // Every failure of a request passes through here, so the log and the caller both get the
    // redacted message. The address is captured by value because redact needs exactly the one that
    // was sent.
    auto fail = [this, failed, url](const ReplyFailure& failure) {
        const QString safe = redact(failure.message, url);
        // Ended by the caller for a newer request: nothing failed.
        if (failure.message != cancelledText)
            qCWarning(lcOnline).noquote() << QStringLiteral("Place search failed: ") + safe;
        if (failed)
            failed({safe, failure.reason});
    };
    whenReplyFinished(
        reply, this, kFailedToFetch,
        [parse, done = std::move(done), fail](const QByteArray& body, const QByteArray& contentType) {
            // Holds the result outside the try, so that done runs after it and an exception from
            // done is not reported as an unreadable answer.
            std::optional<T> value;
            // ServiceRefusal must be caught first: it is also a std::exception, and the general
            // handler would call a refusal unreadable.
            try {
                value = parse(decodeBody(body, contentType).toUtf8());
            } catch (const ServiceRefusal& e) {
                fail({e.message(), refusedReason()});
                return;
            } catch (const std::exception& e) {
                fail({QString::fromUtf8(e.what()), unreadableReason()});
                return;
            }
            done(*value);
        },
        [fail](const ReplyFailure& failure) {
            // A reason already set, such as no answer in time, is kept, and a cancellation goes on
            // with its empty reason. Only the remaining failures get a reason chosen from their
            // message.
            if (!failure.reason.isEmpty() || failure.message == cancelledText)
                fail(failure);
            else if (failure.message == kFailedToFetch)
                fail({failure.message, httpErrorReason()}); // an HTTP status other than 200
            else
                fail({failure.message, unreadableReason()});
        },
        ReplyLimits{.idle = m_limit, .whole = m_limit, .timers = m_timers});
    return reply;
}

} // namespace orvelle
