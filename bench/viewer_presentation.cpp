// The viewer's two ways to the screen, raster and OpenGL, in one run: a 7500 x 5000 mosaic in a
// 3840 x 2160 viewer, a tile blending in (0.5 s) and flying along a wobble path into a cell (2 s),
// placed by elapsed time on a 60 Hz timer, then landing; again and again for the given seconds.
// Prints per way the intervals between frames that reached the screen (framePainted) with p99
// against the nominal 16.7 ms, the window thread's CPU per frame (moving the tile, painting or
// uploading and drawing, and the swap), the whole process's CPU per frame (with OpenGL it holds
// the software renderer's own threads, when Mesa draws), and the window thread's CPU per landing.
// Usage: xvfb-run -a -s "-screen 0 3840x2160x24" bench_viewer_presentation [seconds per way=8
//        [viewer width=3840 [height=2160]]]

#include "ViewerBench.h"
#include "engine/Composition.h"
#include "live/FlightMath.h"
#include "ui/MosaViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace velmora;
using bench::BenchFlight;
using bench::Busy;
using bench::CpuMs;
using bench::Percentile;

namespace {

double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

constexpr int MosaicW = 7500, MosaicH = 5000, CellW = 75, CellH = 75;
constexpr double Nominal = 1000.0 / 60;

void run(Presentation way, const QImage& mosaic, int seconds, QSize view) {
    const char* name = way == Presentation::Gl ? "gl" : "raster";
    MosaViewer viewer(way);
    viewer.setWindowFlag(Qt::FramelessWindowHint);
    viewer.setGeometry(QRect(QPoint(0, 0), view));
    viewer.setPicture(mosaic.copy()); // its own, so a landing does not copy the whole mosaic first
    viewer.show();
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();

    const TileStartSize start = StartTileSize(MosaicW, MosaicH, CellW, CellH, 50);
    const QImage tile =
        Busy(start.width, start.height, 90).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage landing = Busy(CellW, CellH, 40);
    const QRectF startRect((MosaicW - start.width) / 2.0, (MosaicH - start.height) / 2.0, start.width,
                           start.height);
    const qint64 blendMs = 500, flyMs = 2000;

    std::vector<double> presented, frameCpu, frameProcess, landCpu;
    QElapsedTimer clock;
    double lastCpu = 0, lastProcess = 0;
    QObject::connect(&viewer, &MosaViewer::framePainted, [&] {
        const double cpu = CpuMs(), process = processCpuMs();
        if (!presented.empty()) {
            frameCpu.push_back(cpu - lastCpu);
            frameProcess.push_back(process - lastProcess);
        }
        presented.push_back(double(clock.nsecsElapsed()) / 1e6);
        lastCpu = cpu;
        lastProcess = process;
    });

    int flight = -1;
    qint64 flightStart = 0;
    FlightPath path;
    QTimer refresh;
    refresh.setTimerType(Qt::PreciseTimer);
    refresh.setInterval(16);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (flight < 0 || now - flightStart >= blendMs + flyMs) {
            if (flight >= 0) {
                const double cpu0 = CpuMs();
                viewer.clearFly();
                viewer.drawIntoPicture(landing, QPoint(int(path.x1), int(path.y1)));
                landCpu.push_back(CpuMs() - cpu0);
            }
            ++flight;
            flightStart = now;
            path = BenchFlight(flight, startRect, QSize(MosaicW, MosaicH), QSize(CellW, CellH));
            viewer.setFlyTile(tile);
            viewer.setFlyRect(startRect);
            viewer.setFlyAlpha(0);
        }
        const qint64 t = now - flightStart;
        if (t < blendMs) {
            viewer.setFlyAlpha(int(255 * t / blendMs));
            return;
        }
        viewer.setFlyAlpha(255);
        const FlyInStep step =
            FlyInTick(path, QSize(start.width, start.height), QSize(CellW, CellH), t - blendMs, flyMs);
        if (step.location) viewer.setFlyRect(*step.location);
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    clock.start();
    lastCpu = CpuMs();
    lastProcess = processCpuMs();
    refresh.start();
    loop.exec();
    refresh.stop();

    std::vector<double> gaps;
    for (size_t i = 1; i < presented.size(); ++i)
        gaps.push_back(presented[i] - presented[i - 1]);
    const double p99 = Percentile(gaps, 0.99);
    std::printf("%s: %zu frames in %d s (%d flights), picture %d x %d, tile from %d x %d\n", name,
                presented.size(), seconds, flight, viewer.pictureRect().width(),
                viewer.pictureRect().height(), start.width, start.height);
    std::printf("%s: frame interval p50 %6.1f  p99 %6.1f  longest %6.1f ms; over 2 intervals: %ld\n", name,
                Percentile(gaps, 0.5), p99, Percentile(gaps, 1.0),
                long(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 2 * Nominal; })));
    std::printf("%s: window thread CPU per frame p50 %6.2f  p99 %6.2f ms; process CPU per frame p50 %6.2f  "
                "p99 %6.2f ms\n",
                name, Percentile(frameCpu, 0.5), Percentile(frameCpu, 0.99), Percentile(frameProcess, 0.5),
                Percentile(frameProcess, 0.99));
    std::printf("%s: window thread CPU per landing p50 %6.2f  p99 %6.2f ms\n", name, Percentile(landCpu, 0.5),
                Percentile(landCpu, 0.99));
    std::printf("%s: p99/nominal = %.2f\n", name, p99 / Nominal);
}

} // namespace

int main(int argc, char** argv) {
    // Both ways, also where OpenGL is only Mesa's renderer on the CPU.
    if (qEnvironmentVariableIsEmpty("VELMORA_PRESENTATION")) qputenv("VELMORA_PRESENTATION", "gl");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const QSize view(argc > 2 ? std::atoi(argv[2]) : 3840, argc > 3 ? std::atoi(argv[3]) : 2160);
    const QImage mosaic = Busy(MosaicW, MosaicH, 0);
    std::printf("mosaic %d x %d, viewer %d x %d, refresh timer 16 ms (nominal %.1f ms), platform %s\n",
                MosaicW, MosaicH, view.width(), view.height(), Nominal,
                qPrintable(QGuiApplication::platformName()));
    run(Presentation::Raster, mosaic, seconds, view);
    if (ChoosePresentation() == Presentation::Gl)
        run(Presentation::Gl, mosaic, seconds, view);
    else
        std::printf("gl: no OpenGL here\n");
    return 0;
}
