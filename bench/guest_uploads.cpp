// The show's frame clock while 20 phones upload 6 MB photos at once over loopback: a 60 Hz clock
// on the main thread, first alone, then while the guest server takes the uploads. Prints the p99
// tick interval as a ratio of the nominal interval, the longest gap, and how much resident memory
// grew, for both. The phones are a child process, so their buffers do not count.
// The round of uploads is repeated (default 5 times) so the figures rest on enough ticks.
// Usage: bench_guest_uploads [phones=20] [MB=6] [rounds=5]

#include "Spread.h"
#include "guests/GuestDesk.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestServer.h"
#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace velmora;

namespace {

constexpr double NominalMs = 1000.0 / 60;
const QByteArray Code = "BENCH234";

// Takes every upload and lets it go, as quickly as a desk that only looks at the first bytes.
struct QuickDesk : GuestDesk {
    std::atomic<int> taken{0};
    Accepted accept(const GuestUpload& upload) override {
        QFile::remove(upload.spoolFile);
        return {Refusal::None, QStringLiteral("p%1").arg(++taken)};
    }
    std::optional<GuestPhotoStatus> status(const QString&) const override { return std::nullopt; }
    QByteArray whereJpeg(const QString&) const override { return {}; }
};

// Each phone its own connection pool, so all upload at once.
int Phones(quint16 port, int phones, int megabytes) {
    // Phones are other machines: here they should take what the show leaves, not compete with it.
    setpriority(PRIO_PROCESS, 0, 19);
    QByteArray photo(megabytes * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 2654435761u) >> 13);
    photo[0] = char(0xff);
    photo[1] = char(0xd8);
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    int open = phones, created = 0;
    QEventLoop loop;
    for (int p = 0; p < phones; ++p) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"photo\"; filename=\"a.jpg\"");
        part.setBody(photo);
        form->append(part);
        QNetworkReply* reply = managers.back()->post(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/e/%2/photos").arg(port).arg(Code))),
            form);
        form->setParent(reply);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201) ++created;
            if (--open == 0) loop.quit();
        });
    }
    loop.exec();
    std::printf("%d\n", created);
    return 0;
}

struct Run {
    std::vector<double> intervals;
    int memoryBefore = 0, memoryMost = 0;
    double seconds = 0;
};

// Ticks every nominal interval on the main thread while work runs, until done says so.
Run UnderFrameClock(const std::function<void(std::function<void()>)>& work) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    double last = 0;
    long long tick = 0;
    bool finished = false;
    run.memoryBefore = run.memoryMost = processMemoryMB();
    std::function<void()> next = [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (tick > 0) run.intervals.push_back(now - last);
        last = now;
        ++tick;
        run.memoryMost = std::max(run.memoryMost, processMemoryMB());
        if (finished) return loop.quit();
        const double due = tick * NominalMs - clock.nsecsElapsed() / 1e6;
        QTimer::singleShot(std::max(0, int(due)), Qt::PreciseTimer, next);
    };
    QTimer::singleShot(0, Qt::PreciseTimer, next);
    work([&] { finished = true; });
    loop.exec();
    run.seconds = clock.elapsed() / 1000.0;
    return run;
}

void Report(const char* what, const Run& run) {
    const Spread s = SpreadOf(run.intervals);
    Print(what, s);
    std::printf("%-34s p99 %.2f x nominal, longest gap %.2f x nominal, memory %d -> %d MB (+%d MB), %.1f s\n",
                "", s.p99 / NominalMs, s.max / NominalMs, run.memoryBefore, run.memoryMost,
                run.memoryMost - run.memoryBefore, run.seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 4 && args[1] == "--phones")
        return Phones(quint16(args[2].toUInt()), args[3].toInt(), args[4].toInt());
    const int phones = args.size() > 1 ? std::max(1, args[1].toInt()) : 20;
    const int megabytes = args.size() > 2 ? std::max(1, args[2].toInt()) : 6;
    const int rounds = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;

    QTemporaryDir dir;
    QuickDesk desk;
    GuestEventLog log;
    GuestServer server(desk, log);
    GuestServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.code = Code;
    config.incomingFolder = dir.filePath("Incoming");
    config.connectionsPerAddress = phones + 4;
    config.uploadsPerWindow = phones * rounds;
    if (const auto error = server.start(config)) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(error->system));
        return 1;
    }

    std::printf("%d phones uploading %d MB each over loopback, frame clock %.2f ms\n", phones, megabytes,
                NominalMs);
    const Run alone = UnderFrameClock([](std::function<void()> done) { QTimer::singleShot(8000, done); });
    QProcess phonesProcess;
    QElapsedTimer uploading;
    int created = 0, round = 0;
    const Run busy = UnderFrameClock([&](std::function<void()> done) {
        auto go = [&] {
            phonesProcess.start(QCoreApplication::applicationFilePath(),
                                {"--phones", QString::number(server.port()), QString::number(phones),
                                 QString::number(megabytes)});
        };
        QObject::connect(&phonesProcess, &QProcess::finished, [&, done, go] {
            created += phonesProcess.readAllStandardOutput().trimmed().toInt();
            if (++round < rounds) return go();
            done();
        });
        uploading.start();
        go();
    });
    const double seconds = uploading.elapsed() / 1000.0;
    Report("clock alone", alone);
    Report("clock while phones upload", busy);
    std::printf("%d of %d uploads taken (201) in %d rounds, %.1f s, %.0f MB/s\n", created, phones * rounds,
                rounds, seconds, phones * rounds * megabytes / std::max(seconds, 0.001));
    for (const GuestEvent& e : log.take())
        std::printf("refused: %s\n", qPrintable(e.client));
    return created == phones * rounds ? 0 : 1;
}
