// A new mosaic built from a 24-megapixel source while a 20 ms frame clock ticks, as when the show
// builds its next mosaic: prints the longest gap between ticks as a ratio to the frame interval,
// for the whole build (library index already read) and, for comparison, for the source's blur
// alone when it holds the thread, in three channels and in four as it once did; and the reading of
// the source, on the thread and as the running show does it. Also the build's steps in
// milliseconds and every gap above 60 ms.
// Usage: bench_mosaic_frames [photos=200] [library folder]

#include "BenchData.h"
#include "engine/Blur.h"
#include "engine/Geometry.h"
#include "engine/Initiate.h"
#include "engine/LibraryIndex.h"
#include "engine/Resample.h"
#include "engine/SourcePicture.h"
#include "ui/EventsFlowing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr int FrameMs = 20;

struct Gaps {
    double longest = 0, p50 = 0, p99 = 0;
    int frames = 0;
    std::vector<std::pair<double, double>> over60; // start (ms after the work began) and length
};

// Runs work once the clock ticks steadily and reports the gaps between ticks while it ran.
Gaps UnderFrameClock(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    std::vector<double> stamps;
    bool running = false;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(FrameMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (running) stamps.push_back(clock.nsecsElapsed() / 1e6);
    });
    QTimer::singleShot(10 * FrameMs, [&] {
        running = true;
        stamps.push_back(clock.nsecsElapsed() / 1e6);
        work();
        stamps.push_back(clock.nsecsElapsed() / 1e6); // the gap the work's last step leaves
        running = false;
        loop.quit();
    });
    tick.start();
    loop.exec();
    std::vector<double> gaps;
    Gaps g;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        gaps.push_back(stamps[i] - stamps[i - 1]);
        if (gaps.back() > 60) g.over60.emplace_back(stamps[i - 1] - stamps[0], gaps.back());
    }
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) return g;
    g.longest = gaps.back();
    g.p50 = gaps[gaps.size() / 2];
    g.p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    g.frames = int(gaps.size());
    return g;
}

void Print(const char* what, const Gaps& g) {
    std::printf("%-34s longest gap %7.1f ms = %5.2f frame intervals  (p50 %5.1f, p99 %6.1f, %d ticks)\n",
                what, g.longest, g.longest / FrameMs, g.p50, g.p99, g.frames);
    for (const auto& [at, length] : g.over60)
        std::printf("%-34s   gap of %.1f ms at %.0f ms\n", "", length, at);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int photos = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir temp;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.filePath(QStringLiteral("library"));
    QDir().mkpath(folder);
    QString error;
    if (!bench::EnsurePhotos(folder, photos, 1200, 900, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const QImage source = bench::SyntheticPhoto(6000, 4000, 7);
    QImage mask(source.size(), QImage::Format_Grayscale8); // as a source without alpha brings it
    mask.fill(255);
    MosaicSettings s; // 48 / 40 / 75: 1920 x 1400 pixels, 40 x 28 cells of a 4:3 source
    s.composition.mix.original = 15;
    s.composition.mix.colorize = 15;
    const MosaicGrid shape = ComputeGrid(s.computation.cellSize, s.computation.amount, s.computation.shape,
                                         source.width(), source.height());

    auto library = std::make_unique<LibraryTables>();
    CellPictureCache cache;
    LibraryJob job{folder,
                   LibraryIndexPath(temp.path()),
                   s.computation.cellSize,
                   shape.cellHeight,
                   shape.cellAspect,
                   &cache,
                   0};
    QDir(temp.path()).mkpath(QStringLiteral("Settings"));
    if (!AnalyseLibrary(job, *library, {})) return 1;

    EngineHooks hooks;
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    MosaicGrid grid;
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    PlacementList placements = makePlacementList();
    RandomGenerator rng(3);
    std::printf("new mosaic from a %d x %d source, %d library pictures, frame clock %d ms\n", source.width(),
                source.height(), library->libraryCount, FrameMs);

    for (int run = 1; run <= 2; ++run) {
        BuiltMosaic built;
        const Gaps g = UnderFrameClock([&] {
            built = ComputeInitialMosaic(s, *library, source, mask, {grid, *cells, *work, placements}, rng,
                                         hooks, &cache);
        });
        Print(run == 1 ? "whole build, first:" : "whole build, again:", g);
        std::printf("%-34s blur %lld ms, matching %lld ms, composition %lld ms\n", "",
                    (long long)built.blurMs, (long long)built.matchingMs, (long long)built.compositionMs);
    }
    const QString sourceFile = temp.filePath(QStringLiteral("source.jpg"));
    source.save(sourceFile, "JPG", 90);
    Print("source read holding the thread:", UnderFrameClock([&] { (void)LoadSourcePicture(sourceFile); }));
    Print("source read as the show does it:", UnderFrameClock([&] {
              (void)RunWithEventsFlowing([&] { return LoadSourcePicture(sourceFile); });
          }));
    Print("blur holding the thread:",
          UnderFrameClock([&] { PrepareBlurredSource(source, grid, false, EngineHooks{}); }));
    Print("four channels, as it once was:", UnderFrameClock([&] {
              ResizePicture(GaussianBlur(source), grid.mosaicWidth, grid.mosaicHeight, BoxFilter);
          }));
    return 0;
}
