/*
 * Signs in to a web service and exchanges a zip file with it, over one shared network client. A
 * call first builds its request, which throws when the host is not acceptable, then posts a form
 * and hands the reply to watch, where the idle, total and size bounds are applied. Failures met
 * before anything is sent are queued, so they reach the caller after the call returns, just as a
 * reply's failure does. The list of watched replies lets cancel end those under way, and the id
 * and token come from useAccount if it was called, else from the User statics read at each
 * request.
 */
#include "online/orvel_api_provider.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "online/http_reply.h"
#include "online/place_api_provider.h"
#include "online/user.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <cmath>

namespace orvelle {

namespace {

// The name goes between the quotes unescaped, so it must hold no quote or line break; the callers
// here pass plain literals.
QHttpPart textPart(const QByteArray& name, const QByteArray& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
    part.setBody(value);
    return part;
}

} // namespace

QUrl OrvelApiConfig::fromPreferences(const QSettings& preferences)
{
    // A preference of blanks counts as unset and gives the default host. Other text is returned as
    // it parses, unchecked here: request() applies acceptable() before using it.
    const QString host = preferences.value(hostKey).toString().trimmed();
    return host.isEmpty() ? defaultHost() : QUrl(host);
}

bool OrvelApiConfig::acceptable(const QUrl& host)
{
    if (!host.isValid() || host.host().isEmpty())
        return false;
    if (host.scheme() == QLatin1String("https"))
        return true;
    return host.scheme() == QLatin1String("http") &&
           (host.host() == QLatin1String("127.0.0.1") || host.host() == QLatin1String("localhost") ||
            host.host() == QLatin1String("::1"));
}

OrvelApiProvider::OrvelApiProvider(QNetworkAccessManager* client, QUrl host, QObject* parent,
                                   std::chrono::milliseconds timeout, ReplyTimers timers)
    : QObject(parent), m_client(client), m_host(std::move(host)), m_timeout(timeout), m_timers(std::move(timers))
{
}

void OrvelApiProvider::useAccount(int id, const QString& token) { m_account = {id, token}; }

void OrvelApiProvider::cancel()
{
    // The member list is emptied before the first cancel, so the loop walks a list of its own and
    // a request started meanwhile through watch() cannot change it.
    for (const QPointer<QNetworkReply>& reply : std::exchange(m_replies, {}))
        cancelReply(reply);
}

// The same encoding as a query string: a space becomes %20 and a plus %2B, so "a+b" in the field
// email is sent as email=a%2Bb.
QByteArray OrvelApiProvider::formBody(const QList<std::pair<QString, QString>>& fields)
{
    return PlaceApiProvider::encodeQuery(fields);
}

QString OrvelApiProvider::afterField(const std::optional<QDateTime>& after)
{
    if (!after || !after->isValid())
        return QString();
    // 1499 ms gives "1", 1500 ms gives "2" and -1500 ms gives "-2".
    return QString::number(qint64(std::llround(double(after->toMSecsSinceEpoch()) / 1000.0)));
}

// The body is decoded by its charset and turned back into UTF-8 for the parser. Each fault is
// thrown, a missing "result" by at() itself, and whenReplyFinished passes the exception's message
// to the failure callback.
Json OrvelApiProvider::checkAuthenticationReply(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray utf8 = PlaceApiProvider::decodeBody(body, contentType).toUtf8();
    const Json reply = parseJsonBytes(utf8);
    if (!reply.is_object())
        throw Error(QStringLiteral("The sign-in reply is not a JSON object"));
    const Json& result = reply.at("result");
    if (!result.is_object())
        throw Error(QStringLiteral("The sign-in reply holds no result object"));
    // The type is tested before the value is read, so 0 and 0.0 pass, while "0", true, null or a
    // missing code count as a refusal.
    const auto code = result.find("code");
    const bool ok = code != result.end() && code->is_number() && code->get<double>() == 0.0;
    if (!ok) {
        // A null message gives an empty error text, a string is used as it is, and any other JSON
        // value is written out as JSON.
        const Json& message = json::member(result, "message");
        throw Error(message.is_null() ? QString()
                                      : (message.is_string() ? fromStd(message.get<std::string>()) : jsonText(message)));
    }
    return reply;
}

// Throws on an unacceptable host, before the id or token is put on a request, so callers must
// catch it and report through failLater.
QNetworkRequest OrvelApiProvider::request(const QString& path) const
{
    if (!OrvelApiConfig::acceptable(m_host))
        throw Error(QStringLiteral("The vendor's service must be reached over HTTPS"));
    QUrl url = m_host;
    // Replaces whatever path the configured host carries; a base path in the preference does not
    // survive.
    url.setPath(path);
    QNetworkRequest request(url);
    // A redirect is a failure: the password and the token never travel further.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("X-Orvel-User-Id", QByteArray::number(m_account ? m_account->first : User::id));
    // Sent even when empty (signed out); a null value would drop the header.
    QByteArray token = (m_account ? m_account->second : User::token).toUtf8();
    if (token.isNull())
        token = QByteArray("");
    request.setRawHeader("X-Orvel-Token", token);
    return request;
}

void OrvelApiProvider::finish(QNetworkReply* reply,
                              std::function<void(const QByteArray& body, const QByteArray& type)> onBody,
                              Failed failed, ReplyLimits limits)
{
    watch(reply, nullptr, std::move(onBody), std::move(failed), std::move(limits));
}

void OrvelApiProvider::watch(QNetworkReply* reply, QIODevice* saveTo,
                             std::function<void(const QByteArray& body, const QByteArray& type)> onBody, Failed failed,
                             ReplyLimits limits)
{
    // Pointers to deleted replies have turned null; dropping them here keeps the list from growing
    // with every request.
    m_replies.removeAll(nullptr);
    m_replies.append(reply);
    // Overwrites any timers the caller put in the limits, so each request uses those given to the
    // constructor.
    limits.timers = m_timers;
    // Lets callers pass an empty failure callback.
    auto onFailure = [failed](const ReplyFailure& failure) {
        if (failed)
            failed(failure);
    };
    // Qt's network text quotes the address, which holds no secret here (no query).
    if (saveTo)
        whenReplySaved(
            reply, this, fetchFailed, saveTo, [onBody] { onBody(QByteArray(), QByteArray()); }, onFailure, limits);
    else
        whenReplyFinished(reply, this, fetchFailed, std::move(onBody), onFailure, limits);
}

void OrvelApiProvider::failLater(const Failed& failed, const QString& message)
{
    // Queued on this object: the callback runs from the event loop of the provider's thread, and
    // is dropped if the provider is destroyed first.
    QMetaObject::invokeMethod(
        this, [failed, message] { if (failed) failed({message, QString()}); }, Qt::QueuedConnection);
}

void OrvelApiProvider::authenticate(const QString& email, const QString& password,
                                    std::function<void(const Json&)> done, Failed failed)
{
    QNetworkRequest req;
    try {
        // Comes before the form body is built, so the password is not encoded for a host that is
        // refused.
        req = request(QStringLiteral("/rest/app/authenticate"));
    } catch (const std::exception& e) {
        failLater(failed, QString::fromUtf8(e.what()));
        return;
    }
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    const QByteArray body = formBody({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    QNetworkReply* reply = m_client->post(req, body);
    finish(
        reply,
        [done](const QByteArray& bytes, const QByteArray& type) {
            // Throws when the sign-in was refused, so done sees only accepted replies and the
            // refusal goes to failed.
            const Json object = checkAuthenticationReply(bytes, type);
            if (done)
                done(object);
        },
        std::move(failed), ReplyLimits{.idle = m_timeout, .whole = m_timeout});
}

void OrvelApiProvider::horoscopesZip(const std::optional<QDateTime>& after, const QString& file,
                                     const QString& replyFile, std::function<void()> done, Failed failed)
{
    QNetworkRequest req;
    try {
        req = request(QStringLiteral("/rest/sync/horoscopes/zip"));
    } catch (const std::exception& e) {
        failLater(failed, QString::fromUtf8(e.what()));
        return;
    }
    // Until the post, both files belong to this function and each early return must delete what it
    // has opened. Afterwards they hang from the reply and go with it.
    auto* upload = new QFile(file);
    if (!upload->open(QIODevice::ReadOnly)) {
        delete upload;
        failLater(failed, QStringLiteral("Cannot read the upload file"));
        return;
    }
    // Opening truncates the file before anything is sent, so its earlier content is lost even if
    // the request then fails.
    auto* saved = new QFile(replyFile);
    // Unbuffered: a full disk shows at the write that meets it, not at a close nobody checks.
    if (!saved->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // The error text must be taken before the file object that holds it is deleted.
        const QString why = saved->errorString();
        delete saved;
        delete upload;
        failLater(failed, QStringLiteral("Cannot write the reply file: ") + why);
        return;
    }
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Without a moment the field is still sent, with an empty value.
    multi->append(textPart("after", afterField(after).toUtf8()));
    multi->append(textPart("filters", QUrl::toPercentEncoding(QStringLiteral("null"))));
    QHttpPart filePart;
    // Only the last part of the path is sent. A quote would end the quoted file name early, so
    // a"b.zip is sent as a%22b.zip.
    const QByteArray fileName = QFileInfo(file).fileName().toUtf8().replace('"', "%22");
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"horoscopes\"; filename=\"") + fileName + '"');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    filePart.setHeader(QNetworkRequest::ContentLengthHeader, upload->size());
    // The part reads from the device while the upload runs and does not own it, so the open file
    // must live as long as the multipart body, which becomes its parent below.
    filePart.setBodyDevice(upload);
    multi->append(filePart);
    upload->setParent(multi);

    QNetworkReply* reply = m_client->post(req, multi);
    // The body is read after post() has returned, so it may go no earlier than the reply.
    multi->setParent(reply);
    saved->setParent(reply);
    // The upload ends with the provider, as its answer does.
    connect(this, &QObject::destroyed, reply, &QNetworkReply::abort);
    // Abort makes the reply emit finished. The reply is its own receiver here, so it is deleted,
    // with the body and both files, even after the provider has gone.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // A large upload may take long as long as it moves, but not for ever: a peer sending a byte
    // now and then would hold the run, and every run queued behind it, for good.
    watch(
        reply, saved, [done](const QByteArray&, const QByteArray&) { if (done) done(); }, std::move(failed),
        ReplyLimits{.idle = m_timeout, .whole = OrvelApiConfig::exchangeLimit, .maxBody = maxExchangeBytes});
}

} // namespace orvelle
