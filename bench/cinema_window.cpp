// The frame clock during a cinema animation in the real window: a 20 ms timer runs beside "Test
// Cinema" at FrameBox 50 on the mosaic of a data folder (velmora-cli demo DIR makes one) in a
// 3840 x 2160 viewer, the steps drawn at the mosaic's size and scaled by the viewer ("mosaic") and
// drawn at the viewer's size ("screen"), in one run. Prints the clock's intervals and the step
// intervals (nominal: the ticker's 50 ms; the wait at the farthest point left out), p50, p99 and
// the longest, p99 against the nominal interval, and the window thread's CPU time per step, all of
// it and the cinema's own part. The default mosaic is 96 x 77 cells of 48 x 45 pixels (7392 cells,
// 4608 x 3465) from the demo's 4:3 source picture.
// Run it on a screen larger than the viewer: offscreen, the window is cut to the platform's small
// screen and most of the viewer is never painted.
// Usage: xvfb-run -a -s "-screen 0 4400x2600x24" bench_cinema_window DATA_DIR [AmountSpin [CellSpin
//        [ShapeBar]]]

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

// Counts the window thread's CPU spent on the cinema's own events: its ticker (drawing a step) and
// the window's update requests (painting and showing it). The rest (a folder view's refresh, say)
// is the window's work beside the show.
struct Application : QApplication {
    using QApplication::QApplication;
    QObject* ticker = nullptr;
    QObject* window = nullptr;
    double own = 0;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool counted = (receiver == ticker && event->type() == QEvent::Timer) ||
                             (receiver == window && event->type() == QEvent::UpdateRequest);
        const double before = counted ? threadCpuMs() : 0;
        const bool result = QApplication::notify(receiver, event);
        if (counted) own += threadCpuMs() - before;
        return result;
    }
};
Application* application = nullptr;

// One "Test Cinema" animation; prints its figures.
bool run(CinemaController* cinema, MosaViewer* viewer, bool screen) {
    cinema->setScreenDrawing(screen);
    const double nominal = cinema->cineTicker()->interval();
    QElapsedTimer clock;
    clock.start();
    std::vector<double> ticks;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (cinema->animating()) ticks.push_back(double(clock.nsecsElapsed()) / 1e6);
    });
    int lastFrame = -1;
    std::vector<double> stepGaps, stepCpu, stepOwn;
    double lastStep = 0, lastCpu = threadCpuMs(), lastOwn = application->own;
    const QMetaObject::Connection stepped = QObject::connect(cinema, &CinemaController::stepDrawn, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6, cpu = threadCpuMs();
        // The frame counter has moved on by one unless the farthest point's wait came between.
        if (cinema->tables().frame == lastFrame + 1 && lastFrame >= 0) {
            stepGaps.push_back(now - lastStep);
            stepCpu.push_back(cpu - lastCpu);
            stepOwn.push_back(application->own - lastOwn);
        }
        lastOwn = application->own;
        lastFrame = cinema->tables().frame;
        lastStep = now;
        lastCpu = cpu;
    });
    int painted = 0;
    const QMetaObject::Connection paints =
        QObject::connect(viewer, &MosaViewer::framePainted, [&] { painted += cinema->animating() ? 1 : 0; });
    QEventLoop loop;
    const QMetaObject::Connection finished =
        QObject::connect(cinema, &CinemaController::animationFinished, &loop, &QEventLoop::quit);
    probe.start();
    const double cpu0 = threadCpuMs();
    cinema->TestCinema();
    if (!cinema->animating()) {
        std::fprintf(stderr, "no animation started\n");
        return false;
    }
    loop.exec();
    const double cpu = threadCpuMs() - cpu0;
    QObject::disconnect(stepped);
    QObject::disconnect(finished);
    QObject::disconnect(paints);
    const std::vector<double> tickGaps = gaps(ticks);
    const char* name = screen ? "screen" : "mosaic";
    std::printf("%s: frame clock (nominal 20 ms): p50 %6.1f  p99 %6.1f  longest %6.1f ms (%zu ticks)\n", name,
                percentile(tickGaps, 0.5), percentile(tickGaps, 0.99), percentile(tickGaps, 1.0),
                tickGaps.size());
    std::printf(
        "%s: steps (nominal %.0f ms):      p50 %6.1f  p99 %6.1f  longest %6.1f ms (%zu steps, %d painted)\n",
        name, nominal, percentile(stepGaps, 0.5), percentile(stepGaps, 0.99), percentile(stepGaps, 1.0),
        stepGaps.size(), painted);
    std::printf(
        "%s: window thread CPU per step: mean %.1f  p50 %.1f  p90 %.1f  p99 %.1f ms (whole animation incl. "
        "start %.0f ms)\n",
        name, cpu / double(2 * cinema->tables().halfFrames), percentile(stepCpu, 0.5),
        percentile(stepCpu, 0.9), percentile(stepCpu, 0.99), cpu);
    std::printf("%s: of it the cinema's own (drawing, painting, showing): p50 %.1f  p90 %.1f  p99 %.1f ms\n",
                name, percentile(stepOwn, 0.5), percentile(stepOwn, 0.9), percentile(stepOwn, 0.99));
    std::printf("%s: step p99/nominal = %.2f\n", name, percentile(stepGaps, 0.99) / nominal);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    application = &app;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cinema_window DATA_DIR [AmountSpin [CellSpin [ShapeBar]]]\n");
        return 2;
    }
    messages::setSink([](messages::Kind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return true;
    });
    TForm1 window(QString::fromLocal8Bit(argv[1]));
    window.resize(4100, 2400);
    window.viewer()->setFixedSize(3840, 2160);
    window.show();
    SetControlValue(&window, "FrameBox", 50);
    SetControlValue(&window, "AmountSpin", argc > 2 ? std::atoi(argv[2]) : 96);
    SetControlValue(&window, "CellSpin", argc > 3 ? std::atoi(argv[3]) : 48);
    SetControlValue(&window, "ShapeBar", argc > 4 ? std::atoi(argv[4]) : 107);
    window.AnalyzeAndInitiate(window.findChild<QObject*>(QStringLiteral("InitBtn")));
    auto* cinema = window.findChild<CinemaController*>();
    const MosaicGrid& grid = window.mosaic().grid;
    QApplication::processEvents();
    const QRect visible = window.viewer()->visibleRegion().boundingRect();
    std::printf("window %d x %d, viewer visible %d x %d\n", window.width(), window.height(), visible.width(),
                visible.height());
    std::printf("mosaic %d x %d, %d cells, viewer %d x %d, picture %d x %d\n", grid.mosaicWidth,
                grid.mosaicHeight, grid.cellCount(), window.viewer()->width(), window.viewer()->height(),
                window.viewer()->pictureRect().width(), window.viewer()->pictureRect().height());
    app.ticker = cinema->cineTicker();
    app.window = &window;
    for (const bool screen : {false, true})
        if (!run(cinema, window.viewer(), screen)) return 1;
    messages::setSink({});
    return 0;
}
