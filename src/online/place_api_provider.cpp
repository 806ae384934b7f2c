#include "online/place_api_provider.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "online/http_reply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringDecoder>

namespace orvelle {

namespace {

const QString kFailedToFetch = QStringLiteral("Failed to fetch suggestion");

Json parseObject(const QByteArray& utf8Json)
{
    Json reply = parseJsonBytes(utf8Json);
    if (!reply.is_object())
        throw Error(QStringLiteral("The reply is not a JSON object"));
    return reply;
}

QString text(const Json& value) { return fromStd(value.get<std::string>()); }

bool hasType(const Json& component, const char* type)
{
    for (const Json& t : component.at("types"))
        if (t.is_string() && t.get<std::string>() == type)
            return true;
    return false;
}

std::optional<double> coordinate(const Json& location, const char* key)
{
    const Json& value = json::member(location, key);
    return value.is_null() ? std::nullopt : std::optional<double>(value.get<double>());
}

} // namespace

PlaceSearchConfig PlaceSearchConfig::fromPreferences(const QSettings& preferences)
{
    PlaceSearchConfig config;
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

void PlaceApiProvider::fetchSuggestions(const QString& input, SuggestionsDone done, Failed failed)
{
    get(QStringLiteral("/maps/api/place/autocomplete/json"),
        {{QStringLiteral("input"), input},
         {QStringLiteral("types"), QStringLiteral("(cities)")},
         {QStringLiteral("language"), m_language},
         {QStringLiteral("key"), m_key},
         {QStringLiteral("sessiontoken"), m_sessionToken}},
        [done](const QByteArray& body) { done(parseSuggestions(body)); }, std::move(failed));
}

void PlaceApiProvider::getPlaceDetailFromId(const QString& placeId, PlaceDone done, Failed failed)
{
    get(QStringLiteral("/maps/api/place/details/json"),
        {{QStringLiteral("place_id"), placeId},
         {QStringLiteral("fields"), QStringLiteral("address_component,name,geometry")},
         {QStringLiteral("language"), m_language},
         {QStringLiteral("key"), m_key},
         {QStringLiteral("sessiontoken"), m_sessionToken}},
        [done](const QByteArray& body) { done(parsePlace(body)); }, std::move(failed));
}

QList<Suggestion> PlaceApiProvider::parseSuggestions(const QByteArray& utf8Json)
{
    try {
        const Json reply = parseObject(utf8Json);
        const std::string status = reply.at("status").get<std::string>();
        if (status == "ZERO_RESULTS")
            return {Suggestion{}};
        if (status != "OK")
            throw Error(json::textOrEmpty(reply, "error_message"));
        QList<Suggestion> suggestions;
        for (const Json& prediction : reply.at("predictions")) {
            const Json& formatting = prediction.at("structured_formatting");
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
        if (reply.at("status").get<std::string>() != "OK")
            throw Error(json::textOrEmpty(reply, "error_message"));
        const Json& result = reply.at("result");
        const Json& components = result.at("address_components");
        if (!components.is_array())
            throw Error(QStringLiteral("\"address_components\" is not a list"));
        Place place;
        const auto geometry = result.find("geometry");
        if (geometry != result.end() && geometry->contains("location")) {
            const Json& location = geometry->at("location");
            place.lat = coordinate(location, "lat");
            place.lng = coordinate(location, "lng");
        }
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
        if (part.toLower().startsWith("charset="))
            charset = part.mid(8).trimmed().replace('"', QByteArray());
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    } else if (mime == "application/json") {
        return QString::fromUtf8(body);
    }
    return QString::fromLatin1(body);
}

QByteArray PlaceApiProvider::encodeQuery(const QList<std::pair<QString, QString>>& parameters)
{
    QByteArray query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

QString PlaceApiProvider::redact(QString text, const QUrl& url) const
{
    const QString bare = url.toString(QUrl::RemoveQuery);
    text.replace(url.toString(QUrl::FullyEncoded), bare);
    text.replace(url.toString(), bare);
    if (!m_key.isEmpty()) {
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(m_key)), QStringLiteral("[key]"));
        text.replace(m_key, QStringLiteral("[key]"));
    }
    return text;
}

void PlaceApiProvider::get(const QString& path, const QList<std::pair<QString, QString>>& parameters,
                           std::function<void(const QByteArray&)> onBody, Failed failed)
{
    QUrl url = m_host;
    url.setPath(path);
    url.setQuery(QString::fromLatin1(encodeQuery(parameters)), QUrl::StrictMode);

    QNetworkRequest request(url);
    // A redirect never carries the key to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_client->get(request);

    auto fail = [this, failed, url](const QString& message) {
        const QString safe = redact(message, url);
        qCWarning(lcOnline).noquote() << QStringLiteral("Place search failed: ") + safe;
        if (failed)
            failed(safe);
    };
    whenReplyFinished(
        reply, this, kFailedToFetch,
        [onBody = std::move(onBody)](const QByteArray& body, const QByteArray& contentType) {
            onBody(decodeBody(body, contentType).toUtf8());
        },
        [fail](const ReplyFailure& failure) { fail(failure.message); },
        ReplyLimits{.idle = m_limit, .whole = m_limit, .timers = m_timers});
}

} // namespace orvelle
