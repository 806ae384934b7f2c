#pragma once
// The client of the Places web service: settlement suggestions for typed text, and the place
// behind a chosen suggestion.
#include "core/place.h"
#include "online/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QSettings;

namespace orvelle {

// Where the service lives and the installation's key: preferences "placeSearch.host" and
// "placeSearch.key". The key is never part of the program.
struct PlaceSearchConfig {
    static inline const QString hostKey = QStringLiteral("placeSearch.host");
    static inline const QString keyKey = QStringLiteral("placeSearch.key");
    static QUrl defaultHost() { return QUrl(QStringLiteral("https://maps.googleapis.com")); }

    QUrl host = defaultHost();
    QString key;
    // How long a request may go without a byte, and take in all: a suggestion later than that
    // answers text typed long ago.
    static constexpr std::chrono::milliseconds requestLimit{30000};

    static PlaceSearchConfig fromPreferences(const QSettings& preferences);
};

class PlaceApiProvider : public QObject {
    Q_OBJECT
public:
    using SuggestionsDone = std::function<void(const QList<Suggestion>&)>;
    using PlaceDone = std::function<void(const Place&)>;
    // The failure. Its message, for the log: the service's "error_message", "Failed to fetch
    // suggestion" for an HTTP status other than 200, the network error, the decoding fault, or
    // the bound the request met. Its reason, a line for the user in the current language that
    // says which of these happened and never quotes the service, the address or the key; empty
    // only for a request the caller cancelled.
    using Failed = std::function<void(const ReplyFailure&)>;
    // A request under way, to be ended with cancelReply (it then fails with cancelledText);
    // null once it has ended.
    using Request = QPointer<QNetworkReply>;

    // The client belongs to the caller and must outlive the provider. Answers arrive on the
    // provider's thread after the call returns; none arrives once the provider is gone.
    // A request fails when it moves no byte for `limit`, and when it has not ended `limit` after
    // it began; timers: those of these bounds (none: Qt's).
    PlaceApiProvider(QNetworkAccessManager* client, QString sessionToken, QString language,
                     QString key, QUrl host = PlaceSearchConfig::defaultHost(),
                     QObject* parent = nullptr,
                     std::chrono::milliseconds limit = PlaceSearchConfig::requestLimit, ReplyTimers timers = {});

    // "/maps/api/place/autocomplete/json" with input, types=(cities), language, key and
    // sessiontoken. "OK": a suggestion per prediction; "ZERO_RESULTS": one blank suggestion.
    Request fetchSuggestions(const QString& input, SuggestionsDone done, Failed failed);
    // "/maps/api/place/details/json" with place_id, fields, language, key and sessiontoken.
    // The locality's long name wins over the result's name; no zone name.
    Request getPlaceDetailFromId(const QString& placeId, PlaceDone done, Failed failed);

    // Reply bodies, decoded already; a malformed one throws Error with the decoding fault.
    static QList<Suggestion> parseSuggestions(const QByteArray& utf8Json);
    static Place parsePlace(const QByteArray& utf8Json);
    // Reply text by the charset its content type names: JSON without one is UTF-8, anything
    // else without a known one ISO-8859-1.
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);

    // Every value percent-encoded as a query component (only unreserved characters stay), so
    // no value can add or change a parameter.
    static QByteArray encodeQuery(const QList<std::pair<QString, QString>>& parameters);

private:
    // The text with the request's query and the key taken out: Qt's network errors quote the
    // whole address.
    QString redact(QString text, const QUrl& url) const;

    // The reply body read by `parse` (on failure: the service's refusal or the decoding fault)
    // and handed to `done`.
    template <typename T>
    Request get(const QString& path, const QList<std::pair<QString, QString>>& parameters,
                T (*parse)(const QByteArray&), std::function<void(const T&)> done, Failed failed);

    QNetworkAccessManager* m_client;
    QString m_sessionToken;
    QString m_language;
    QString m_key;
    QUrl m_host;
    std::chrono::milliseconds m_limit;
    ReplyTimers m_timers;
};

} // namespace orvelle
