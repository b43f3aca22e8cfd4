// Transition frame cost: every effect at 1920 x 1080 (or --size WxH), one thread, frames at several
// progress values. Prints the ten slowest effects by this thread's CPU time per frame (the machine
// may be shared, so wall time is shown beside it), each also as a multiple of one plain frame copy
// measured in the same run, the one-off cost of making each effect (its maps and tables), and how
// many effects miss the 10 ms budget.
// Usage: bench_transitions [--size WxH] [--rounds N] [--all] [--from A --to B]

#include "media/transitions/TransitionRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace velmora;

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QImage busy(QSize size, int seed) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | quint32(uchar(x * 7 + y * 3 + seed)) << 16 |
                     quint32(uchar((x ^ y) * 5)) << 8 | uchar(y * 11 - x + seed);
    }
    return img;
}

QImage picture(const QString& path, QSize size, int seed) {
    if (path.isEmpty()) return busy(size, seed);
    QImage img(path);
    if (img.isNull()) {
        std::fprintf(stderr, "cannot read %s, using a generated picture\n", qPrintable(path));
        return busy(size, seed);
    }
    return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

struct Cost {
    int effect = 0;
    double cpu = 0;  // ms per frame, mean
    double wall = 0; // ms per frame, mean
    double worstWall = 0;
    double make = 0; // ms to start the transition
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QSize size(1920, 1080);
    int rounds = 3;
    bool all = false;
    QString fromPath, toPath;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--size" && more) {
            const QStringList wh = args[++i].split('x');
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == "--rounds" && more) {
            rounds = std::max(1, args[++i].toInt());
        } else if (a == "--from" && more) {
            fromPath = args[++i];
        } else if (a == "--to" && more) {
            toPath = args[++i];
        } else if (a == "--all") {
            all = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_transitions [--size WxH] [--rounds N] [--all] [--from A --to B]\n");
            return 2;
        }
    }
    if (size.isEmpty()) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }

    const QImage from = picture(fromPath, size, 1);
    const QImage to = picture(toPath, size, 2);
    const double ts[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    const int frames = rounds * int(std::size(ts));

    // The yardstick: one plain copy of a frame into a reused picture.
    QImage copy(size, QImage::Format_RGB32);
    const auto bytes = std::size_t(size.width()) * 4;
    double copyCpu = 0;
    for (int pass = 0; pass < 2; ++pass) { // the first pass warms the pages
        const double c0 = threadCpuMs();
        for (int i = 0; i < frames; ++i)
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(copy.scanLine(y), (i % 2 ? to : from).constScanLine(y), bytes);
        copyCpu = (threadCpuMs() - c0) / frames;
    }

    std::vector<Cost> costs;
    TransitionRenderer renderer;
    for (int effect = 1; effect <= TransitionEffectCount; ++effect) {
        Cost cost{effect};
        double c0 = threadCpuMs();
        renderer.start(effect, from, to, quint32(effect));
        cost.make = threadCpuMs() - c0;
        renderer.frame(0.5); // first touch of the output
        QElapsedTimer clock;
        double wall = 0;
        c0 = threadCpuMs();
        for (int r = 0; r < rounds; ++r)
            for (const double t : ts) {
                clock.start();
                renderer.frame(t);
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                wall += ms;
                cost.worstWall = std::max(cost.worstWall, ms);
            }
        cost.cpu = (threadCpuMs() - c0) / frames;
        cost.wall = wall / frames;
        costs.push_back(cost);
        if (all)
            std::printf("%3d %-46s %7.2f ms cpu %7.2f ms wall %5.1fx copy, start %7.1f ms\n", effect,
                        qPrintable(TransitionEffectName(effect)), cost.cpu, cost.wall, cost.cpu / copyCpu,
                        cost.make);
    }

    std::printf("size %dx%d, %d frames per effect, plain frame copy %.3f ms cpu\n", size.width(),
                size.height(), frames, copyCpu);
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.cpu > b.cpu; });
    std::printf("slowest ten (cpu per frame, mean wall, worst wall, x copy):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(10, costs.size()); ++i) {
        const Cost& c = costs[i];
        std::printf("%3d %-46s %7.2f ms %7.2f ms %7.2f ms %6.1fx\n", c.effect,
                    qPrintable(TransitionEffectName(c.effect)), c.cpu, c.wall, c.worstWall, c.cpu / copyCpu);
    }
    const auto slowStart = *std::max_element(costs.begin(), costs.end(),
                                             [](const Cost& a, const Cost& b) { return a.make < b.make; });
    std::printf("slowest start: %d %s %.1f ms\n", slowStart.effect,
                qPrintable(TransitionEffectName(slowStart.effect)), slowStart.make);
    const auto over = std::count_if(costs.begin(), costs.end(), [](const Cost& c) { return c.cpu >= 10.0; });
    std::printf("effects at or over 10 ms cpu per frame: %d of %d\n", int(over), TransitionEffectCount);
    return 0;
}
