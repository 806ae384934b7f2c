#pragma once
// The one reading of a finished reply for the online clients: no HTTP status is a network
// failure (Qt's text), a status other than 200 the client's own refusal text, and an exception
// from the body's reader its message.
#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkReply;
class QObject;

namespace orvelle {

using ReplyBody = std::function<void(const QByteArray& body, const QByteArray& contentType)>;
using ReplyFailed = std::function<void(const QString& message)>;

// Once the reply finishes, on `context`'s thread: exactly one of onBody or failed, then the
// reply is deleted. Nothing is called once `context` is gone.
void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       ReplyFailed failed);

} // namespace orvelle
