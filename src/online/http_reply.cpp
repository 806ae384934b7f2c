#include "online/http_reply.h"

#include "core/text/texts.h"

#include <QFileDevice>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace orvelle {

namespace {

enum class Cut { none, timedOut, tooLarge, cancelled, unwritten };

// How far Qt may read a saved reply ahead of its writing to disk.
constexpr qint64 kSaveChunk = 1024 * 1024;

const char* const kCancelName = "orvelleCancel";

class QtReplyTimer : public ReplyTimer {
public:
    explicit QtReplyTimer(QObject* parent) : ReplyTimer(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ReplyTimer::fired);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }

private:
    QTimer m_timer;
};

ReplyTimer* makeTimer(const ReplyTimers& timers, QObject* parent)
{
    if (timers)
        if (ReplyTimer* made = timers(parent))
            return made;
    return new QtReplyTimer(parent);
}

// Ends the reply with `why` unless it has ended already.
struct CutState {
    Cut why = Cut::none;
    // The bound a timed-out request met.
    std::chrono::milliseconds met{0};
};

void cut(QNetworkReply* reply, const std::shared_ptr<CutState>& state, Cut why,
         std::chrono::milliseconds met = std::chrono::milliseconds(0))
{
    if (state->why != Cut::none || reply->isFinished())
        return;
    state->why = why;
    state->met = met;
    reply->abort();
}

} // namespace

QString noAnswerWithin(std::chrono::milliseconds limit)
{
    const QString seconds = QString::number(double(limit.count()) / 1000.0, 'g', 6);
    return Texts::pick(QStringLiteral("A szolgáltatás %1 másodpercen belül nem válaszolt.").arg(seconds),
                       QStringLiteral("The service did not answer within %1 seconds.").arg(seconds));
}

void cancelReply(QNetworkReply* reply)
{
    if (!reply || reply->isFinished())
        return;
    // The watcher's own cut, so that the failure says what happened; after the caller returns.
    if (auto* cancel = reply->findChild<QObject*>(QString::fromLatin1(kCancelName), Qt::FindDirectChildrenOnly))
        cancel->deleteLater();
    else
        reply->abort();
}

void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       ReplyFailed failed)
{
    whenReplyFinished(
        reply, context, refused, std::move(onBody),
        [failed = std::move(failed)](const ReplyFailure& failure) { failed(failure.message); }, ReplyLimits{});
}

namespace {

// The watch of both readings: with `to`, the body is written there as it comes and onBody gets
// none.
void watchReply(QNetworkReply* reply, const QObject* context, const QString& refused, QIODevice* to, ReplyBody onBody,
                std::function<void(const ReplyFailure&)> failed, ReplyLimits limits)
{
    auto state = std::make_shared<CutState>();
    if (limits.idle.count() > 0) {
        // Qt's own transfer time-out cannot be told apart from other aborts; this one can.
        ReplyTimer* idle = makeTimer(limits.timers, reply);
        QObject::connect(idle, &ReplyTimer::fired, reply,
                         [reply, state, met = limits.idle] { cut(reply, state, Cut::timedOut, met); });
        auto restart = [idle, interval = limits.idle] { idle->start(interval); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, restart);
        idle->start(limits.idle);
    }
    if (limits.whole.count() > 0) {
        // A peer that sends a byte now and then never lets the idle bound pass.
        ReplyTimer* whole = makeTimer(limits.timers, reply);
        QObject::connect(whole, &ReplyTimer::fired, reply,
                         [reply, state, met = limits.whole] { cut(reply, state, Cut::timedOut, met); });
        whole->start(limits.whole);
    }
    // cancelReply removes this child: the request ends as cancelled.
    auto* cancel = new QObject(reply);
    cancel->setObjectName(QString::fromLatin1(kCancelName));
    QObject::connect(cancel, &QObject::destroyed, reply, [reply, state] { cut(reply, state, Cut::cancelled); });
    if (limits.maxBody > 0)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, state, max = limits.maxBody](qint64 received, qint64 total) {
                             if (received > max || total > max)
                                 cut(reply, state, Cut::tooLarge);
                         });

    // Only a good answer's body is kept; any other is read and dropped, as it is not looked at.
    auto saved = std::make_shared<qint64>(0);
    auto drain = [reply, state, to, saved, max = limits.maxBody] {
        if (!to || state->why != Cut::none)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        // Counted as it is written: the progress signal that cuts the rest may come late.
        *saved += chunk.size();
        if (max > 0 && *saved > max) {
            if (reply->isFinished())
                state->why = Cut::tooLarge;
            else
                cut(reply, state, Cut::tooLarge);
            return;
        }
        const qint64 written = to->write(chunk);
        if (written == chunk.size())
            return;
        // A write that stops short says no reason; the rest, tried again, fails with the system's
        // (a full disk), or goes through.
        if (written > 0 && to->write(chunk.constData() + written, chunk.size() - written) == chunk.size() - written)
            return;
        // The last piece is read once the reply has finished, when there is nothing left to cut.
        if (reply->isFinished())
            state->why = Cut::unwritten;
        else
            cut(reply, state, Cut::unwritten);
    };
    if (to) {
        reply->setReadBufferSize(kSaveChunk);
        // Qt passes the bound on to its network thread only once the request is under way there:
        // given again as soon as it is, before any answer comes, it throttles the socket. The
        // reply starts its request by a queued call, so a bound queued now reaches the network
        // thread right behind the start, however late this thread runs; the signals below only
        // repeat it.
        auto bound = [reply] { reply->setReadBufferSize(kSaveChunk); };
        QMetaObject::invokeMethod(reply, bound, Qt::QueuedConnection);
        QObject::connect(reply, &QNetworkReply::requestSent, reply, bound);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, bound);
        QObject::connect(reply, &QIODevice::readyRead, context, drain);
    }

    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, refused, state, to, drain, onBody = std::move(onBody), failed = std::move(failed)]() {
                         reply->deleteLater();
                         if (to) {
                             drain();
                             const QString unwritten = to->errorString();
                             const auto* file = qobject_cast<QFileDevice*>(to);
                             const bool full = file && file->error() == QFileDevice::ResourceError;
                             to->close();
                             if (state->why == Cut::unwritten) {
                                 failed({QStringLiteral("The reply could not be saved: ") + unwritten,
                                         full ? Texts::pick(QStringLiteral("A válasz nem menthető: a lemez megtelt."),
                                                            QStringLiteral("The reply could not be saved: the disk is full."))
                                              : Texts::pick(QStringLiteral("A válasz nem menthető: %1"),
                                                            QStringLiteral("The reply could not be saved: %1"))
                                                    .arg(unwritten)});
                                 return;
                             }
                         }
                         if (state->why == Cut::timedOut) {
                             const QString reason = noAnswerWithin(state->met);
                             failed({reason, reason});
                             return;
                         }
                         if (state->why == Cut::cancelled) {
                             failed({cancelledText, QString()});
                             return;
                         }
                         if (state->why == Cut::tooLarge) {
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
                             onBody(to ? QByteArray() : reply->readAll(),
                                    reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
                         } catch (const std::exception& e) {
                             failed({QString::fromUtf8(e.what()), QString()});
                         }
                     });
}

} // namespace

void whenReplyFinished(QNetworkReply* reply, const QObject* context, const QString& refused, ReplyBody onBody,
                       std::function<void(const ReplyFailure&)> failed, ReplyLimits limits)
{
    watchReply(reply, context, refused, nullptr, std::move(onBody), std::move(failed), std::move(limits));
}

void whenReplySaved(QNetworkReply* reply, const QObject* context, const QString& refused, QIODevice* to,
                    std::function<void()> onSaved, std::function<void(const ReplyFailure&)> failed,
                    ReplyLimits limits)
{
    watchReply(
        reply, context, refused, to,
        [onSaved = std::move(onSaved)](const QByteArray&, const QByteArray&) {
            if (onSaved)
                onSaved();
        },
        std::move(failed), std::move(limits));
}

} // namespace orvelle
