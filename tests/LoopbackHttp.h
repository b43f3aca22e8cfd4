/*
 * Serves requests from a table the test fills beforehand. Bytes from each connection gather in
 * that socket's own buffer until the request head is complete; then the path is recorded, looked
 * up and answered on the same socket. It all runs in signal handlers, so requests are served only
 * while the server's thread runs its event loop.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for tests: each path answers with a fixed status, headers
// and body, or not at all ("silent"), and every request path is recorded.

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class LoopbackHttp : public QTcpServer {
public:
    struct Answer {
        Answer(int s = 200, QByteArray b = {}, QByteArray headers = {}, bool quiet = false)
            : status(s), body(std::move(b)), extraHeaders(std::move(headers)), silent(quiet) {}
        int status;
        QByteArray body;
        QByteArray extraHeaders; // "Name: value\r\n" lines
        bool silent;             // accept, read, never answer
        bool withLength = true;  // without it the body ends with the connection
    };

    // No port is given, so the system picks a free one and servers can run side by side; url()
    // reads it back.
    LoopbackHttp() { listen(QHostAddress::LocalHost); }

    void set(const QString& path, const Answer& a) { answers_[path] = a; }
    void page(const QString& path, const QByteArray& html) { set(path, Answer{200, html}); }
    void file(const QString& path, const QByteArray& bytes) {
        set(path, Answer{200, bytes, "Content-Type: application/octet-stream\r\n"});
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    const QStringList& requests() const { return requests_; }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            buffers_[socket] += socket->readAll();
            const QByteArray& in = buffers_[socket];
            if (!in.contains("\r\n\r\n")) return;
            // "GET /a?b=1 HTTP/1.0" yields the path "/a?b=1", query included, so answers must be
            // set under that whole text. A line without a space yields an empty path.
            const QList<QByteArray> first = in.left(in.indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            requests_ << path;
            // in refers to the buffer removed here and must not be used after this.
            buffers_.remove(socket);
            answer(socket, answers_.value(path, Answer{404, "not here"}));
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }

private:
    void answer(QTcpSocket* socket, const Answer& a) {
        if (a.silent) return;
        QByteArray head = "HTTP/1.0 " + QByteArray::number(a.status) + (a.status < 300 ? " OK" : " Failed") +
                          "\r\nConnection: close\r\n" + a.extraHeaders;
        if (a.withLength) head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        socket->write(head + "\r\n" + a.body);
        // Closes only after the pending bytes are written, so a long body still goes out whole.
        socket->disconnectFromHost();
    }

    QHash<QString, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QStringList requests_;
};
