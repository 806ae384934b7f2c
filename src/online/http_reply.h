#pragma once
// The one reading of a finished reply for the online clients: no HTTP status is a network
// failure (Qt's text), a status other than 200 the client's own refusal text, and an exception
// from the body's reader its message.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QIODevice;
class QNetworkReply;

namespace orvelle {

using ReplyBody = std::function<void(const QByteArray& body, const QByteArray& contentType)>;
using ReplyFailed = std::function<void(const QString& message)>;

// Once the reply finishes, on `context`'s thread: exactly one of onBody or failed, then the
// reply is deleted. Nothing is called once `context` is gone.
void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       ReplyFailed failed);

// A one-shot timer of a request's bounds, owned by the request. A test gives its own timers and
// fires them by hand instead of waiting.
class ReplyTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts the timer, or starts it again from now.
    virtual void start(std::chrono::milliseconds interval) = 0;
signals:
    void fired();
};
// Makes a timer owned by parent; none: one of Qt's timers.
using ReplyTimers = std::function<ReplyTimer*(QObject* parent)>;

// Bounds on one request; a zero leaves that bound off.
struct ReplyLimits {
    // No byte sent or received for this long ends the request.
    std::chrono::milliseconds idle{0};
    // The request ends this long after it began, however it is going.
    std::chrono::milliseconds whole{0};
    // A reply body growing beyond this many bytes ends the request.
    qint64 maxBody = 0;
    ReplyTimers timers;
};

// Why a request failed. `message` is for the log; `reason` is set only where the user can act on
// it (no answer in time, no connection, a reply that cannot be saved) and says so in the current
// language. A service's own refusal text is never a reason.
struct ReplyFailure {
    QString message;
    QString reason;
};

// As above, with the limits: a request that runs past one is aborted and fails.
void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       std::function<void(const ReplyFailure&)> failed, ReplyLimits limits);

// As above, but the body goes to `to` (open for writing) as it arrives and is never held whole;
// `to` is closed when the reply ends, and onSaved called once it holds the whole body. A body
// that cannot be written fails the request.
void whenReplySaved(QNetworkReply* reply, const QObject* context, const QString& refused, QIODevice* to,
                    std::function<void()> onSaved, std::function<void(const ReplyFailure&)> failed,
                    ReplyLimits limits);

// "The service did not answer within N seconds." in the current language.
QString noAnswerWithin(std::chrono::milliseconds limit);

// Ends a request that whenReplyFinished watches: it fails with `cancelledText` (no reason).
void cancelReply(QNetworkReply* reply);
inline const QString cancelledText = QStringLiteral("The request was cancelled");

} // namespace orvelle
