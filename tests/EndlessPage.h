#pragma once
// An HTTP server on 127.0.0.1 of its own thread that answers one request with a chunked page that
// never ends, writing as fast as the reader lets it, and counts what the system took from it.

#include <QFile>
#include <QThread>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class EndlessPage {
public:
    EndlessPage() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            qFatal("no loopback socket");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EndlessPage() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/endless").arg(port_)); }
    qint64 sent() const { return sent_; }

    // Blocks the calling thread, as a busy window would, until `bytes` went out or the writes
    // stopped moving (the reader no longer takes any).
    void waitUntilSentOrStalled(qint64 bytes) const {
        qint64 last = -1;
        for (int still = 0; sent_ < bytes && still < 10;) {
            QThread::msleep(50);
            still = sent_ == last ? still + 1 : 0;
            last = sent_;
        }
    }

    // The most the system's socket buffers may hold between the two ends.
    static qint64 socketBuffers() {
        auto largest = [](const char* path) {
            QFile f(QString::fromLatin1(path));
            return f.open(QIODevice::ReadOnly) ? f.readAll().simplified().split(' ').value(2).toLongLong()
                                               : qint64(0);
        };
        return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
    }

private:
    void serve() {
        const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        QByteArray request;
        char in[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(c, in, sizeof in, 0);
            if (n <= 0) break;
            request.append(in, n);
        }
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        // Short waits, so the end of the test is noticed even while the reader takes nothing.
        const timeval wait{0, 100'000};
        ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        QByteArray pending = head;
        while (!stop_) {
            const ssize_t n = ::send(c, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) break;
            sent_ += n;
            pending = n < pending.size() ? pending.mid(n) : chunk;
        }
        ::close(c);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::thread thread_;
};
