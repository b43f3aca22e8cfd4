// The frame clock during a cinema animation in the real window, offscreen: a 20 ms timer (FrameBox
// 50) runs beside "Test Cinema" on the mosaic of a data folder (velmora-cli demo DIR makes one) in
// a 1920 x 1080 viewer. Prints the clock's intervals and the step intervals (nominal 50 ms; the
// wait at the farthest point left out), p50, p99 and the longest, and the window thread's CPU
// time per step.
// Usage: QT_QPA_PLATFORM=offscreen bench_cinema_window DATA_DIR [AmountSpin]

#include "ui/CinemaController.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace velmora;

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

std::vector<double> gaps(const std::vector<double>& times) {
    std::vector<double> g;
    for (size_t i = 1; i < times.size(); ++i)
        g.push_back(times[i] - times[i - 1]);
    return g;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cinema_window DATA_DIR [AmountSpin]\n");
        return 2;
    }
    messages::setSink([](messages::Kind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });
    TForm1 window(QString::fromLocal8Bit(argv[1]));
    window.resize(2200, 1400);
    window.viewer()->setFixedSize(1920, 1080);
    window.show();
    SetControlValue(&window, "FrameBox", 50);
    if (argc > 2) SetControlValue(&window, "AmountSpin", std::atoi(argv[2]));
    window.AnalyzeAndInitiate(window.findChild<QObject*>(QStringLiteral("InitBtn")));
    auto* cinema = window.findChild<CinemaController*>();
    const MosaicGrid& grid = window.mosaic().grid;
    std::printf("mosaic %d x %d, %d cells, viewer %d x %d\n", grid.mosaicWidth, grid.mosaicHeight,
                grid.cellCount(), window.viewer()->width(), window.viewer()->height());

    QElapsedTimer clock;
    clock.start();
    std::vector<double> ticks, steps;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (cinema->animating()) ticks.push_back(double(clock.nsecsElapsed()) / 1e6);
    });
    int lastFrame = -1;
    std::vector<double> stepGaps;
    double lastStep = 0;
    QObject::connect(cinema, &CinemaController::stepDrawn, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        // The frame counter has moved on by one unless the farthest point's wait came between.
        if (cinema->tables().frame == lastFrame + 1) stepGaps.push_back(now - lastStep);
        lastFrame = cinema->tables().frame;
        lastStep = now;
    });
    QEventLoop loop;
    QObject::connect(cinema, &CinemaController::animationFinished, &loop, &QEventLoop::quit);
    probe.start();
    const double cpu0 = threadCpuMs();
    cinema->TestCinema();
    if (!cinema->animating()) {
        std::fprintf(stderr, "no animation started\n");
        return 1;
    }
    loop.exec();
    const double cpu = threadCpuMs() - cpu0;
    const std::vector<double> tickGaps = gaps(ticks);
    std::printf("frame clock (nominal 20 ms): p50 %6.1f  p99 %6.1f  longest %6.1f ms (%zu ticks)\n",
                percentile(tickGaps, 0.5), percentile(tickGaps, 0.99), percentile(tickGaps, 1.0),
                tickGaps.size());
    std::printf("steps (nominal 50 ms):       p50 %6.1f  p99 %6.1f  longest %6.1f ms (%zu steps)\n",
                percentile(stepGaps, 0.5), percentile(stepGaps, 0.99), percentile(stepGaps, 1.0),
                stepGaps.size());
    std::printf("window thread CPU per step (drawing, viewer scaling, painting): %.1f ms\n",
                cpu / double(2 * cinema->tables().halfFrames));
    messages::setSink({});
    return 0;
}
