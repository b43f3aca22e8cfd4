/*
 * Serves the guest page, takes photo uploads and answers questions about a photo, all through
 * libmicrohttpd callbacks. An upload spans several calls of handle: the first checks the headers
 * and hangs a Request on the context, the next ones push body pieces through the form parser into
 * field, which fills the spool file, and the last, without data, hands the file to the desk.
 * completed then frees the Request, however the exchange ended. Counts per address, kept under one
 * mutex, limit connections and uploads.
 */
#include "guests/GuestServer.h"

#include "config/LanguageFile.h"
#include "guests/GuestDesk.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestRoutes.h"
#include "guests/GuestSpool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <microhttpd.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

// Boundaries, part headers and the name around the picture.
constexpr qint64 FormSlack = 64 * 1024;
constexpr qsizetype NameBytes = 100;
constexpr size_t FormBuffer = 16 * 1024;
constexpr int ListenBacklog = 64;

// One upload in flight, owned by MHD's request context from beginUpload until completed deletes
// it. fault holds the reason to refuse, and once it is set the rest of the body is dropped.
// answered means finishUpload took over the reporting, reported that receive has logged the
// refusal already; completed logs a broken upload only when both are false.
struct Request {
    GuestServer::Impl* server = nullptr;
    QHostAddress client;
    MHD_PostProcessor* form = nullptr;
    GuestSpool spool;
    qint64 photoBytes = 0;
    qint64 bodyBytes = 0;
    QByteArray name;
    std::optional<GuestRefusal> fault;
    bool answered = false;
    bool reported = false;

    // finishUpload sets form to null after destroying it, so only an upload broken off earlier
    // still has a parser to free here.
    ~Request() {
        if (form) MHD_destroy_post_processor(form);
    }
    // Bytes are chopped from the end until the rest is valid, so a bad byte in the middle costs
    // everything after it too: A, FF, B becomes A.
    QString guestName() const {
        QByteArray cut = name;
        // The cap may have split a character.
        while (!cut.isEmpty() && !QByteArrayView(cut).isValidUtf8())
            cut.chop(1);
        return QString::fromUtf8(cut);
    }
};

// Without client information this is a null address, whose text is empty, so all such clients
// would share one count.
QHostAddress ClientOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info && info->client_addr ? QHostAddress(info->client_addr) : QHostAddress();
}

// A header that was not sent comes back as a null pointer, which QByteArray turns into an empty
// array; callers therefore test for empty.
QByteArray Header(MHD_Connection* connection, const char* name) {
    return QByteArray(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name));
}

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const char* StateName(GuestPhotoState state) {
    switch (state) {
    case GuestPhotoState::Waiting:
        return "waiting";
    case GuestPhotoState::Approved:
        return "approved";
    case GuestPhotoState::Rejected:
        return "rejected";
    case GuestPhotoState::OnTheWall:
        return "onwall";
    }
    return "waiting";
}

} // namespace

// Belongs to one daemon, whose callbacks hold a plain pointer to it, so it may be freed only after
// that daemon has stopped. A restart makes a new one, and the upload and connection counts begin
// again at zero.
struct GuestServer::Impl {
    Impl(GuestDesk& d, GuestEventLog& l, const GuestServerConfig& c) : desk(d), log(l), config(c) {
        clock.start();
    }

    GuestDesk& desk;
    GuestEventLog& log;
    const GuestServerConfig config;
    MHD_Daemon* daemon = nullptr;
    quint16 port = 0;
    QElapsedTimer clock;

    std::mutex mutex; // the counts below; every callback runs on the one server thread but stop's
    int open = 0;
    QHash<QString, int> openFrom;
    QHash<QString, std::deque<qint64>> sent; // upload times per address, within the window

    // A sliding window: times that have aged out leave the front, and the rest are counted. With 5
    // uploads in 60 seconds, uploads at 0, 10, 20, 30 and 40 s refuse one at 50 s, while at 60 s
    // the first has aged out and the next may pass. A refused try is not recorded and so does not
    // lengthen the wait, but one let through counts even if it is refused later for its size or
    // form.
    bool mayUpload(const QHostAddress& client) {
        std::lock_guard lock(mutex);
        const qint64 now = clock.elapsed(), window = qint64(config.windowSeconds) * 1000;
        // The newest time decides: once back() is outside the window, the older ones are too. The
        // check for empty must come first, as back() on an empty deque is undefined.
        if (sent.size() > 256) // forget addresses gone quiet
            for (auto it = sent.begin(); it != sent.end();)
                it = !it->empty() && now - it->back() >= window ? sent.erase(it) : std::next(it);
        std::deque<qint64>& times = sent[client.toString()];
        while (!times.empty() && now - times.front() >= window)
            times.pop_front();
        if (int(times.size()) >= config.uploadsPerWindow) return false;
        times.push_back(now);
        return true;
    }

    MHD_Result send(MHD_Connection* c, unsigned status, const QByteArray& body, const char* type,
                    const QByteArray& nonce = {}) {
        // MHD sends the body after this function has returned, when the caller's array may be
        // gone, so it needs a copy of its own.
        MHD_Response* response = MHD_create_response_from_buffer(
            size_t(body.size()), const_cast<char*>(body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
        MHD_add_response_header(response, "Content-Security-Policy", GuestContentPolicy(nonce).constData());
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        // The whole window is the longest an address can have to wait until its oldest upload no
        // longer counts.
        if (status == MHD_HTTP_TOO_MANY_REQUESTS || status == MHD_HTTP_SERVICE_UNAVAILABLE)
            MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                                    QByteArray::number(config.windowSeconds).constData());
        const MHD_Result queued = MHD_queue_response(c, status, response);
        // Gives up our reference only; a queued response holds another one until it has been sent.
        MHD_destroy_response(response);
        return queued;
    }
    MHD_Result sendJson(MHD_Connection* c, unsigned status, const QJsonObject& object) {
        return send(c, status, Json(object), "application/json");
    }
    MHD_Result notFound(MHD_Connection* c) {
        return send(c, MHD_HTTP_NOT_FOUND, "Not found\n", "text/plain");
    }
    MHD_Result refuse(MHD_Connection* c, GuestRefusal reason) {
        // The row is picked by the enum's number, so the rows must keep the order of GuestRefusal.
        // A reason added or moved there needs the same change here, or guests get the wrong answer
        // or the index runs past the end.
        static const std::pair<unsigned, const char*> Answers[] = {
            {MHD_HTTP_CONTENT_TOO_LARGE, "too large"},
            {MHD_HTTP_TOO_MANY_REQUESTS, "too often"},
            {MHD_HTTP_UNSUPPORTED_MEDIA_TYPE, "not a picture"},
            {MHD_HTTP_BAD_REQUEST, "not a valid form"},
            {MHD_HTTP_BAD_REQUEST, "cut short"},
            {MHD_HTTP_REQUEST_TIMEOUT, "stalled"},
            {MHD_HTTP_SERVICE_UNAVAILABLE, "busy"},
            {MHD_HTTP_SERVICE_UNAVAILABLE, "busy"},
            {MHD_HTTP_SERVICE_UNAVAILABLE, "busy"},
            {MHD_HTTP_INSUFFICIENT_STORAGE, "not stored"},
        };
        const auto& [status, error] = Answers[int(reason)];
        return sendJson(c, status, {{"error", QString::fromLatin1(error)}});
    }

    MHD_Result page(MHD_Connection* c) {
        const bool german =
            ChooseGuestLanguage(Header(c, MHD_HTTP_HEADER_ACCEPT_LANGUAGE)) == GuestLanguage::German;
        // The same nonce has to go into the page and, through send, into the policy header,
        // because a browser accepts nonce-marked inline code only when the two match.
        const QByteArray nonce = GuestNonce();
        return send(c, MHD_HTTP_OK,
                    GuestPageHtml(german ? config.german : config.english, german ? "de" : "en", nonce),
                    "text/html; charset=utf-8", nonce);
    }

    MHD_Result status(MHD_Connection* c, const QString& id) {
        const std::optional<GuestPhotoStatus> s = desk.status(id);
        if (!s) return notFound(c);
        QJsonObject out{{"state", QString::fromLatin1(StateName(s->state))}};
        // Values that are not known are left out of the answer. A place counts from 1, so 0 means
        // none, whereas a wait of 0 seconds is a real value and is sent.
        if (s->queuePlace > 0) out.insert("queuePlace", s->queuePlace);
        if (s->estimatedWaitSeconds >= 0) out.insert("estimatedWaitSeconds", s->estimatedWaitSeconds);
        if (s->state == GuestPhotoState::OnTheWall && s->column >= 0 && s->row >= 0) {
            out.insert("column", s->column);
            out.insert("row", s->row);
        }
        return sendJson(c, MHD_HTTP_OK, out);
    }

    MHD_Result where(MHD_Connection* c, const QString& id) {
        const QByteArray jpeg = desk.whereJpeg(id);
        return jpeg.isEmpty() ? notFound(c) : send(c, MHD_HTTP_OK, jpeg, "image/jpeg");
    }

    // Runs when the headers are in and the body is not. A refusal is logged and queued here while
    // the context is still null, so completed finds nothing to report a second time. On success
    // the context takes ownership of the Request, and returning MHD_YES without a response makes
    // MHD go on to the body.
    MHD_Result beginUpload(MHD_Connection* c, void** context) {
        const QHostAddress client = ClientOf(c);
        auto refuse = [&](GuestRefusal reason) {
            log.report(reason, client);
            return this->refuse(c, reason);
        };
        if (!mayUpload(client)) return refuse(GuestRefusal::TooOften);
        const QByteArray length = Header(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // A length that is no number, or does not fit 64 bits, clears ok and is refused as too
        // large as well. With the default of 30 MB the limit is 31457280 + 65536 = 31522816 bytes.
        // A request without the header passes and is measured in receive instead.
        bool ok = true;
        // Answered before a byte of the body is read.
        if (!length.isEmpty() && (length.toLongLong(&ok) > config.maxBytes + FormSlack || !ok))
            return refuse(GuestRefusal::TooLarge);
        if (!Header(c, MHD_HTTP_HEADER_CONTENT_TYPE).trimmed().toLower().startsWith("multipart/form-data"))
            return refuse(GuestRefusal::Malformed);
        auto request = std::make_unique<Request>();
        request->server = this;
        request->client = client;
        // The parser keeps this plain pointer for every call of field. It stays valid because
        // release() below passes on the same object. A multipart header without a boundary gives
        // no parser and ends as Malformed.
        request->form = MHD_create_post_processor(c, FormBuffer, &Impl::field, request.get());
        if (!request->form) return refuse(GuestRefusal::Malformed);
        *context = request.release();
        return MHD_YES;
    }

    // Takes one piece of the body. Setting *size to 0 tells MHD that the piece is used up;
    // otherwise it would offer the bytes again. A fault found here is normally answered by
    // finishUpload once the body has ended, but returning MHD_NO closes the connection without an
    // answer, which is why that branch logs the refusal itself.
    MHD_Result receive(Request& r, const char* data, size_t* size) {
        r.bodyBytes += qint64(*size);
        if (r.bodyBytes > config.maxBytes + FormSlack) {
            // Only a body sent without a length gets this far: stop reading it.
            r.spool.discard();
            r.fault = GuestRefusal::TooLarge;
            log.report(GuestRefusal::TooLarge, r.client);
            r.reported = true;
            return MHD_NO;
        }
        // field may set fault while MHD_post_process runs, so it is tested again afterwards: the
        // more exact reason stays, and only a failure without one becomes Malformed.
        if (!r.fault && MHD_post_process(r.form, data, *size) != MHD_YES && !r.fault)
            r.fault = GuestRefusal::Malformed;
        // The rest, at most FormSlack, is read and dropped, so the phone hears why.
        if (r.fault) r.spool.discard();
        *size = 0;
        return MHD_YES;
    }

    // Runs once the body has ended and gives the one answer to the upload. Faults gathered on the
    // way are logged and answered here; otherwise the file goes to the desk, whose own refusals
    // are logged with the guest's name.
    MHD_Result finishUpload(MHD_Connection* c, Request& r) {
        if (!r.fault) {
            // Destroying the parser also tells whether the form was complete, so this has to come
            // before the file is handed over. A form with no photo, or an empty one, counts as
            // Malformed too.
            const bool whole = MHD_destroy_post_processor(r.form) == MHD_YES;
            r.form = nullptr;
            if (!whole || r.photoBytes == 0) r.fault = GuestRefusal::Malformed;
        }
        r.answered = true;
        GuestUpload upload;
        if (!r.fault) {
            // An empty path from handOver means there is no file to pass on, so the desk is not
            // asked.
            upload = {r.spool.handOver(), r.photoBytes, r.client, r.guestName()};
            if (upload.spoolFile.isEmpty()) r.fault = GuestRefusal::NotStored;
        }
        if (r.fault) {
            r.spool.discard();
            log.report(*r.fault, r.client);
            return refuse(c, *r.fault);
        }
        const GuestDesk::Accepted accepted = desk.accept(upload);
        switch (accepted.refusal) {
        case GuestDesk::Refusal::None:
            return sendJson(c, MHD_HTTP_CREATED, {{"id", accepted.id}});
        case GuestDesk::Refusal::NotAPicture:
            log.report(GuestRefusal::NotAPicture, r.client, upload.guestName);
            return refuse(c, GuestRefusal::NotAPicture);
        case GuestDesk::Refusal::Busy:
            log.report(GuestRefusal::Busy, r.client, upload.guestName);
            return refuse(c, GuestRefusal::Busy);
        }
        return refuse(c, GuestRefusal::Busy);
    }

    // MHD's callbacks, all on the server's thread.

    static MHD_Result field(void* cls, MHD_ValueKind, const char* key, const char*, const char*, const char*,
                            const char* data, uint64_t offset, size_t size) {
        // The parser calls this for each piece of a form value, with offset as the piece's place
        // in that value. Returning MHD_NO makes MHD_post_process fail in receive, so fault is set
        // first to say why. Fields other than photo and name are skipped without a fault.
        Request& r = *static_cast<Request*>(cls);
        const Impl& s = *r.server;
        if (qstrcmp(key, "photo") == 0) {
            // Only the first piece of a value has offset 0, so bytes already counted mean that
            // another photo part has begun. After an empty first part the count is still 0, and a
            // second one is taken.
            if (offset == 0 && r.photoBytes > 0) { // a second picture
                r.fault = GuestRefusal::Malformed;
                return MHD_NO;
            }
            // The file is made at the first piece of the photo, so a form without one leaves
            // nothing in the folder.
            if (!r.spool.isOpen() && !r.spool.create(s.config.incomingFolder)) {
                r.fault = GuestRefusal::NotStored;
                return MHD_NO;
            }
            // Counted before the write, so no more than maxBytes reach the disk; a photo of
            // exactly maxBytes still passes.
            r.photoBytes += qint64(size);
            if (r.photoBytes > s.config.maxBytes) {
                r.fault = GuestRefusal::TooLarge;
                return MHD_NO;
            }
            if (size > 0 && !r.spool.write(data, size)) {
                r.fault = GuestRefusal::NotStored;
                return MHD_NO;
            }
        } else if (qstrcmp(key, "name") == 0) {
            // Takes only what still fits: with 90 bytes held and 30 arriving, 10 are added, and at
            // 100 nothing more is. A long name is shortened, not refused.
            r.name.append(data, std::min<qsizetype>(qsizetype(size), NameBytes - r.name.size()));
        }
        return MHD_YES;
    }

    static MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char* data, size_t* size, void** context) {
        Impl& s = *static_cast<Impl*>(cls);
        // Only beginUpload sets the context, so a set one means an upload under way, and a *size
        // of 0 then marks the end of its body. The other routes are answered in their first call.
        if (*context) {
            Request& r = *static_cast<Request*>(*context);
            return *size > 0 ? s.receive(r, data, size) : s.finishUpload(c, r);
        }
        const GuestRoute route = MatchGuestRoute(QByteArray(method), QByteArray(url), s.config.code);
        switch (route.kind) {
        case GuestRoute::Page:
            return s.page(c);
        case GuestRoute::Upload:
            return s.beginUpload(c, context);
        case GuestRoute::Status:
            return s.status(c, route.id);
        case GuestRoute::Where:
            return s.where(c, route.id);
        case GuestRoute::None:
            break;
        }
        return s.notFound(c);
    }

    // Called by MHD when a request is over, whatever the reason. A null context means it was
    // answered in its first call and there is nothing to free. An upload neither answered nor
    // reported was broken off: a timeout is logged as Stalled, other endings as CutShort, but our
    // own shutdown is not logged as the guest's doing.
    static void completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode how) {
        auto* r = static_cast<Request*>(*context);
        if (!r) return;
        *context = nullptr;
        r->spool.discard(); // gone before the operator hears of it
        if (!r->answered && !r->reported) {
            if (how == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED)
                static_cast<Impl*>(cls)->log.report(GuestRefusal::Stalled, r->client);
            else if (how != MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN &&
                     how != MHD_REQUEST_TERMINATED_COMPLETED_OK)
                static_cast<Impl*>(cls)->log.report(GuestRefusal::CutShort, r->client);
        }
        delete r;
    }

    // Our own count comes first so the refusal can name the address; MHD's limits, one higher,
    // stay as the backstop.
    static MHD_Result mayConnect(void* cls, const sockaddr* address, socklen_t) {
        Impl& s = *static_cast<Impl*>(cls);
        const QHostAddress client(address);
        std::optional<GuestRefusal> refusal;
        {
            // Only reads the counts; connection raises them once the connection has started. The
            // block ends the lock before the refusal is logged.
            std::lock_guard lock(s.mutex);
            if (s.open >= s.config.connections)
                refusal = GuestRefusal::ConnectionLimit;
            else if (s.openFrom.value(client.toString()) >= s.config.connectionsPerAddress)
                refusal = GuestRefusal::AddressLimit;
        }
        if (!refusal) return MHD_YES;
        s.log.report(*refusal, client);
        return MHD_NO;
    }

    // Keeps the counts that mayConnect reads. The address text is stored in the connection's own
    // context, separate from the request's context in handle, so that closing lowers the same
    // entry that opening raised. An entry is removed at zero, which keeps openFrom to addresses
    // with a connection open.
    static void connection(void* cls, MHD_Connection* c, void** context,
                           MHD_ConnectionNotificationCode what) {
        Impl& s = *static_cast<Impl*>(cls);
        std::lock_guard lock(s.mutex);
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* client = new QString(ClientOf(c).toString());
            *context = client;
            ++s.open;
            ++s.openFrom[*client];
        } else if (auto* client = static_cast<QString*>(*context)) {
            --s.open;
            if (--s.openFrom[*client] <= 0) s.openFrom.remove(*client);
            delete client;
            *context = nullptr;
        }
    }

    // Paths are matched as sent.
    static size_t keepEscapes(void*, MHD_Connection*, char* s) { return std::strlen(s); }
};

GuestServer::GuestServer(GuestDesk& desk, GuestEventLog& log) : desk_(desk), log_(log) {}

GuestServer::~GuestServer() {
    stop();
}

bool GuestServer::isRunning() const {
    return bool(impl_);
}

quint16 GuestServer::port() const {
    return impl_ ? impl_->port : 0;
}

// The socket is bound here and then given to MHD, so errno can tell a taken port from a forbidden
// one. A server on another port runs on until the new daemon is up. One on the same port has to
// stop first, since bind would find the port in use. The incoming folder is touched only once the
// port is ours.
std::optional<GuestServer::StartError> GuestServer::start(const GuestServerConfig& config) {
    // Our own port is not taken; free it for the new start.
    if (impl_ && config.port != 0 && impl_->port == config.port) stop();

    auto failed = [&](StartError::Kind kind, int error) {
        return StartError{kind, config.port, QString::fromLocal8Bit(std::strerror(error))};
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return failed(StartError::Failed, errno);
    // Without this option, connections of an earlier run still in TIME_WAIT could make bind fail
    // for a while after a restart.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config.port);
    address.sin_addr.s_addr = htonl(config.address.toIPv4Address());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, ListenBacklog) != 0) {
        // close may overwrite errno, so the cause is saved first.
        const int error = errno;
        ::close(fd);
        return failed(error == EADDRINUSE ? StartError::PortTaken
                      : error == EACCES   ? StartError::PortNotAllowed
                                          : StartError::Failed,
                      error);
    }
    // For port 0 the system has chosen a free port, and only getsockname tells which; port()
    // returns it.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);

    QDir().mkpath(config.incomingFolder);
    GuestSpool::removeLeftovers(config.incomingFolder);
    auto impl = std::make_unique<Impl>(desk_, log_, config);
    impl->port = ntohs(address.sin_port);
    // Callbacks may run on the server thread before this call returns, so what they use of impl
    // must be set up by now. They get the plain pointer, which stays good when impl is moved into
    // impl_, as only the ownership moves.
    impl->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ITC, 0, &Impl::mayConnect, impl.get(),
        &Impl::handle, impl.get(), MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_CONNECTION_LIMIT,
        unsigned(config.connections + 1), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        unsigned(config.connectionsPerAddress + 1), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(config.timeoutSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(config.connectionMemory),
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::completed, impl.get(), MHD_OPTION_NOTIFY_CONNECTION,
        &Impl::connection, impl.get(), MHD_OPTION_UNESCAPE_CALLBACK, &Impl::keepEscapes, nullptr,
        MHD_OPTION_END);
    if (!impl->daemon) {
        ::close(fd);
        return StartError{StartError::Failed, config.port, QStringLiteral("libmicrohttpd")};
    }
    // From here the new daemon is serving, so the old one, if there still is one, can go. It must
    // stop before impl_ is overwritten, because its callbacks use the old Impl.
    stop();
    impl_ = std::move(impl);
    return std::nullopt;
}

// MHD_stop_daemon ends the server thread and runs completed and connection for whatever is still
// open. Both use the Impl, so it is freed only afterwards. A call with no server running does
// nothing, which lets the destructor and start call it freely.
void GuestServer::stop() {
    if (!impl_) return;
    MHD_stop_daemon(impl_->daemon); // closes the listening socket too
    impl_.reset();
}

// The two causes that another port can cure get a text that says so. Anything else is shown with
// the port as %1 and the system's own words as %2, so the two arg calls must keep that order.
QString GuestStartErrorText(const InterfaceTexts& texts, const GuestServer::StartError& error) {
    switch (error.kind) {
    case GuestServer::StartError::PortTaken:
        return texts
            .message(QStringLiteral("GuestPortTaken"),
                     QStringLiteral("The guest server did not start: port %1 is in use by another program. "
                                    "Choose another port."))
            .arg(error.port);
    case GuestServer::StartError::PortNotAllowed:
        return texts
            .message(QStringLiteral("GuestPortNotAllowed"),
                     QStringLiteral("The guest server did not start: port %1 needs special rights. "
                                    "Choose a port above 1023."))
            .arg(error.port);
    case GuestServer::StartError::Failed:
        break;
    }
    return texts
        .message(QStringLiteral("GuestStartFailed"),
                 QStringLiteral("The guest server did not start on port %1: %2"))
        .arg(error.port)
        .arg(error.system);
}

} // namespace velmora
