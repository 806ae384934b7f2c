#pragma once
// The client of the vendor's account and sync service: the sign-in and the chart exchange.
#include "core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSettings;

namespace orvelle {

// Where the vendor's service lives: the preference "vendorHost" (the update check reads the same
// host). Only HTTPS is accepted, or plain HTTP to the loopback address.
struct OrvelApiConfig {
    static inline const QString hostKey = QStringLiteral("vendorHost");
    static QUrl defaultHost() { return QUrl(QStringLiteral("https://orvelle.app")); }
    static QUrl fromPreferences(const QSettings& preferences);
    static bool acceptable(const QUrl& host);
};

class OrvelApiProvider : public QObject {
    Q_OBJECT
public:
    // The failure's message; empty when the service refused without one. Never holds the
    // password, the token or the form body.
    using Failed = std::function<void(const QString& message)>;

    // The client belongs to the caller and must outlive the provider. Answers arrive on the
    // provider's thread after the call returns; none arrives once the provider is gone.
    explicit OrvelApiProvider(QNetworkAccessManager* client, QUrl host = OrvelApiConfig::defaultHost(),
                              QObject* parent = nullptr);

    // POST "/rest/app/authenticate" with email and password; the whole reply when its
    // result code is 0, else the service's message as the failure.
    void authenticate(const QString& email, const QString& password, std::function<void(const Json&)> done,
                      Failed failed);
    // POST "/rest/sync/horoscopes/zip" uploading the zip file; the reply body, possibly empty.
    void horoscopesZip(const std::optional<QDateTime>& after, const QString& file,
                       std::function<void(const QByteArray&)> done, Failed failed);

    // Form body with every value percent-encoded on its own ("+", "&" and "=" included).
    static QByteArray formBody(const QList<std::pair<QString, QString>>& fields);
    // Whole seconds since the epoch, halves away from zero; empty without a moment.
    static QString afterField(const std::optional<QDateTime>& after);
    // The sign-in reply judged: the object when its result code is 0 (number or "0"); else an
    // Error with the service's message.
    static Json checkAuthenticationReply(const QByteArray& body, const QByteArray& contentType);

    static inline const QString fetchFailed = QStringLiteral("Failed to fetch Orvel API");

private:
    QNetworkRequest request(const QString& path) const;
    // Reads the reply once it finished; redirects are not followed.
    void finish(QNetworkReply* reply, std::function<void(const QByteArray& body, const QByteArray& type)> onBody,
                Failed failed);

    QNetworkAccessManager* m_client;
    QUrl m_host;
};

} // namespace orvelle
