#pragma once
// The client of the vendor's account and sync service: the sign-in and the chart exchange.
#include "core/json_fwd.h"
#include "online/http_reply.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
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
    // How long a request may go without a byte either way; a sign-in also ends this long after
    // it began.
    static constexpr std::chrono::milliseconds transferTimeout{30000};
    // How long a chart exchange may take in all, however it moves.
    static constexpr std::chrono::milliseconds exchangeLimit{std::chrono::minutes(3)};
};

class OrvelApiProvider : public QObject {
    Q_OBJECT
public:
    // The failure: its message empty when the service refused without one; never holds the
    // password, the token or the form body.
    using Failed = std::function<void(const ReplyFailure& failure)>;

    // The client belongs to the caller and must outlive the provider. Answers arrive on the
    // provider's thread after the call returns; none arrives once the provider is gone.
    // timers: those of the requests' bounds (none: Qt's).
    explicit OrvelApiProvider(QNetworkAccessManager* client, QUrl host = OrvelApiConfig::defaultHost(),
                              QObject* parent = nullptr,
                              std::chrono::milliseconds timeout = OrvelApiConfig::transferTimeout,
                              ReplyTimers timers = {});

    // POST "/rest/app/authenticate" with email and password; the whole reply when its
    // result code is 0, else the service's message as the failure.
    void authenticate(const QString& email, const QString& password, std::function<void(const Json&)> done,
                      Failed failed);
    // POST "/rest/sync/horoscopes/zip" uploading the zip file. The reply body, possibly empty,
    // is written to replyFile as it arrives (a body of any length is never held in memory); done
    // once the file holds all of it. It ends exchangeLimit after it began, however it moves.
    void horoscopesZip(const std::optional<QDateTime>& after, const QString& file, const QString& replyFile,
                       std::function<void()> done, Failed failed);

    // Ends the requests under way: each fails with cancelledText, after the call returns.
    void cancel();
    // The account the requests are sent for, taken now instead of at each request from the
    // signed-in account: a provider on a thread of its own never reads what the window's thread
    // changes.
    void useAccount(int id, const QString& token);

    // Form body with every value percent-encoded on its own ("+", "&" and "=" included).

    static QByteArray formBody(const QList<std::pair<QString, QString>>& fields);
    // Whole seconds since the epoch, halves away from zero; empty without a moment.
    static QString afterField(const std::optional<QDateTime>& after);
    // The sign-in reply judged: the object when its result code is the number 0; else (the
    // text "0" included) an Error with the service's message.
    static Json checkAuthenticationReply(const QByteArray& body, const QByteArray& contentType);

    static inline const QString fetchFailed = QStringLiteral("Failed to fetch Orvel API");
    // The largest exchange reply taken; a larger one fails while it arrives.
    static constexpr qint64 maxExchangeBytes = 256LL * 1024 * 1024;

private:
    QNetworkRequest request(const QString& path) const;
    // Reads the reply once it finished; redirects are not followed.
    void finish(QNetworkReply* reply, std::function<void(const QByteArray& body, const QByteArray& type)> onBody,
                Failed failed, ReplyLimits limits);
    // As finish; with saveTo, the body is written there as it comes and onBody gets none.
    void watch(QNetworkReply* reply, QIODevice* saveTo,
               std::function<void(const QByteArray& body, const QByteArray& type)> onBody, Failed failed,
               ReplyLimits limits);
    // Fails after the call has returned, as a reply would.
    void failLater(const Failed& failed, const QString& message);

    QNetworkAccessManager* m_client;
    QUrl m_host;
    std::chrono::milliseconds m_timeout;
    ReplyTimers m_timers;
    QList<QPointer<QNetworkReply>> m_replies;
    std::optional<std::pair<int, QString>> m_account;
};

} // namespace orvelle
