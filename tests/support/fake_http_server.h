#pragma once
// A small HTTP server of our own on 127.0.0.1 for the online clients' tests: it records every
// request line and answers each with the reply the test set.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QPointer>

#include <functional>

namespace orvelle::test {

class FakeHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Extra header lines ("Location: ..."), without the line end.
        QList<QByteArray> headers;
    };
    // One whole request as received.
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The first value of a header (name compared without case); null when absent.
        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [n, v] : headers)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            return QByteArray();
        }
        bool hasHeader(const QByteArray& name) const
        {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };

    FakeHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void setReply(Reply reply) { m_reply = std::move(reply); }
    // A reply for one path only; other paths get the general one.
    void setReply(const QByteArray& path, Reply reply) { m_replies[path] = std::move(reply); }
    // The reply made from each request as it comes, over the replies set.
    void setResponder(std::function<Reply(const Request&)> responder) { m_responder = std::move(responder); }
    // While held, requests are taken and recorded (and the responder asked) but answered only at
    // release(), in the order they came: a service that answers late, as late as the test says.
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        for (auto& [socket, response] : std::exchange(m_pending, {}))
            if (socket) {
                socket->write(response);
                socket->disconnectFromHost();
            }
    }

    const QList<Request>& requests() const { return m_requests; }

    // The request targets as sent ("/path?query"), in order.
    const QList<QByteArray>& targets() const { return m_targets; }
    QUrlQuery lastQuery() const
    {
        const QByteArray target = m_targets.value(m_targets.size() - 1);
        return QUrlQuery(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    }
    QString lastPath() const
    {
        const QByteArray target = m_targets.value(m_targets.size() - 1);
        return QString::fromLatin1(target.left(target.indexOf('?')));
    }

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            m_requests.append(request);
            m_targets.append(request.target);
            // left() of a negative length is empty: a target without a query is its own path.
            const qsizetype query = request.target.indexOf('?');
            const QByteArray path = query < 0 ? request.target : request.target.left(query);
            const Reply reply = m_responder ? m_responder(request) : m_replies.contains(path) ? m_replies.value(path) : m_reply;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            response += "Content-Type: " + reply.contentType + "\r\n";
            for (const QByteArray& line : reply.headers)
                response += line + "\r\n";
            response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n" + reply.body;
            if (m_held) {
                m_pending.append({QPointer<QTcpSocket>(socket), response});
                return;
            }
            socket->write(response);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    Reply m_reply;
    QHash<QByteArray, Reply> m_replies;
    std::function<Reply(const Request&)> m_responder;
    bool m_held = false;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_pending;
    QList<QByteArray> m_targets;
    QList<Request> m_requests;
};

// A peer on 127.0.0.1 that accepts every connection and then neither reads nor answers, holding
// it open until the server goes.
class StallingServer : public QObject {
public:
    StallingServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                ++m_accepted;
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int accepted() const { return m_accepted; }

private:
    QTcpServer m_server;
    int m_accepted = 0;
};

} // namespace orvelle::test
