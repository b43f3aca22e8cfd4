// Motion on the big screen: live cycles (a blend in, a still show, a flight along a wobble path and
// its landing) on a 7500 x 5000 mosaic of 7500 cells in a 3840 x 2160 viewer, timed by the live
// show's own timeline with smooth motion on (or at FrameBox 15 with --stepped, for comparison).
// Measures, during blends and flights, the interval between frames reaching the screen (the
// viewer's framePainted), p50, p99 and the longest gap, the window thread's CPU time per frame and
// the whole process's (the thread pool's share of drawing), and how evenly each flight advanced.
// Nominal is the screen's refresh interval (60 Hz when unknown); goals: interval p99 at most 1.25 x
// nominal, no gap over 2 x nominal, CPU per frame p99 at most 4 ms.
// Each presentation path (VELMORA_PRESENTATION=raster, then gl) runs in its own process and prints
// one line ending in "p99/nominal = X".
// Needs a display larger than the viewer; offscreen the window is cut to a small screen.
// --view WxH sets a smaller viewer, for software OpenGL, which cannot fill 3840 x 2160 at 60 Hz.
// Usage: xvfb-run -a -s "-screen 0 4000x2300x24" bench_motion [cycles=4] [--stepped] [--view WxH]

#include "ViewerBench.h"
#include "engine/Composition.h"
#include "live/FlightMath.h"
#include "live/LiveSequence.h"
#include "ui/MosaViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineF>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace velmora;
using bench::BenchFlight;
using bench::Busy;
using bench::CpuMs;
using bench::Percentile;

namespace {

constexpr int MosaicW = 7500, MosaicH = 5000, CellW = 75, CellH = 66; // 100 x 75 cells

// One process, one presentation path.
int measure(const char* path, int cycles, bool stepped, QSize view) {
    MosaViewer viewer;
    viewer.setFixedSize(view);
    viewer.setPicture(Busy(MosaicW, MosaicH, 0));
    viewer.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QScreen* screen = viewer.screen();
    const double refresh = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;

    const TileStartSize start = StartTileSize(MosaicW, MosaicH, CellW, CellH, 100);
    const QImage tile =
        Busy(start.width, start.height, 90).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage landing = Busy(CellW, CellH, 40);
    const QRectF startRect((MosaicW - start.width) / 2.0, (MosaicH - start.height) / 2.0, start.width,
                           start.height);
    FlightPath flight;
    int cycle = 0;

    LiveHooks h;
    h.settings = [&] {
        PhaseSettings s;
        s.blend = 2; // 1 s
        s.show = 1;
        s.fly = 6; // 3 s
        s.sleep = 1;
        s.frameBox = 15;
        s.smooth = !stepped;
        s.refreshRate = screen ? screen->refreshRate() : 0;
        return s;
    };
    h.prepare = [&](CycleKind) {
        flight = BenchFlight(cycle, startRect, QSize(MosaicW, MosaicH), QSize(CellW, CellH));
        viewer.setFlyAlpha(0);
        viewer.setFlyTile(tile);
        viewer.setFlyRect(startRect);
        return Prepared{true, false};
    };
    h.layerAlpha = [&](int alpha) { viewer.setFlyAlpha(alpha); };
    h.flightStep = [&](CycleKind, qint64 e, qint64 d) {
        const FlyInStep step = FlyInTick(flight, QSize(start.width, start.height), QSize(CellW, CellH), e, d);
        if (step.location) viewer.setFlyRect(*step.location);
        if (!step.land) return false;
        viewer.setFlyAlpha(0);
        viewer.clearFly();
        viewer.drawIntoPicture(landing, QPoint(flight.x1, flight.y1));
        return true;
    };
    LiveSequence sequence(std::move(h));

    // Frames of motion only: the first frame of a phase has no interval before it.
    QElapsedTimer clock;
    clock.start();
    // The process's CPU besides: Qt's raster engine shares large smooth draws out to the thread
    // pool, and the window thread then waits for those helpers without spending CPU itself.
    std::vector<double> intervals, cpu, processCpu, phaseIntervals[2];
    double lastFrame = -1, lastCpu = 0, lastProcessCpu = 0;
    // Where each painted frame of a flight showed the tile, in screen pixels.
    std::vector<std::vector<QPointF>> shown(1);
    // 1: a blend, 2: a flight; a new phase (the still show and the pause lie between) starts afresh.
    int lastPhase = 0;
    auto phase = [&] {
        return sequence.blendTimer()->isActive() ? 1 : sequence.flyTimer()->isActive() ? 2 : 0;
    };
    QObject::connect(&viewer, &MosaViewer::framePainted, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6, c = CpuMs(CLOCK_THREAD_CPUTIME_ID),
                     pc = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const int current = phase();
        if (current != lastPhase) lastFrame = -1;
        lastPhase = current;
        if (!current) return;
        if (sequence.flyTimer()->isActive() && !viewer.flyRect().isEmpty())
            shown.back().push_back(viewer.toWidget(viewer.flyRect()).topLeft());
        if (lastFrame >= 0) {
            intervals.push_back(now - lastFrame);
            phaseIntervals[current - 1].push_back(now - lastFrame);
            cpu.push_back(c - lastCpu);
            processCpu.push_back(pc - lastProcessCpu);
        }
        lastProcessCpu = pc;
        lastFrame = now;
        lastCpu = c;
    });
    QEventLoop loop;
    QObject::connect(&sequence, &LiveSequence::landed, [&] {
        shown.emplace_back();
        if (++cycle >= cycles) loop.quit();
    });
    sequence.SetFrameRate();
    sequence.setRunning(true);
    loop.exec();

    const double nominal = 1000.0 / refresh;
    const double p99 = Percentile(intervals, 0.99);
    // A long gap with little CPU of this thread was spent waiting: for the display server to take
    // the last frame, or for a core on a busy machine.
    int gaps = 0, busyGaps = 0;
    for (size_t i = 0; i < intervals.size(); ++i)
        if (intervals[i] > 2 * nominal) {
            ++gaps;
            busyGaps += cpu[i] > nominal ? 1 : 0;
        }
    std::printf(
        "%s%s: %d x %d viewer, screen %.0f Hz, %zu frames: interval p50 %5.1f  p99 %5.1f  longest %5.1f ms "
        "(nominal %.1f; "
        "p99 of blends %.1f, of flights %.1f; gaps over 2 x: %d, %d of them busy here); CPU per frame p50 "
        "%4.1f  p99 %4.1f ms "
        "(process p99 %4.1f); p99/nominal = %.2f\n",
        path, stepped ? " (FrameBox 15)" : "", view.width(), view.height(), refresh, intervals.size(),
        Percentile(intervals, 0.5), p99, Percentile(intervals, 1.0), nominal,
        Percentile(phaseIntervals[0], 0.99), Percentile(phaseIntervals[1], 0.99), gaps, busyGaps,
        Percentile(cpu, 0.5), Percentile(cpu, 0.99), Percentile(processCpu, 0.99), p99 / nominal);
    // A flight should advance by a similar distance every frame: no repeats, no jumps. The step
    // against the mean of its two neighbours shows both.
    for (size_t f = 0; f < shown.size() && f < 3; ++f) {
        const std::vector<QPointF>& at = shown[f];
        std::vector<double> steps;
        for (size_t i = 1; i < at.size(); ++i)
            steps.push_back(QLineF(at[i - 1], at[i]).length());
        if (steps.size() < 3) continue;
        int repeats = 0;
        double worst = 1;
        for (size_t i = 1; i + 1 < steps.size(); ++i) {
            repeats += steps[i] < 0.01 ? 1 : 0;
            const double around = (steps[i - 1] + steps[i + 1]) / 2;
            if (around > 0.5) worst = std::max({worst, steps[i] / around, around / std::max(steps[i], 0.01)});
        }
        std::printf("%s: flight %zu: %zu frames, step p50 %.1f  max %.1f px, repeats %d, "
                    "largest step against its neighbours %.2f x\n",
                    path, f + 1, at.size(), Percentile(steps, 0.5), Percentile(steps, 1.0), repeats, worst);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool stepped = args.removeAll(QStringLiteral("--stepped")) > 0;
    const qsizetype at = args.indexOf(QStringLiteral("--path"));
    const QString path = at >= 0 && at + 1 < args.size() ? args.takeAt(at + 1) : QString();
    if (at >= 0) args.removeAt(at);
    const qsizetype viewAt = args.indexOf(QStringLiteral("--view"));
    const QString viewText = viewAt >= 0 && viewAt + 1 < args.size() ? args.takeAt(viewAt + 1) : QString();
    if (viewAt >= 0) args.removeAt(viewAt);
    QSize view(3840, 2160);
    if (const QStringList wh = viewText.split(QLatin1Char('x'));
        wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        view = QSize(wh[0].toInt(), wh[1].toInt());
    const int cycles = args.isEmpty() ? 4 : std::max(1, args.first().toInt());

    if (!path.isEmpty()) {
        // The viewer chooses its presentation from this when it is made.
        qputenv("VELMORA_PRESENTATION", path.toLatin1());
        QApplication app(argc, argv);
        return measure(qPrintable(path), cycles, stepped, view);
    }
    // The presentation is chosen when the viewer is made: each path gets a fresh process.
    QCoreApplication app(argc, argv);
    for (const char* p : {"raster", "gl"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_PRESENTATION"), QString::fromLatin1(p));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArgs{QStringLiteral("--path"), QString::fromLatin1(p), QString::number(cycles)};
        if (stepped) childArgs << QStringLiteral("--stepped");
        if (!viewText.isEmpty()) childArgs << QStringLiteral("--view") << viewText;
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        if (!child.waitForFinished(-1) || child.exitCode() != 0) return 1;
    }
    return 0;
}
