// Recording the viewer: 1920 x 1408 frames at 24 fps into an AVI file. Prints
//  1. the writer's cost per frame when it is fed as fast as it takes frames, as a ratio of the
//     41.7 ms frame budget; for MJPEG both FFmpeg's encoder behind swscale (before) and the JPEG
//     library on several threads (now), in the same run;
//  2. the frame clock on the offering thread (a 42 ms timer that copies the viewer picture and
//     draws a flying tile on it, as the window does) without recording, as the baseline, and then
//     while recording for the set time: p50, p99, max, the p99 as a ratio to 41.7 ms and to the
//     baseline's p99, and the frames offered, written and dropped.
// The CPU time per frame is given too: on a shared machine it is the figure that holds.
// Usage: bench_recording [seconds=60] [encoder=mjpeg, "" for uncompressed] [quality=-1]

#include "BenchData.h"
#include "Spread.h"
#include "media/AviWriter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace velmora;

namespace {

constexpr int Width = 1920, Height = 1408, Rate = 24;
constexpr double BudgetMs = 1000.0 / Rate;

// CPU time of the whole process, all threads: on a loaded machine the wall clock says little.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The window's frame: a copy of the mosaic with the flying tile drawn on it.
struct Viewer {
    QImage mosaic = bench::SyntheticPhoto(Width, Height, 7).convertToFormat(QImage::Format_RGB32);
    QImage tile = bench::SyntheticPhoto(320, 320, 11).convertToFormat(QImage::Format_RGB32);
    int step = 0;

    QImage frame() {
        QImage copy = mosaic.copy();
        QPainter p(&copy);
        const int x = (step * 23) % (Width - tile.width());
        const int y = (step * 11) % (Height - tile.height());
        p.setOpacity(0.8);
        p.drawImage(x, y, tile);
        ++step;
        return copy;
    }
};

// Ticks every 42 ms for `ms` on this thread, taking a frame each time and handing it to `use`.
template <class Use> std::vector<double> Clock(Viewer& viewer, int ms, Use use) {
    QElapsedTimer clock;
    clock.start();
    std::vector<double> stamps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(qRound(BudgetMs));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stamps.push_back(clock.nsecsElapsed() / 1e6);
        use(viewer.frame());
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        intervals.push_back(stamps[i] - stamps[i - 1]);
    return intervals;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 60;
    const QString encoder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("mjpeg");
    const int quality = argc > 3 ? atoi(argv[3]) : -1;
    QTemporaryDir dir;
    AviWriterOptions o;
    o.width = Width;
    o.height = Height;
    o.rate = Rate;
    o.encoder = encoder;
    o.quality = quality;
    std::printf("%dx%d at %d fps, encoder %s, quality %d\n", Width, Height, Rate,
                encoder.isEmpty() ? "uncompressed" : qPrintable(encoder), quality);
    Viewer viewer;

    // 1. Throughput: frames ready beforehand, handed over as fast as the writer takes them.
    {
        std::vector<QImage> frames;
        for (int i = 0; i < 48; ++i)
            frames.push_back(viewer.frame());
        std::vector<std::pair<const char*, bool>> paths{{"", false}};
        if (encoder == QLatin1String("mjpeg"))
            paths = {{"FFmpeg's mjpeg via swscale (before): ", true},
                     {"JPEG library, threads (now):   ", false}};
        for (auto [label, ffmpegJpeg] : paths) {
            o.path = dir.filePath("throughput.avi");
            o.queueFrames = int(frames.size());
            o.ffmpegJpeg = ffmpegJpeg;
            AviWriter writer;
            QString error;
            if (!writer.open(o, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            QElapsedTimer t;
            t.start();
            const double cpu0 = CpuMs();
            for (const QImage& f : frames)
                writer.push(f);
            if (!writer.close(&error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            const double perFrame = t.nsecsElapsed() / 1e6 / double(frames.size());
            const double cpuPerFrame = (CpuMs() - cpu0) / double(frames.size());
            std::printf("%swriter wall time per frame %.1f ms = %.2f of the %.1f ms budget (%lld frames, "
                        "%.0f kB each)\n",
                        label, perFrame, perFrame / BudgetMs, BudgetMs, writer.framesWritten(),
                        QFileInfo(o.path).size() / 1e3 / double(frames.size()));
            std::printf("%swriter CPU time per frame  %.1f ms = %.2f of the budget (all its threads)\n",
                        label, cpuPerFrame, cpuPerFrame / BudgetMs);
        }
        o.ffmpegJpeg = false;
    }

    // 2. The frame clock without recording, then while recording.
    const Spread baseline = SpreadOf(Clock(viewer, std::max(3000, seconds * 250), [](QImage) {}));
    Print("frame clock, not recording", baseline);

    o.path = dir.filePath("recording.avi");
    o.queueFrames = AviWriterOptions().queueFrames;
    AviWriter writer;
    QString error;
    if (!writer.open(o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const Spread recording =
        SpreadOf(Clock(viewer, seconds * 1000, [&](const QImage& f) { writer.push(f); }));
    const bool closed = writer.close(&error);
    Print("frame clock, recording", recording);
    std::printf("p99 / %.1f ms = %.2f;  p99 / baseline p99 = %.2f\n", BudgetMs, recording.p99 / BudgetMs,
                baseline.p99 > 0 ? recording.p99 / baseline.p99 : 0.0);
    std::printf("frames offered %lld, written %lld, dropped %lld over %d s; file %.1f MB%s%s\n",
                writer.framesOffered(), writer.framesWritten(), writer.framesDropped(), seconds,
                QFileInfo(o.path).size() / 1e6, closed ? "" : "; failed: ", closed ? "" : qPrintable(error));
    return closed ? 0 : 1;
}
