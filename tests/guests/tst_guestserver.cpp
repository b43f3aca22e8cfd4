/*
 * Runs a real GuestServer on the loopback address against a FakeDesk and checks what a client
 * sees, what the desk receives and what the operator is told. For each test, init builds a fresh
 * folder, desk, log, server and network manager and starts the server; cleanup takes them down in
 * reverse. Requests go out either through QNetworkAccessManager, for well-formed traffic, or over
 * bare sockets, for bytes a proper client would not send. Refusals come back through the event log
 * into events_, which needs the test's event loop, so tests wait for them with the QTRY macros.
 */
#include "FakeDesk.h"
#include "UploadForm.h"
#include "config/LanguageFile.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestServer.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

const QByteArray Code = "K7PX3QMR";
// 65536 bytes, small enough that going just over the limit costs a test little.
constexpr qint64 Limit = 64 * 1024;

// Only the first two bytes, FF D8, look like a JPEG; the rest is a fixed pattern. The same size
// gives the same bytes, so tests rebuild the expected picture instead of keeping it. The size must
// be at least 2 for the two marker writes, and the int product would overflow past index 271181.
QByteArray Jpeg(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    bytes[0] = char(0xff);
    bytes[1] = char(0xd8);
    return bytes;
}

// A response read from a bare socket. The status stays 0 when nothing readable came back, which
// tests use to tell silence from a refusal.
struct Answer {
    int status = 0;
    QByteArray head, body;
    bool closed = false; // the server closed the connection
    // Ignores case and returns the first match. Splitting at the line feed leaves a carriage
    // return on each line, which trimmed() takes off. A missing header and an empty one both give
    // an empty result.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ":")) return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Without a blank line everything lands in head and the body stays empty. The status is the second
// word of the first line: "HTTP/1.1 404 Not Found" gives 404, and empty input gives 0.
Answer Parse(const QByteArray& raw) {
    Answer a;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    a.head = raw.left(end);
    a.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    const QList<QByteArray> first = a.head.left(a.head.indexOf('\r')).split(' ');
    a.status = first.size() > 1 ? first[1].toInt() : 0;
    return a;
}

// Builds a multipart body with a fixed boundary. The default ending adds the two dashes that close
// a form; passing just a line break instead makes the last boundary look like the start of another
// part, so the form never ends.
QByteArray Form(const QList<std::pair<QByteArray, QByteArray>>& fields, const QByteArray& ending = "--\r\n") {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += "--b0und4ry\r\nContent-Disposition: form-data; name=\"" + name + "\"";
        // A file name that climbs out of its folder: whatever used it as a path would write
        // somewhere else.
        if (name == "photo") body += "; filename=\"../../etc/passwd\"\r\nContent-Type: image/jpeg";
        body += "\r\n\r\n" + value + "\r\n";
    }
    return body + "--b0und4ry" + ending;
}

// Content-Length is taken from the body, so the request is complete as framed even when the form
// inside is broken. "Connection: close" lets raw() read until the server hangs up. An empty type
// means the multipart type with the boundary that Form() writes.
QByteArray Post(const QByteArray& path, const QByteArray& body, const QByteArray& type = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " +
           (type.isEmpty() ? QByteArray("multipart/form-data; boundary=b0und4ry") : type) +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestGuestServer : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // The server is constructed with references to the desk and the log, so both must be created
    // before it and outlive it.
    std::unique_ptr<FakeDesk> desk_;
    std::unique_ptr<GuestEventLog> log_;
    std::unique_ptr<GuestServer> server_;
    std::unique_ptr<QNetworkAccessManager> net_;
    // Collects every event since init and is not emptied within a test, so told() also finds
    // earlier ones.
    QList<GuestEvent> events_;
    // Kept between calls of start(), so a restart within a test changes only what its tweak
    // touches.
    GuestServerConfig config_;

    QString incoming() const { return dir_->filePath("Guests/Incoming"); }
    // The names begin with a dot, which makes them hidden on Unix; without QDir::Hidden the list
    // would be empty there and the checks for leftovers would prove nothing.
    QStringList spoolFiles() const {
        return QDir(incoming()).entryList({".upload-*"}, QDir::Files | QDir::Hidden);
    }
    QByteArray path(const QByteArray& rest = {}) const { return "/e/" + Code + rest; }

    // Since init has already started the server, a call from a test is a restart with the changed
    // settings. A failed QVERIFY2 leaves only this helper: the test is marked as failed but its
    // remaining lines still run.
    void start(const std::function<void(GuestServerConfig&)>& tweak = {}) {
        if (tweak) tweak(config_);
        const auto error = server_->start(config_);
        QVERIFY2(!error, error ? qPrintable(error->system) : "");
    }

    // Copies out the first event with this reason and leaves found untouched if there is none. It
    // does not wait, so callers that expect an event poll it.
    bool told(GuestRefusal reason, GuestEvent* found = nullptr) {
        for (const GuestEvent& e : events_)
            if (e.reason == reason) {
                if (found) *found = e;
                return true;
            }
        return false;
    }

    // Sends the bytes untouched and reads until the server closes or stays silent for 20 seconds.
    // The waiting calls block without running the test's event loop, so the server has to answer
    // without it. A request that leaves the connection open costs the full wait.
    Answer raw(const QByteArray& request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server_->port());
        if (!socket.waitForConnected(10000)) return {};
        socket.write(request);
        QByteArray in;
        // The read after the loop picks up bytes that arrived together with the close, when
        // waitForReadyRead no longer reports them.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
            in += socket.readAll();
        in += socket.readAll();
        Answer a = Parse(in);
        a.closed = socket.state() != QAbstractSocket::ConnectedState;
        return a;
    }

    // A socket that sent part of an upload and stays open, once its file exists.
    std::unique_ptr<QTcpSocket> halfUpload() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server_->port());
        socket->waitForConnected(10000);
        // The header promises the full length, but only half is sent. With 40000 photo bytes the
        // cut falls inside the picture, so the server is left in the middle of the file.
        const QByteArray whole = Post(path("/photos"), Form({{"photo", Jpeg(40000)}}));
        socket->write(whole.left(whole.size() / 2));
        socket->flush();
        return socket;
    }

    // The pointer belongs to net_ once finish() has run, so header() works until cleanup.
    struct Reply {
        int status = 0;
        QByteArray body;
        QNetworkReply* reply = nullptr;
        QByteArray header(const char* name) const { return reply->rawHeader(name); }
    };
    // A reply may have finished while the test waited for another one. Its signal is then gone,
    // and waiting for it would use up the whole 30 seconds, hence the check first.
    Reply finish(QNetworkReply* reply) {
        reply->setParent(net_.get());
        if (!reply->isFinished()) QSignalSpy(reply, &QNetworkReply::finished).wait(30000);
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply};
    }
    QNetworkRequest request(const QByteArray& rest) const {
        return QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_->port()) + path(rest)));
    }
    // Returns at once so that several uploads can be under way together. The form is read while
    // sending, so it is handed to the reply and lives as long as that does.
    QNetworkReply* upload(const QByteArray& photo, const QByteArray& name = {}) {
        QHttpMultiPart* form = GuestUploadForm(photo, name);
        QNetworkReply* reply = net_->post(request("/photos"), form);
        form->setParent(reply);
        return reply;
    }
    Reply get(const QByteArray& rest, const QByteArray& language = {}) {
        QNetworkRequest r = request(rest);
        if (!language.isEmpty()) r.setRawHeader("Accept-Language", language);
        return finish(net_->get(r));
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the files, events or settings of another.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        desk_ = std::make_unique<FakeDesk>(dir_->filePath("taken"));
        log_ = std::make_unique<GuestEventLog>();
        events_.clear();
        // Naming this as the context makes the append run on the test's thread even if the signal
        // comes from another one, so events_ needs no lock. It also means that events arrive only
        // while the test's event loop runs.
        connect(log_.get(), &GuestEventLog::eventsWaiting, this, [this] { events_ += log_->take(); });
        server_ = std::make_unique<GuestServer>(*desk_, *log_);
        net_ = std::make_unique<QNetworkAccessManager>();
        config_ = {};
        config_.address = QHostAddress::LocalHost;
        // Port 0 lets the system choose a free one; the tests ask server_->port() for it.
        config_.port = 0;
        config_.code = Code;
        config_.maxBytes = Limit;
        config_.incomingFolder = incoming();
        // One second keeps the tests for stalled and silent clients quick. Tests that hold idle
        // connections on purpose raise it.
        config_.timeoutSeconds = 1;
        // This and the next two limits are high enough not to interfere; tooOften and
        // connectionLimits lower them to reach them.
        config_.connections = 40;
        config_.connectionsPerAddress = 24;
        config_.uploadsPerWindow = 1000;
        config_.windowSeconds = 3600;
        start();
    }
    // Users go before what they use: the server before the log and the desk it refers to, and the
    // folder last, when nobody writes to it any more.
    void cleanup() {
        net_.reset();
        server_.reset();
        log_.reset();
        desk_.reset();
        dir_.reset();
    }

    // The picture goes to a new hidden file of Incoming, readable by us alone, and the desk
    // takes it from there; the name comes with it, the client's file name and type never do.
    void uploadIsStreamedToTheDesk() {
        const QByteArray photo = Jpeg(40000);
        const Reply r = finish(upload(photo, "Ann"));
        QCOMPARE(r.status, 201);
        QCOMPARE(QJsonDocument::fromJson(r.body).object(), QJsonObject({{"id", "p1x"}}));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        const QList<FakeDesk::Seen> seen = desk_->uploads();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].content, photo);
        QCOMPARE(seen[0].upload.bytes, qint64(photo.size()));
        QCOMPARE(seen[0].upload.guestName, QStringLiteral("Ann"));
        QCOMPARE(seen[0].upload.client, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(QFileInfo(seen[0].upload.spoolFile).absolutePath(),
                 QFileInfo(incoming()).absoluteFilePath());
        QVERIFY2(QRegularExpression("^\\.upload-[0-9a-f]{32}$").match(seen[0].spoolName).hasMatch(),
                 qPrintable(seen[0].spoolName));
        // When the caller owns the file, Qt reports the same rights a second time as user flags.
        // Those are masked out, and the rest must be exactly read and write for the owner, so one
        // bit for group or others fails.
        QCOMPARE(seen[0].permissions & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Nothing may stay behind in Incoming once the desk has taken the picture.
        QVERIFY(spoolFiles().isEmpty());
    }

    // Every answer, refusals and misses too.
    void everyAnswerCarriesTheSafetyHeaders_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("page") << QByteArray("GET " + path() +
                                            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QTest::newRow("miss") << QByteArray("GET /e/WRONG HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QTest::newRow("refusal") << Post(path("/photos"), "x=1", "application/x-www-form-urlencoded");
        QTest::newRow("upload") << Post(path("/photos"), Form({{"photo", Jpeg(100)}}));
    }
    void everyAnswerCarriesTheSafetyHeaders() {
        QFETCH(QByteArray, request);
        const Answer a = raw(request);
        // Checked first, so that a lost connection fails as such and not as a missing header.
        QVERIFY(a.status > 0);
        QCOMPARE(a.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(a.header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(a.header("Content-Security-Policy").startsWith("default-src 'self'"));
    }

    // A value of -1 stands for "not known" and its key must be absent from the JSON, not sent as
    // -1. The bodies are compared byte for byte, so key order and the lack of spaces count too.
    void status_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("waiting") << int(GuestPhotoState::Waiting) << 3 << 95 << -1
                                 << QByteArray(
                                        R"({"estimatedWaitSeconds":95,"queuePlace":3,"state":"waiting"})");
        QTest::newRow("waiting, no estimate")
            << int(GuestPhotoState::Waiting) << -1 << -1 << -1 << QByteArray(R"({"state":"waiting"})");
        QTest::newRow("approved") << int(GuestPhotoState::Approved) << 1 << 10 << -1
                                  << QByteArray(
                                         R"({"estimatedWaitSeconds":10,"queuePlace":1,"state":"approved"})");
        QTest::newRow("rejected") << int(GuestPhotoState::Rejected) << -1 << -1 << -1
                                  << QByteArray(R"({"state":"rejected"})");
        QTest::newRow("on the wall") << int(GuestPhotoState::OnTheWall) << -1 << -1 << 12
                                     << QByteArray(R"({"column":12,"row":7,"state":"onwall"})");
    }
    void status() {
        QFETCH(int, state);
        QFETCH(int, place);
        QFETCH(int, wait);
        QFETCH(int, column);
        QFETCH(QByteArray, json);
        // The row number is 7 whenever the table gives a column and -1 otherwise, which is where
        // the 7 in the last row's JSON comes from.
        desk_->statuses["p1x"] = {GuestPhotoState(state), place, wait, column, column >= 0 ? 7 : -1};
        const Reply r = get("/photos/p1x");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, json);
        // The desk has no entry for p2x, and an id nobody knows is a miss, not an empty status.
        QCOMPARE(get("/photos/p2x").status, 404);
    }

    // The bytes the desk holds for an id must come out unchanged; an id without a crop is a 404.
    void whereJpeg() {
        desk_->crops["p1x"] = Jpeg(500);
        const Reply r = get("/photos/p1x/where.jpg");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Type"), QByteArray("image/jpeg"));
        QCOMPARE(r.body, Jpeg(500));
        QCOMPARE(get("/photos/p2x/where.jpg").status, 404);
    }

    // The English title contains markup characters and is expected in escaped form; the German one
    // comes from the language file in the source tree.
    void page_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("lang");
        QTest::newRow("none") << QByteArray() << "Photos &lt;b&gt; &amp; &quot;you&quot;" << QByteArray("en");
        QTest::newRow("english") << QByteArray("en-GB,en;q=0.9") << "Photos &lt;b&gt; &amp; &quot;you&quot;"
                                 << QByteArray("en");
        QTest::newRow("german") << QByteArray("de-DE,de;q=0.9,en;q=0.5") << "Dein Foto an der Wand"
                                << QByteArray("de");
    }
    void page() {
        QFETCH(QByteArray, language);
        QFETCH(QString, title);
        QFETCH(QByteArray, lang);
        // The test needs VELMORA_SOURCE_DIR in its environment; without it the path becomes
        // "/data/Languages".
        const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + "/data/Languages";
        start([&](GuestServerConfig& c) {
            c.english.title = "Photos <b> & \"you\"";
            c.german = GuestPageTexts::read(folder, "Deutsch");
        });
        const Reply r = get({}, language);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        const QString page = QString::fromUtf8(r.body);
        QVERIFY(page.contains("<html lang=\"" + lang + "\">"));
        QVERIFY2(page.contains("<h1>" + title + "</h1>"), qPrintable(page.left(2000)));
        // One raw <b> anywhere would mean that the title reached the page unescaped.
        QVERIFY(!page.contains("<b>"));
        QVERIFY(page.contains("accept=\"image/*\" capture>"));
        QVERIFY(!page.contains("://")); // nothing from outside
        // The inline script and style run by this answer's nonce alone.
        const QRegularExpressionMatch nonce = QRegularExpression("script-src 'nonce-([A-Za-z0-9+/=]{24})'")
                                                  .match(r.header("Content-Security-Policy"));
        QVERIFY(nonce.hasMatch());
        QVERIFY(page.contains("<script nonce=\"" + nonce.captured(1) + "\">"));
        QVERIFY(page.contains("<style nonce=\"" + nonce.captured(1) + "\">"));
        // With exactly one script and one style element, the two nonce checks above cover them
        // all. Style attributes are ruled out because a nonce does not apply to them.
        QVERIFY(page.count("<script") == 1 && page.count("<style") == 1 && !page.contains(" style="));
        // Asking for the same page again must give another policy, because a nonce that repeats
        // could be known in advance.
        QVERIFY(get({}, language).header("Content-Security-Policy") != r.header("Content-Security-Policy"));
    }

    // A wrong code or a trick gets the very same answer as any miss, and the server goes on.
    void missesRevealNothing_data() {
        // Only method and target; the test adds the version and headers.
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("wrong code") << QByteArray("GET /e/K7PX3QMS");
        QTest::newRow("wrong code upload") << QByteArray("POST /e/K7PX3QMS/photos");
        QTest::newRow("code prefix") << QByteArray("GET /e/K7PX");
        QTest::newRow("dot dot") << QByteArray("GET /e/K7PX3QMR/../x");
        // Would lead to the real page if the server resolved the dots before matching.
        QTest::newRow("dot dot to the code") << QByteArray("GET /e/x/../K7PX3QMR");
        QTest::newRow("encoded slash") << QByteArray("GET /e/K7PX3QMR%2Fphotos%2Fp1x");
        QTest::newRow("encoded code") << QByteArray("GET /e/%4B7PX3QMR");
        QTest::newRow("encoded dot dot") << QByteArray("GET /e/K7PX3QMR/photos/%2e%2e/where.jpg");
        QTest::newRow("nul") << QByteArray("GET /e/K7PX3QMR%00");
        QTest::newRow("long") << "GET /e/K7PX3QMR/" + QByteArray(2000, 'a');
        QTest::newRow("PUT") << QByteArray("PUT /e/K7PX3QMR/photos");
        QTest::newRow("HEAD") << QByteArray("HEAD /e/K7PX3QMR");
        QTest::newRow("absolute form") << QByteArray("GET http://x/etc/passwd");
    }
    void missesRevealNothing() {
        QFETCH(QByteArray, line);
        // Gives p1x a status, so the encoded-slash row would find something if the path were
        // decoded.
        desk_->statuses["p1x"] = {};
        // The yardstick: an address with nothing of the guest pages in it. The bodies must be
        // equal, so the answer cannot tell a near miss from a far one.
        const Answer miss = raw("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const Answer a = raw(line + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(a.status, 404);
        // An answer to HEAD has no body to compare.
        if (!line.startsWith("HEAD")) QCOMPARE(a.body, miss.body);
        QCOMPARE(a.header("Content-Type"), miss.header("Content-Type"));
        QCOMPARE(get({}).status, 200);
    }

    // Longer than the connection's memory: refused by the library, and the server goes on.
    void overlongRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("path") << "GET /e/" + QByteArray(200000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
        QTest::newRow("header") << "GET " + path() + " HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(200000, 'a') +
                                       "\r\n\r\n";
    }
    void overlongRequestsAreRefused() {
        QFETCH(QByteArray, request);
        const Answer a = raw(request);
        // Status 0 is accepted because the connection may be closed without any answer; what must
        // not appear is a success. The request does not ask for a close, so the check below shows
        // that the server hung up by itself.
        QVERIFY2(a.status == 0 || a.status == 414 || a.status == 431 || a.status == 413, a.head.constData());
        QVERIFY(a.closed);
        QCOMPARE(get({}).status, 200);
    }

    void tooLarge_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("declared length") << "declared";
        QTest::newRow("picture just over") << "picture";
        QTest::newRow("no length") << "chunked";
    }
    void tooLarge() {
        QFETCH(QString, how);
        if (how == "declared") {
            // Answered before the body: a phone with 2 GB to send learns at once.
            QTcpSocket s;
            // Declares 2147483648 bytes, one more than a signed 32-bit int can hold, and sends
            // none of them. A server that waited for the body would never get to answer.
            s.connectToHost(QHostAddress::LocalHost, server_->port());
            QVERIFY(s.waitForConnected(10000));
            s.write("POST " + path("/photos") +
                    " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                    "boundary=b0und4ry\r\nContent-Length: 2147483648\r\n\r\n");
            QByteArray in;
            while (!in.contains("\r\n\r\n") && s.waitForReadyRead(20000))
                in += s.readAll();
            QCOMPARE(Parse(in).status, 413);
        } else if (how == "picture") {
            // 65537 bytes are refused and 65536 accepted, although the form around the picture
            // makes that request longer than the limit. So the limit counts the picture, not the
            // whole body.
            QCOMPARE(finish(upload(Jpeg(int(Limit) + 1))).status, 413);
            QCOMPARE(finish(upload(Jpeg(int(Limit)))).status, 201); // the limit itself is fine
        } else {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, server_->port());
            QVERIFY(s.waitForConnected(10000));
            s.write("POST " + path("/photos") +
                    " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                    "boundary=b0und4ry\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The part's headers take 115 bytes, so cutting at 8100 leaves 7985 bytes of photo and
            // no boundary after them. The chunks that follow therefore continue the same picture.
            const QByteArray start = Form({{"photo", Jpeg(8000)}}).left(8100);
            // Chunk sizes are written in hexadecimal: 8100 goes out as 1fa4, and 8192 below as
            // 2000.
            s.write(QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n");
            const QByteArray chunk = QByteArray(8192, 'x');
            // At most 2000 chunks of 8192 bytes, about 16 MB or 250 times the limit; the loop ends
            // early when the server hangs up.
            for (int i = 0; i < 2000 && s.state() == QAbstractSocket::ConnectedState; ++i) {
                s.write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                s.waitForBytesWritten(1000);
            }
            QTRY_VERIFY_WITH_TIMEOUT(s.state() != QAbstractSocket::ConnectedState || !s.waitForReadyRead(100),
                                     30000);
            // The server may hang up without the answer getting through, so the test rules out
            // success and does not insist on 413.
            QVERIFY(!s.readAll().startsWith("HTTP/1.1 2"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal::TooLarge), 20000);
        QVERIFY(spoolFiles().isEmpty());
        // The picture case has one accepted upload at the limit, so the desk's list need not be
        // empty, but nothing larger may be in it.
        for (const FakeDesk::Seen& seen : desk_->uploads())
            QVERIFY(seen.upload.bytes <= Limit);
    }

    void notAPicture() {
        const Reply r = finish(upload("<html>not a photo</html>", "Eve"));
        QCOMPARE(r.status, 415);
        GuestEvent event;
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal::NotAPicture, &event), 20000);
        QCOMPARE(event.client, QStringLiteral("127.0.0.1"));
        // For this refusal the event's detail is the name the guest entered.
        QCOMPARE(event.detail, QStringLiteral("Eve"));
        QVERIFY(spoolFiles().isEmpty());
    }

    void malformedForms_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("not multipart")
            << Post(path("/photos"), "photo=abc", "application/x-www-form-urlencoded");
        QTest::newRow("no type") << QByteArray(
            "POST " + path("/photos") +
            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc");
        // The body is a good form; only the header fails to name the boundary that splits it.
        QTest::newRow("no boundary") << Post(path("/photos"), Form({{"photo", Jpeg(100)}}),
                                             "multipart/form-data");
        QTest::newRow("no photo") << Post(path("/photos"), Form({{"name", "Ann"}}));
        QTest::newRow("empty photo") << Post(path("/photos"), Form({{"photo", {}}}));
        QTest::newRow("two photos") << Post(path("/photos"),
                                            Form({{"photo", Jpeg(100)}, {"photo", Jpeg(100)}}));
        // The photo itself arrives whole, but the form is never closed, so it must be dropped all
        // the same.
        QTest::newRow("no closing boundary") << Post(path("/photos"), Form({{"photo", Jpeg(100)}}, "\r\n"));
    }
    void malformedForms() {
        QFETCH(QByteArray, request);
        QCOMPARE(raw(request).status, 400);
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal::Malformed), 20000);
        // Status 400 alone would not show this: no picture from a broken form may reach the desk,
        // even one that was complete before the fault turned up.
        QVERIFY(desk_->uploads().isEmpty());
        QVERIFY(spoolFiles().isEmpty());
    }

    // A phone that goes away, or goes quiet, in the middle: its file goes, the operator hears.
    void droppedUploads_data() {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("reason");
        QTest::newRow("cut short") << true << int(GuestRefusal::CutShort);
        QTest::newRow("stalled") << false << int(GuestRefusal::Stalled);
    }
    void droppedUploads() {
        QFETCH(bool, abort);
        QFETCH(int, reason);
        auto socket = halfUpload();
        // The abort has to hit an upload in progress, so the test waits until the file exists.
        QTRY_COMPARE_WITH_TIMEOUT(spoolFiles().size(), 1, 20000);
        if (abort) socket->abort();
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal(reason)), 20000);
        QVERIFY(spoolFiles().isEmpty());
        // Each ending must be reported under its own reason; the other one must not appear as
        // well.
        QVERIFY(!told(GuestRefusal(abort ? GuestRefusal::Stalled : GuestRefusal::CutShort)));
        if (!abort)
            QTRY_VERIFY_WITH_TIMEOUT(
                socket->state() != QAbstractSocket::ConnectedState || !socket->waitForReadyRead(10), 20000);
        QVERIFY(desk_->uploads().isEmpty());
    }

    // Sends not a single byte, so only the one-second timeout from init can end the connection.
    void silentConnectionIsDropped() {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server_->port());
        QVERIFY(s.waitForConnected(10000));
        QVERIFY(s.waitForDisconnected(20000));
    }

    // Size and name both carry the index, so a mix-up between uploads shows: the name "5" must
    // come with exactly Jpeg(20005). Sixteen different ids show that none is given out twice.
    void manyAtOnce() {
        QList<QNetworkReply*> replies;
        for (int i = 0; i < 16; ++i)
            replies << upload(Jpeg(20000 + i), QByteArray::number(i));
        QSet<QString> ids;
        for (QNetworkReply* reply : replies) {
            const Reply r = finish(reply);
            QCOMPARE(r.status, 201);
            ids << QJsonDocument::fromJson(r.body).object().value("id").toString();
        }
        QCOMPARE(ids.size(), 16);
        const QList<FakeDesk::Seen> seen = desk_->uploads();
        QCOMPARE(seen.size(), 16);
        for (const FakeDesk::Seen& s : seen)
            QCOMPARE(s.content, Jpeg(20000 + s.upload.guestName.toInt()));
        QVERIFY(spoolFiles().isEmpty());
    }

    void tooOften() {
        start([](GuestServerConfig& c) { c.uploadsPerWindow = 3; });
        for (int i = 0; i < 3; ++i)
            QCOMPARE(finish(upload(Jpeg(1000))).status, 201);
        const Reply r = finish(upload(Jpeg(1000)));
        QCOMPARE(r.status, 429);
        // The window of 3600 seconds set in init, as the client is told it.
        QCOMPARE(r.header("Retry-After"), QByteArray("3600"));
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal::TooOften), 20000);
        QCOMPARE(desk_->uploads().size(), 3);
        QCOMPARE(get({}).status, 200); // looking is not limited
    }

    // Each row sets one limit to 2 and leaves the other far above it, so the third connection can
    // break only the limit under test.
    void connectionLimits_data() {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<int>("reason");
        QTest::newRow("from one address") << 40 << 2 << int(GuestRefusal::AddressLimit);
        QTest::newRow("in all") << 2 << 24 << int(GuestRefusal::ConnectionLimit);
    }
    void connectionLimits() {
        QFETCH(int, connections);
        QFETCH(int, perAddress);
        QFETCH(int, reason);
        start([&](GuestServerConfig& c) {
            c.connections = connections;
            c.connectionsPerAddress = perAddress;
            // The held sockets send nothing, and the one second from init would close them before
            // the third one is tried.
            c.timeoutSeconds = 60;
        });
        QTcpSocket held[2], refused;
        for (QTcpSocket& s : held) {
            s.connectToHost(QHostAddress::LocalHost, server_->port());
            QVERIFY(s.waitForConnected(10000));
        }
        // No request is needed: the connection is dropped for being one too many, while the two
        // held ones must stay.
        refused.connectToHost(QHostAddress::LocalHost, server_->port());
        QVERIFY(refused.waitForDisconnected(20000));
        QTRY_VERIFY_WITH_TIMEOUT(told(GuestRefusal(reason)), 20000);
        for (QTcpSocket& s : held)
            QCOMPARE(s.state(), QAbstractSocket::ConnectedState);
        // Giving up one connection must free its place. The server notices the abort a little
        // later, so the request is repeated until it gets through.
        held[0].abort();
        QTRY_COMPARE_WITH_TIMEOUT(
            raw("GET " + path() + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status, 200, 20000);
    }

    // The name is outside text: capped, kept whole to the last character, passed on as sent.
    void names_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("markup and controls") << QByteArray("<img src=x onerror=alert(1)>\x1b[2J\r\nX")
                                             << QStringLiteral("<img src=x onerror=alert(1)>\x1b[2J\r\nX");
        // Plain ASCII, where 100 bytes are 100 characters.
        QTest::newRow("capped at 100 bytes") << QByteArray(300, 'a') << QString(100, 'a');
        // One byte for the a and two for each of the 60 others make 121. A cut at 100 would split
        // the 50th of them, so 49 stay: 1 + 49 * 2 = 99 bytes.
        QTest::newRow("no half character")
            << QByteArray("a") + QString(60, QChar(0xfc)).toUtf8() << "a" + QString(49, QChar(0xfc));
        // FF and FE cannot occur in UTF-8; they are dropped and the readable part stays.
        QTest::newRow("not UTF-8") << QByteArray("Ann\xff\xfe") << QStringLiteral("Ann");
    }
    void names() {
        QFETCH(QByteArray, sent);
        QFETCH(QString, kept);
        QCOMPARE(finish(upload(Jpeg(100), sent)).status, 201);
        // value(0) gives an empty entry if no upload arrived, so the comparison fails instead of
        // the test crashing.
        QCOMPARE(desk_->uploads().value(0).upload.guestName, kept);
    }

    void stopWithConnectionsOpen() {
        // Ten minutes, so that no timeout can close the connections or remove the files before
        // stop() does.
        start([](GuestServerConfig& c) { c.timeoutSeconds = 600; });
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 3; ++i)
            sockets.push_back(halfUpload());
        QTRY_COMPARE_WITH_TIMEOUT(spoolFiles().size(), 3, 20000);
        // Three connections that have sent nothing join the three halted uploads, so stop() meets
        // both kinds.
        for (int i = 0; i < 3; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, server_->port());
            QVERIFY(sockets.back()->waitForConnected(10000));
        }
        server_->stop();
        QVERIFY(!server_->isRunning());
        QCOMPARE(server_->port(), quint16(0));
        // Checked right after stop() without waiting: by the time it returns, the unfinished files
        // must be gone.
        QVERIFY(spoolFiles().isEmpty());
        for (auto& s : sockets)
            QVERIFY(s->state() != QAbstractSocket::ConnectedState || s->waitForDisconnected(20000));
        // These uploads ended because the server stopped, which must not be blamed on the guests.
        QVERIFY(!told(GuestRefusal::CutShort) && !told(GuestRefusal::Stalled));
    }

    // Refused by the system: the operator is told why, and the running server stays as it was.
    void portTaken() {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        const quint16 running = server_->port();
        // A copy, started directly on the server: the start() helper would fail the test on the
        // very error expected here.
        GuestServerConfig moved = config_;
        moved.port = other.serverPort();
        moved.incomingFolder = dir_->filePath("elsewhere");
        const auto error = server_->start(moved);
        QVERIFY(error);
        QCOMPARE(int(error->kind), int(GuestServer::StartError::PortTaken));
        const QString text = GuestStartErrorText(InterfaceTexts{}, *error);
        QVERIFY2(text.contains(QString::number(other.serverPort())) && text.contains("in use"),
                 qPrintable(text));
        QVERIFY(server_->isRunning());
        QCOMPARE(server_->port(), running);
        QCOMPARE(get({}).status, 200);
        // The failed start must not even have created the new folder.
        QVERIFY(!QFileInfo::exists(moved.incomingFolder));
    }

    void startRemovesLeftoverSpools() {
        // Shorter than the 32 digits of a real spool name, so the cleanup has to go by the prefix.
        // The ordinary photo beside it must survive.
        QFile left(incoming() + "/.upload-0123");
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QFile kept(incoming() + "/photo.jpg");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        start();
        QVERIFY(spoolFiles().isEmpty());
        QVERIFY(kept.exists());
    }
};

// Sockets, queued signals and the QTRY macros need an event loop, hence a core application, but no
// display.
QTEST_GUILESS_MAIN(TestGuestServer)
#include "tst_guestserver.moc"
