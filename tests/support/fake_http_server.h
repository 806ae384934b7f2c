#pragma once
// A small HTTP server of our own on 127.0.0.1 for the online clients' tests: it records every
// request line and answers each with the reply the test set.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace orvelle::test {

class FakeHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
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
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
            m_targets.append(requestLine.split(' ').value(1));
            const Reply reply = m_reply;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            response += "Content-Type: " + reply.contentType + "\r\n";
            response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n" + reply.body;
            socket->write(response);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    Reply m_reply;
    QList<QByteArray> m_targets;
};

} // namespace orvelle::test
