// The live show's per-picture work against a 50 fps frame clock: three cycles (pause, fly-in
// preparation, blend, show, flight) of a 12-megapixel booth photo on a 1920 x 1408 mosaic drawn
// into a 1920 x 1080 frame, with the photo prepared in the background during the pause and,
// for comparison, on the UI thread at the start of the cycle. The booth intake (poll, wait) runs
// on the same thread; its move and its checked copy into the copy folder run on a worker, or,
// for comparison, on the UI thread. Prints frame intervals p50, p99 and the longest gap.
// Usage: bench_live_frames [cycles=3]

#include "engine/Composition.h"
#include "live/BoothIntake.h"
#include "live/FlightMath.h"
#include "live/PicturePreparer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

QImage Busy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(x * 7 + y * 3);
            row[3 * x + 1] = uchar((x ^ y) * 5);
            row[3 * x + 2] = uchar(y * 11 - x);
        }
    }
    return img;
}

struct Result {
    double p50 = 0, p99 = 0, longest = 0, flyInMs = 0, intakeMs = 0;
    qint64 heldMs = 0;
    double longestTick = 0;
};

Result Run(bool background, bool transferAside, int cycles, const QString& root,
           const QByteArray& booth12mp) {
    for (const char* sub : {"booth", "library", "copy"})
        QDir(root).mkpath(sub);
    const QString boothFolder = root + "/booth", libraryFolder = root + "/library";

    PictureQueue queue;
    BoothIntake intake(queue);
    intake.settings().boothFolder = boothFolder;
    intake.settings().libraryFolder = libraryFolder;
    intake.settings().copyFolder = root + "/copy";
    intake.settings().saveCopy = true;
    if (transferAside)
        intake.setRunner([](std::function<void()> work, std::function<void()> done) {
            auto* watcher = new QFutureWatcher<void>;
            QObject::connect(watcher, &QFutureWatcher<void>::finished, [watcher, done] {
                watcher->deleteLater();
                done();
            });
            watcher->setFuture(QtConcurrent::run(work));
        });
    // The booth is another program: its photos are written on a thread of their own.
    auto boothWrites = [&](const QString& name) {
        return QtConcurrent::run([path = boothFolder + '/' + name, &booth12mp] {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(booth12mp);
        });
    };
    QFuture<void> writing = boothWrites("guest.jpg");
    Busy(800, 600).save(libraryFolder + "/lib.jpg", "JPG", 90);
    queue.refill({"lib.jpg"});

    const QImage mosaic = Busy(1920, 1408);
    QImage frame(1920, 1080, QImage::Format_RGB32);
    const QImage viewerMosaic = mosaic.scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    PrepareParams params;
    params.cellAspect = 40.0f / 30.0f;
    const TileStartSize start = StartTileSize(1920, 1408, 40, 30, 100);
    params.startSize = QSize(start.width, start.height);

    PicturePreparer preparer;
    PreparedPicture current;
    FlightPath path{68, 35, 800, 600, SpiralPath, 1, -1, true};
    const qint64 pauseMs = 2000, blendMs = 1000, showMs = 500, flightMs = 2000;
    const qint64 cycleMs = pauseMs + blendMs + showMs + flightMs;

    QElapsedTimer clock;
    clock.start();
    std::vector<double> stamps;
    double flyInMs = 0, intakeMs = 0;
    int cycle = 0;
    qint64 cycleStart = 0;
    qint64 heldMs = 0;
    double longestTick = 0;
    qint64 nextPoll = 0, nextWait = 0, lastTick = 0;

    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double tickStart = clock.nsecsElapsed() / 1e6;
        stamps.push_back(tickStart);
        const qint64 inCycle = now - cycleStart;
        auto fs = PictureQueue::inFolder(libraryFolder);

        // The booth timers: poll every 2 s, wait tick every 200 ms.
        if (now >= nextPoll) {
            QElapsedTimer t;
            t.start();
            intake.poll();
            intakeMs = std::max(intakeMs, t.nsecsElapsed() / 1e6);
            nextPoll = now + 2000;
        }
        if (intake.state() == BoothIntake::Waiting && now >= nextWait) {
            QElapsedTimer t;
            t.start();
            intake.tick();
            intakeMs = std::max(intakeMs, t.nsecsElapsed() / 1e6);
            nextWait = now + 200;
        }

        const int head = queue.peekNext(fs);
        const QString next = head ? libraryFolder + '/' + queue.row(head).fileName : QString();
        if (inCycle < pauseMs || (background && !current.ok && !preparer.isReadyFor(next, params))) {
            // The next picture may change when a booth photo is queued during the pause; the
            // pause lasts until it is ready, so the fly-in never decodes.
            if (background && head) preparer.prepare(next, params);
            if (inCycle >= pauseMs) {
                cycleStart += now - lastTick;
                heldMs += now - lastTick;
            }
        } else if (!current.ok) { // PhotoFlyIn
            QElapsedTimer t;
            t.start();
            const auto pick = queue.takeNext(fs);
            const QString file = libraryFolder + '/' + pick.fileName;
            current = background ? preparer.take(file, params) : PreparePicture(file, params);
            flyInMs = std::max(flyInMs, t.nsecsElapsed() / 1e6);
            intake.rearm();
        }
        lastTick = now;

        // The frame: the mosaic and, during blend, show and flight, the tile on it.
        QPainter p(&frame);
        p.drawImage(0, 0, viewerMosaic);
        if (current.ok) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const qint64 flight = inCycle - pauseMs - blendMs - showMs;
            QRectF where((1920 - params.startSize.width()) / 2.0, (1408 - params.startSize.height()) / 2.0,
                         params.startSize.width(), params.startSize.height());
            if (flight >= 0) {
                const FlyInStep step = FlyInTick(path, params.startSize, {40, 30}, flight, flightMs);
                if (step.location) where = *step.location;
            }
            const double scale = 1080.0 / 1408.0;
            p.drawImage(
                QRectF(where.x() * scale, where.y() * scale, where.width() * scale, where.height() * scale),
                current.tile);
        }
        p.end();

        if (stamps.size() > 6) longestTick = std::max(longestTick, clock.nsecsElapsed() / 1e6 - tickStart);
        if (now - cycleStart >= cycleMs) {
            cycleStart = now;
            current = {};
            if (++cycle == cycles)
                loop.quit();
            else
                writing = boothWrites(QString("guest%1.jpg").arg(cycle));
        }
    });
    tick.start();
    loop.exec();
    writing.waitForFinished();

    std::vector<double> gaps;
    // The first frames warm the caches and the painter up; they are not the show's.
    for (std::size_t i = 6; i < stamps.size(); ++i)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    Result r;
    r.p50 = gaps[gaps.size() / 2];
    r.p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    r.longest = gaps.back();
    r.flyInMs = flyInMs;
    r.intakeMs = intakeMs;
    r.heldMs = heldMs;
    r.longestTick = longestTick;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QByteArray photo;
    QBuffer buffer(&photo);
    buffer.open(QIODevice::WriteOnly);
    Busy(4000, 3000).save(&buffer, "JPG", 90);
    std::printf("frame clock 20 ms (FrameBox 50), %d cycles, 12-megapixel booth photo per cycle\n", cycles);
    const struct {
        bool background, aside;
        const char* title;
    } modes[] = {{true, true, "background preparation:"},
                 {false, true, "preparation on UI thread:"},
                 {true, false, "move and copy on UI thread:"}};
    for (const auto& m : modes) {
        QTemporaryDir dir;
        const Result r = Run(m.background, m.aside, cycles, dir.path(), photo);
        std::printf("%-28s p50 %6.1f ms  p99 %6.1f ms  longest gap %6.1f ms  fly-in start %6.1f ms  "
                    "intake step %6.1f ms  longest tick %6.1f ms  pauses longer by %lld ms\n",
                    m.title, r.p50, r.p99, r.longest, r.flyInMs, r.intakeMs, r.longestTick,
                    (long long)r.heldMs);
    }
    return 0;
}
