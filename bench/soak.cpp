// A whole evening at a busy booth, shortened: the real window offscreen with short phases, a JPEG
// dropped into the booth folder every 2 seconds (some damaged, some still being written when the
// poll sees them, some named like a library picture, and the odd files that phones and other
// systems make: CMYK, data after the end marker, ".jpeg", EXIF-rotated, a Latin-1 name), then the
// backlog drained. Checks that every
// intact photo reached the library and was shown, that no booth file vanished without its copy,
// that resident memory at the end is within 10 % of the value after the first minute, and that
// the window still answers. Exit status 0 when every check holds.
// Usage: bench_soak [minutes=10] [drain-minutes=30]   (run by bench/soak.sh)

#include "ShowFolders.h"
#include "live/BoothIntake.h"
#include "ui/EventLog.h"
#include "ui/LiveController.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

using namespace velmora;

namespace {

QByteArray Photo(int seed) {
    QImage img(800, 600, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            row[3 * x] = uchar(x + seed * 41);
            row[3 * x + 1] = uchar(y * 2 + seed * 17);
            row[3 * x + 2] = uchar((x ^ y) + seed * 5);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 88);
    return bytes;
}

// The same picture as a CMYK JPEG, as print workflows write it.
QByteArray CmykPhoto(int seed) {
    const QImage rgb = QImage::fromData(Photo(seed)).convertToFormat(QImage::Format_RGB888);
    QByteArray cmyk(rgb.width() * rgb.height() * 4, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(cmyk.data());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, out += 4) {
            const int r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            const int k = 255 - std::max({r, g, b});
            out[0] = uchar(255 - r - k);
            out[1] = uchar(255 - g - k);
            out[2] = uchar(255 - b - k);
            out[3] = uchar(k);
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    QByteArray bytes;
    if (tj && tjCompress2(tj, reinterpret_cast<const uchar*>(cmyk.constData()), rgb.width(), 0, rgb.height(),
                          TJPF_CMYK, &jpeg, &size, TJSAMP_444, 88, 0) == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(jpeg), int(size));
    tjFree(jpeg);
    if (tj) tjDestroy(tj);
    return bytes;
}

// An EXIF block right after the start marker whose orientation says "turn 90 degrees clockwise".
QByteArray ExifRotated(const QByteArray& jpeg) {
    const char tiff[] = "II*\0\x08\0\0\0"                    // little-endian header, first directory at 8
                        "\x01\0"                             // one entry
                        "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" // Orientation, SHORT, 1, value 6
                        "\0\0\0\0";                          // no next directory
    QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff - 1);
    const int length = app1.size() + 2;
    QByteArray segment("\xFF\xE1");
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + app1 + jpeg.mid(2);
}

// Written byte for byte under a name that need not be UTF-8.
bool WriteRaw(const QByteArray& path, const QByteArray& bytes, bool append) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// Every file of a folder by content, whatever its name's encoding.
QHash<QByteArray, QByteArray> FilesByHash(const QString& folder) {
    QHash<QByteArray, QByteArray> byHash;
    QProcess ls;
    ls.start(QStringLiteral("find"),
             {folder, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-type"),
              QStringLiteral("f"), QStringLiteral("-print0")});
    ls.waitForFinished();
    for (const QByteArray& path : ls.readAllStandardOutput().split('\0')) {
        if (path.isEmpty()) continue;
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0) continue;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, int(n));
        ::close(fd);
        byHash.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1),
                      path.mid(path.lastIndexOf('/') + 1));
    }
    return byHash;
}

QByteArray Hash(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha1);
}

qint64 RssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double minutes = argc > 1 ? atof(argv[1]) : 10.0;
    const double drainMinutes = argc > 2 ? atof(argv[2]) : 30.0;
    messages::setSink([](messages::Kind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });

    QTemporaryDir dir;
    const QString root = dir.path();
    bench::MakeShowFolders(root);
    QImage::fromData(Photo(0)).save(root + "/Sources/source.jpg");
    for (int i = 1; i <= 30; ++i) {
        QFile f(root + QStringLiteral("/Library/lib%1.jpg").arg(i));
        if (f.open(QIODevice::WriteOnly)) f.write(Photo(100 + i));
    }

    TForm1 w(root);
    w.show();
    SetControlValue(&w, "CellSpin", 32);
    SetControlValue(&w, "AmountSpin", 24);
    for (auto [name, value] : {std::pair{"BlendBar", 1},
                               {"ShowBar", 1},
                               {"BoothBar", 1},
                               {"FlyBar", 2},
                               {"SleepBar", 1},
                               {"FrameBox", 25},
                               {"ComBar", 60}})
        SetControlValue(&w, name, value);
    w.AnalyzeAndInitiate(w.findChild<QObject*>(QStringLiteral("InitBtn")));
    auto* live = w.findChild<LiveController*>();
    w.StartProcess(w.findChild<QObject*>(QStringLiteral("StartBtn")));

    // What the booth dropped: name -> content hash; intact ones must be shown.
    QHash<QString, QByteArray> dropped, intact;
    int drops = 0, damaged = 0, partial = 0, clashes = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 rssAfterMinute = 0;
    // A show that stops moving for a minute is a fault: say what each timer did and where each
    // thread stands.
    int sleepTicks = 0, waitTicks = 0, lastShown = -1;
    qint64 lastProgress = 0;
    bool stallDumped = false;
    QObject::connect(live->sequence()->sleepTimer(), &QTimer::timeout, [&] { ++sleepTicks; });
    QObject::connect(live->waitTimer(), &QTimer::timeout, [&] { ++waitTicks; });
    QTimer watchdog;
    watchdog.setInterval(10'000);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const LiveSequence* q = live->sequence();
        if (clock.elapsed() % 60'000 < 10'000)
            std::printf("%6.1f s: shown %d, intake %d, busy %d, sleep %d (%d ticks), wait %d (%d ticks)\n",
                        clock.elapsed() / 1000.0, live->showCounter(), int(live->intake().state()),
                        q->cycleBusy(), q->sleepTimer()->isActive(), sleepTicks,
                        live->waitTimer()->isActive(), waitTicks);
        std::fflush(stdout);
        if (live->showCounter() != lastShown) {
            lastShown = live->showCounter();
            lastProgress = clock.elapsed();
        } else if (!stallDumped && clock.elapsed() - lastProgress > 60'000) {
            stallDumped = true;
            QProcess::execute(QStringLiteral("gdb"),
                              {QStringLiteral("-p"), QString::number(QCoreApplication::applicationPid()),
                               QStringLiteral("-batch"), QStringLiteral("-ex"),
                               QStringLiteral("thread apply all bt 30")});
        }
    });
    watchdog.start();
    QTimer booth;
    booth.setInterval(2000);
    int oddKinds[6] = {};
    QObject::connect(&booth, &QTimer::timeout, [&] {
        const int n = ++drops;
        QByteArray name = QStringLiteral("guest%1.jpg").arg(n, 4, 10, QLatin1Char('0')).toUtf8();
        QByteArray bytes = Photo(n);
        const QByteArray path = QFile::encodeName(root + "/Booth/");
        if (n % 7 == 0) { // damaged: never a picture
            bytes = QByteArray(20000, '\0');
            for (char& c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            ++damaged;
        } else {
            const int kind = n % 6;
            ++oddKinds[kind];
            if (kind == 1) bytes = CmykPhoto(n);
            if (kind == 2) bytes += QByteArray(3000, '\x5A'); // a phone's data after the end marker
            if (kind == 3) name.replace(".jpg", (n / 6) % 2 ? ".JPEG" : ".jpeg");
            if (kind == 4) bytes = ExifRotated(bytes);
            if (kind == 5) name = QByteArray("g\xe4st") + QByteArray::number(n) + ".jpg"; // Latin-1
            if (n % 5 == 0 && kind != 5) { // a library picture's name
                // Each clash names another library picture, so a booth file still waiting in a backlog
                // is never overwritten by the next drop, as no booth would.
                name = QStringLiteral("lib%1.jpg").arg(1 + (n / 5) % 30).toUtf8();
                ++clashes;
            }
            intact.insert(QString::fromLatin1(name) + QString::number(n), Hash(bytes));
        }
        dropped.insert(QString::fromLatin1(name) + QString::number(n), Hash(bytes));
        if (n % 4 == 0 && n % 7 != 0) { // still being written for a few seconds
            ++partial;
            WriteRaw(path + name, bytes.left(bytes.size() / 3), false);
            QTimer::singleShot(
                3500, [path, name, bytes] { WriteRaw(path + name, bytes.mid(bytes.size() / 3), true); });
        } else {
            WriteRaw(path + name, bytes, false);
        }
    });
    QTimer::singleShot(60'000, [&] { rssAfterMinute = RssKb(); });
    booth.start();

    QEventLoop loop;
    QTimer::singleShot(int(minutes * 60'000), [&] {
        booth.stop();
        std::printf(
            "dropped %d files (%d damaged, %d written slowly, %d name clashes; of the intact ones %d "
            "plain, %d CMYK, %d with a trailer, %d .jpeg, %d EXIF-rotated, %d Latin-1 names) in %.1f min\n",
            drops, damaged, partial, clashes, oddKinds[0], oddKinds[1], oddKinds[2], oddKinds[3], oddKinds[4],
            oddKinds[5], clock.elapsed() / 60000.0);
        std::fflush(stdout);
    });
    // Drained when every intact photo is in the library and has been shown.
    auto libraryHashes = [&] {
        QHash<QByteArray, QString> byHash;
        const auto raw = FilesByHash(root + "/Library");
        for (auto it = raw.cbegin(); it != raw.cend(); ++it)
            byHash.insert(it.key(), QFile::decodeName(it.value()));
        return byHash;
    };
    int missing = 0, unshown = 0;
    auto check = [&] {
        const auto byHash = libraryHashes();
        missing = unshown = 0;
        for (auto it = intact.cbegin(); it != intact.cend(); ++it) {
            const QString name = byHash.value(it.value());
            const int row = name.isEmpty() ? 0 : live->queue().findRow(name);
            if (name.isEmpty())
                ++missing;
            else if (!row || live->queue().row(row).shown < 1)
                ++unshown;
        }
        return missing == 0 && unshown == 0;
    };
    QTimer drain;
    drain.setInterval(5000);
    QObject::connect(&drain, &QTimer::timeout, [&] {
        if (booth.isActive()) return;
        if (check() || clock.elapsed() > qint64((minutes + drainMinutes) * 60'000)) loop.quit();
    });
    drain.start();
    loop.exec();
    check();

    // No booth file vanished without its copy: each is still in the booth or in the library.
    const auto byHash = libraryHashes();
    QSet<QByteArray> inBooth;
    const auto boothRaw = FilesByHash(root + "/Booth");
    for (auto it = boothRaw.cbegin(); it != boothRaw.cend(); ++it)
        inBooth.insert(it.key());
    int vanished = 0;
    for (const QByteArray& h : dropped)
        if (!byHash.contains(h) && !inBooth.contains(h)) ++vanished;

    // Still answering: a posted event runs promptly.
    QElapsedTimer answer;
    answer.start();
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    while (!answered && answer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 rssEnd = RssKb();
    const double growth = rssAfterMinute ? 100.0 * (rssEnd - rssAfterMinute) / rssAfterMinute : 0;

    std::printf(
        "run %.1f min; intact %lld: %d not in the library, %d not shown; %d vanished; "
        "%d pictures shown; RSS after 1 min %lld kB, at the end %lld kB (%+.1f %%); answered in %lld ms\n",
        clock.elapsed() / 60000.0, (long long)intact.size(), missing, unshown, vanished, live->showCounter(),
        (long long)rssAfterMinute, (long long)rssEnd, growth, (long long)answer.elapsed());
    // What became of a photo that did not reach the library: where it is and what the log said.
    QHash<QByteArray, QString> boothByHash;
    for (auto it = boothRaw.cbegin(); it != boothRaw.cend(); ++it)
        boothByHash.insert(it.key(), QFile::decodeName(it.value()));
    for (auto it = intact.cbegin(); it != intact.cend(); ++it) {
        if (byHash.contains(it.value())) continue;
        const QString name = boothByHash.value(it.value());
        std::printf("not taken in: %s (in the booth as \"%s\"); intake state %d\n", qPrintable(it.key()),
                    qPrintable(name), int(live->intake().state()));
        for (int r = 1; !name.isEmpty() && r <= w.eventLog()->eventCount(); ++r)
            if (w.eventLog()->entry(r).text.contains(name))
                std::printf("  log: %s\n", qPrintable(w.eventLog()->entry(r).text));
    }
    if (missing) {
        const BoothIntake& in = live->intake();
        std::printf("intake: state %d, picture %s, wait timer %d (thinks %d), poll timer %d (thinks %d), "
                    "wait bar %d\n",
                    int(in.state()), qPrintable(in.intakePicture()), live->waitTimer()->isActive(),
                    in.waitTimerOn(), live->newTimer()->isActive(), in.pollTimerOn(), in.waitBar());
        const LiveSequence* q = live->sequence();
        std::printf("show: running %d, busy %d, interlude due %d, kind %d, timers blend %d show %d fly %d "
                    "sleep %d com %d out %d/%d/%d, window running %d rebuilding %d\n",
                    q->running(), q->cycleBusy(), q->interludeDue(), int(q->currentKind()),
                    q->blendTimer()->isActive(), q->showTimer()->isActive(), q->flyTimer()->isActive(),
                    q->sleepTimer()->isActive(), q->comTimer()->isActive(), q->blendTimerOut()->isActive(),
                    q->showTimerOut()->isActive(), q->flyTimerOut()->isActive(), w.flags().dynamicsRunning,
                    w.flags().autoRebuilding);
        const int last = w.eventLog()->eventCount();
        for (int r = std::max(1, last - 40); r <= last; ++r)
            std::printf("  log %d: %s\n", r, qPrintable(w.eventLog()->entry(r).text));
    }
    const bool ok =
        missing == 0 && unshown == 0 && vanished == 0 && answered && (rssAfterMinute == 0 || growth <= 10.0);
    std::printf("%s\n", ok ? "soak: every check holds" : "soak: FAILED");
    return ok ? 0 : 1;
}
