#include "online/http_reply.h"

#include "core/text/texts.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace orvelle {

namespace {

enum class Cut { none, timedOut, tooLarge };

// Ends the reply with `why` unless it has ended already.
void cut(QNetworkReply* reply, const std::shared_ptr<Cut>& state, Cut why)
{
    if (*state != Cut::none || reply->isFinished())
        return;
    *state = why;
    reply->abort();
}

} // namespace

QString noAnswerWithin(std::chrono::milliseconds limit)
{
    const QString seconds = QString::number(double(limit.count()) / 1000.0, 'g', 6);
    return Texts::pick(QStringLiteral("A szolgáltatás %1 másodpercen belül nem válaszolt.").arg(seconds),
                       QStringLiteral("The service did not answer within %1 seconds.").arg(seconds));
}

void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       ReplyFailed failed)
{
    whenReplyFinished(
        reply, context, refused, std::move(onBody),
        [failed = std::move(failed)](const ReplyFailure& failure) { failed(failure.message); }, ReplyLimits{});
}

void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       std::function<void(const ReplyFailure&)> failed, ReplyLimits limits)
{
    auto state = std::make_shared<Cut>(Cut::none);
    if (limits.idle.count() > 0) {
        // Qt's own transfer time-out cannot be told apart from other aborts; this one can.
        auto* idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(limits.idle);
        QObject::connect(idle, &QTimer::timeout, reply, [reply, state] { cut(reply, state, Cut::timedOut); });
        auto restart = [idle] { idle->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, restart);
        idle->start();
    }
    if (limits.whole.count() > 0) {
        auto* whole = new QTimer(reply);
        whole->setSingleShot(true);
        QObject::connect(whole, &QTimer::timeout, reply, [reply, state] { cut(reply, state, Cut::timedOut); });
        whole->start(limits.whole);
    }
    if (limits.maxBody > 0)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, state, max = limits.maxBody](qint64 received, qint64 total) {
                             if (received > max || total > max)
                                 cut(reply, state, Cut::tooLarge);
                         });

    // The nearer of the two bounds is the one the user met.
    std::chrono::milliseconds met = limits.idle;
    if (limits.whole.count() > 0 && (met.count() == 0 || limits.whole < met))
        met = limits.whole;
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, refused, state, met, onBody = std::move(onBody), failed = std::move(failed)]() {
                         reply->deleteLater();
                         if (*state == Cut::timedOut) {
                             const QString reason = noAnswerWithin(met);
                             failed({reason, reason});
                             return;
                         }
                         if (*state == Cut::tooLarge) {
                             failed({QStringLiteral("The reply is larger than allowed"), QString()});
                             return;
                         }
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (!status.isValid()) {
                             failed({reply->errorString(),
                                     Texts::pick(QStringLiteral("A szolgáltatás nem érhető el."),
                                                 QStringLiteral("The service cannot be reached."))});
                             return;
                         }
                         if (status.toInt() != 200) {
                             failed({refused, QString()});
                             return;
                         }
                         try {
                             onBody(reply->readAll(),
                                    reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
                         } catch (const std::exception& e) {
                             failed({QString::fromUtf8(e.what()), QString()});
                         }
                     });
}

} // namespace orvelle
