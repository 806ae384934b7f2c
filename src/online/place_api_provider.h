#pragma once
// The client of the Places web service: settlement suggestions for typed text, and the place
// behind a chosen suggestion.
#include "core/place.h"
#include "online/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QObject>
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
    // The failure's message: the service's "error_message", "Failed to fetch suggestion" for an
    // HTTP status other than 200, the network error, or the bound the request met. It never
    // holds the key.
    using Failed = std::function<void(const QString&)>;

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
    void fetchSuggestions(const QString& input, SuggestionsDone done, Failed failed);
    // "/maps/api/place/details/json" with place_id, fields, language, key and sessiontoken.
    // The locality's long name wins over the result's name; no zone name.
    void getPlaceDetailFromId(const QString& placeId, PlaceDone done, Failed failed);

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

    void get(const QString& path, const QList<std::pair<QString, QString>>& parameters,
             std::function<void(const QByteArray&)> onBody, Failed failed);

    QNetworkAccessManager* m_client;
    QString m_sessionToken;
    QString m_language;
    QString m_key;
    QUrl m_host;
    std::chrono::milliseconds m_limit;
    ReplyTimers m_timers;
};

} // namespace orvelle
