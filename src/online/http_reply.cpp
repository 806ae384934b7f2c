#include "online/http_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvelle {

void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       ReplyFailed failed)
{
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, refused, onBody = std::move(onBody), failed = std::move(failed)]() {
                         reply->deleteLater();
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (!status.isValid()) {
                             failed(reply->errorString());
                             return;
                         }
                         if (status.toInt() != 200) {
                             failed(refused);
                             return;
                         }
                         try {
                             onBody(reply->readAll(),
                                    reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
                         } catch (const std::exception& e) {
                             failed(QString::fromUtf8(e.what()));
                         }
                     });
}

} // namespace orvelle
