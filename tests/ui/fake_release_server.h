/*
 * Answers HTTP requests from a table of prepared replies, so code that fetches over the network
 * can be tested against known data. A test registers its answers, points the client at url() and
 * reads the requested paths afterwards. Incoming bytes gather per socket until the request head is
 * complete; then the path is recorded, the reply written and the connection closed. It runs on the
 * Qt event loop, so the test has to keep that loop turning while it waits.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the update check: fixed answers by path, every
// request path recorded. One request per connection.
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace orvelle::test {

class FakeReleaseServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    FakeReleaseServer()
    {
        // Port 0 lets the system pick a free port, which url() then reads back.
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void answer(const QString& path, Answer a) { m_answers.insert(path, std::move(a)); }
    void answerJson(const QString& path, const QByteArray& json) { answer(path, {200, json}); }

    QStringList requested;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /a HTTP/1.1" splits into three parts, and part 1 is "/a". These are copies, so they
        // outlast the buffer removed next.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
        requested << path;
        const Answer a = m_answers.value(path, Answer{404, "not found", "text/plain"});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") + "\r\n";
        reply += "Content-Type: " + a.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += a.body;
        socket->write(reply);
        // Qt sends the bytes still waiting before it closes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace orvelle::test
