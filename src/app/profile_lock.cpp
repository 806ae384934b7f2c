/*
 * Decides which of several starts on one folder runs, by a lock file, and lets the losing start
 * reach the winner through a local socket. claim() alternates between trying the lock and asking
 * its holder until one succeeds or the time is up. The start that gets the lock listens at once,
 * and its answers are served by its thread's event loop, so a holder that is busy does not answer.
 * Both sides derive the socket name from the folder and exchange one line each.
 */
#include "app/profile_lock.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvelle {

namespace {

// Both sides must use the same two words. Each is sent with a newline, because the receiver waits
// for a whole line.
const QByteArray kComeForward = QByteArrayLiteral("come-forward");
const QByteArray kCameForward = QByteArrayLiteral("ok");
// A request is one short line; anything longer is not ours.
constexpr qint64 kLongestRequest = 64;

// Part of the socket name, so that two users working on the same folder get different sockets.
QByteArray userKey()
{
#ifdef Q_OS_UNIX
    return QByteArray::number(::getuid());
#else
    return qgetenv("USERNAME");
#endif
}

} // namespace

// m_folder is declared before m_lock, so the lock's path is built from the member, after the
// argument was moved from. Nothing is locked until claim().
ProfileLock::ProfileLock(QString folder, std::function<void()> comeForward)
    : m_folder(std::move(folder)), m_comeForward(std::move(comeForward)),
      m_lock(std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("orvelle.lock"))))
{
    // Never stale by age: a program may run for weeks. A lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
}

// Defined here because the header only forward-declares the lock and server types. Members go in
// reverse order: the server closes while the lock is still held, so it cannot disturb the socket
// of the next owner.
ProfileLock::~ProfileLock() = default;

QString ProfileLock::socketName(const QString& folder)
{
    // The canonical path makes a link and its target give one name. It is empty for a folder that
    // does not exist, and then the absolute path is used.
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir(folder).absolutePath();
    const QByteArray key = userKey() + '\n' + path.toUtf8();
    // 32 hex digits keep the name at 40 characters however long the path is.
    return QStringLiteral("orvelle-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

ProfileLock::Claim ProfileLock::claim(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    for (;;) {
        // The lock is tried first in each round, so a holder that ended during the pause is
        // replaced and not asked.
        if (take())
            return Claim::Owned;
        if (askComeForward(std::chrono::milliseconds(deadline.remainingTime())))
            return Claim::HandedOver;
        if (deadline.hasExpired())
            return Claim::Unreachable;
        // The holder is between its lock and its socket, or has just ended.
        QEventLoop pause;
        // Sleeps in an event loop for 50 ms, or for what is left if that is less, so that the
        // deadline is not overrun by a full pause.
        QTimer::singleShot(std::min(std::chrono::milliseconds(50), std::chrono::milliseconds(deadline.remainingTime())),
                           &pause, &QEventLoop::quit);
        pause.exec();
    }
}

bool ProfileLock::take()
{
    // Does not wait; the repeating is left to claim().
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock->error() == QLockFile::LockFailedError)
        return false;
    // A folder the user may not write holds no lock; the program runs as it would without one.
    qCWarning(lcUi).noquote() << QStringLiteral("The profile's lock cannot be made in %1: a second start on it is not "
                                                "kept out")
                                     .arg(m_folder);
    return true;
}

void ProfileLock::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socketName(m_folder);
    // Under the lock, a socket of this name is a killed run's: it would refuse the listen.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qCWarning(lcUi).noquote() << QStringLiteral("A second start on this profile cannot reach this program (%1)")
                                         .arg(m_server->errorString());
        // The lock stays held and take() still reports success; only the handing over is lost.
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A line may arrive in pieces: a short unfinished one waits for the next
                // readyRead, while more than 64 bytes without a newline ends the connection.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kLongestRequest)
                        socket->abort();
                    return;
                }
                if (socket->readLine().trimmed() == kComeForward) {
                    qCInfo(lcUi).noquote() << QStringLiteral("A second start on this profile handed over: coming forward");
                    try {
                        if (m_comeForward)
                            m_comeForward();
                    } catch (const std::exception& e) {
                        qCWarning(lcUi).noquote() << QStringLiteral("Coming forward: ") + QString::fromUtf8(e.what());
                    }
                    // Also sent when the callback threw, so the later start ends as handed over.
                    socket->write(kCameForward + '\n');
                }
                // Closes only after the pending answer has been written. Any other request is
                // closed without an answer, which the asker reads as a refusal.
                socket->disconnectFromServer();
            });
        }
    });
}

bool ProfileLock::askComeForward(std::chrono::milliseconds wait)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(m_folder));
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    bool cameForward = false;
    // Declared after the socket and so destroyed before it: the handlers below have the loop as
    // context and are gone when the socket's own destruction emits signals.
    QEventLoop loop;
    // The answer may come with the close: whichever comes first reads it.
    const auto settle = [&] {
        // Once true it stays true, as the disconnect that follows the answer runs this again with
        // nothing left to read.
        cameForward = cameForward || (socket.canReadLine() && socket.readLine().trimmed() == kCameForward);
        loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(kComeForward + '\n'); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            settle();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, settle);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, settle);
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    // The connection may already be made inside connectToServer, before the connected handler
    // existed; then the request is sent from here.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.write(kComeForward + '\n');
    loop.exec();
    return cameForward;
}

} // namespace orvelle
