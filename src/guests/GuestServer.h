#pragma once
// The HTTP side of guest uploads, on libmicrohttpd's own thread: the guest's page, the upload, and
// "find your photo". Bodies stream to a hidden file of the Incoming folder within the size limit;
// what the file becomes is the desk's business. Never blocks the caller's thread beyond start and
// stop, and both return promptly whatever the clients do.

#include "guests/GuestPage.h"

#include <QHostAddress>
#include <QString>
#include <memory>
#include <optional>

namespace velmora {

class GuestDesk;
class GuestEventLog;
class InterfaceTexts;

struct GuestServerConfig {
    QHostAddress address = QHostAddress::AnyIPv4; // IPv4 only
    quint16 port = 8090;                          // 0: any free port, see GuestServer::port()
    QByteArray code;                              // the event code in the address
    qint64 maxBytes = 30 * 1024 * 1024;           // of one picture
    QString incomingFolder;                       // made when missing
    int connections = 64;                         // at once, in all
    int connectionsPerAddress = 8;                // a browser opens up to six
    int timeoutSeconds = 30;                      // a connection that stays silent this long is closed
    int connectionMemory = 64 * 1024;             // per connection: headers and read buffer
    int uploadsPerWindow = 5;                     // from one address
    int windowSeconds = 60;
    GuestPageTexts english = GuestPageTexts::english(), german = GuestPageTexts::english();
};

class GuestServer {
public:
    struct StartError {
        enum Kind { PortTaken, PortNotAllowed, Failed };
        Kind kind = Failed;
        quint16 port = 0;
        QString system; // the system's own words
    };

    // desk and log outlive the server.
    GuestServer(GuestDesk& desk, GuestEventLog& log);
    ~GuestServer();
    GuestServer(const GuestServer&) = delete;
    GuestServer& operator=(const GuestServer&) = delete;

    // Starts, or restarts with the new config. When the port cannot be had, a running server
    // keeps running as it was and nothing is touched.
    std::optional<StartError> start(const GuestServerConfig& config);
    // Closes every connection; uploads in flight are dropped with their files.
    void stop();
    bool isRunning() const;
    quint16 port() const; // the port listened on; 0 when stopped

    struct Impl;

private:
    GuestDesk& desk_;
    GuestEventLog& log_;
    std::unique_ptr<Impl> impl_;
};

// The operator's text for a failed start.
QString GuestStartErrorText(const InterfaceTexts& texts, const GuestServer::StartError& error);

} // namespace velmora
