// Composition of a 7500-cell mosaic: blurred source, cold and warm drawing, the mix, one tile.
// Usage: bench_composition [pictures=300]. Prints seconds per stage and checks that one core
// and all cores give the same picture.

#include "engine/CellPicture.h"
#include "engine/Composition.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>
#include <ctime>

using namespace velmora;

namespace {

// Fills the picture with one colour and lays twelve rectangles over it, the painter clipping what
// passes the edge. Each call advances the shared generator, so the order of calls decides what
// every picture looks like.
QImage Painted(int w, int h, QRandomGenerator& rng) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor::fromRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    QPainter p(&img);
    for (int i = 0; i < 12; ++i)
        p.fillRect(rng.bounded(w), rng.bounded(h), rng.bounded(w / 2) + 1, rng.bounded(h / 2) + 1,
                   QColor::fromRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    return img;
}

// Reads the time since the last start or restart without resetting the timer.
double Seconds(QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// CPU seconds of the whole process (all threads): steadier than wall time on a busy machine.
double CpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pictures = argc > 1 ? atoi(argv[1]) : 300;
    // The fixed seed gives the same pictures and cell choices on each run, so timings can be
    // compared.
    QRandomGenerator rng(42);
    QTemporaryDir dir;
    LibraryTables library;
    library.libraryCount = pictures;
    for (int i = 1; i <= pictures; ++i) {
        // Pictures are numbered from 1, and the temporary folder with their files goes away when
        // main returns.
        library.pictures[i].fileName = dir.filePath(QStringLiteral("%1.jpg").arg(i));
        Painted(1200, 800, rng).save(library.pictures[i].fileName, "JPG", 90);
    }
    // The figures must agree: 100 columns of 24 pixels and 75 rows of 32 both make 2400, and 24 /
    // 32 is the aspect 0.75.
    MosaicGrid grid;
    grid.columns = 100;
    grid.rows = 75;
    grid.cellWidth = 24;
    grid.cellHeight = 32;
    grid.cellAspect = 0.75f;
    grid.mosaicWidth = 2400;
    grid.mosaicHeight = 2400;
    // Cells count from 1 too, hence the extra element; entry 0 keeps 0, which is no picture
    // number.
    std::vector<int> cellPicture(grid.cellCount() + 1, 0);
    for (int c = 1; c <= grid.cellCount(); ++c)
        cellPicture[c] = 1 + rng.bounded(pictures);
    std::array<uint8_t, MaxCells + 1> visible{};
    visible.fill(1);
    const QImage source = Painted(1600, 1200, rng);
    CompositionSettings settings;
    settings.mix = MixSettings{20, 20, 0, qRgb(0, 0, 0)};

    QElapsedTimer t;
    t.start();
    double cpu = CpuSeconds();
    const QImage blurred = PrepareBlurredSource(source, grid, false);
    const double blurTime = Seconds(t), blurCpu = CpuSeconds() - cpu;

    // Each run gets its own placements and mask, so the cache is the only thing that can carry
    // work from one run to the next. The placement list is made before the clock starts.
    auto compose = [&](CellPictureCache* cache, double* seconds, double* cpuSeconds) {
        PlacementList placements = makePlacementList();
        QImage mask;
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = CpuSeconds();
        ComposedMosaic out = ComposeMosaic(grid, library, cellPicture, visible, blurred, mask, placements,
                                           settings, EngineHooks{}, cache);
        *seconds = Seconds(timer);
        *cpuSeconds = CpuSeconds() - cpu0;
        return out.mosaic;
    };
    CellPictureCache cache;
    double cold = 0, warm = 0, single = 0, coldCpu = 0, warmCpu = 0, singleCpu = 0;
    // The order matters: the first run meets an empty cache, the second meets it as the first left
    // it.
    const QImage a = compose(&cache, &cold, &coldCpu);
    const QImage b = compose(&cache, &warm, &warmCpu);
    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    // The global pool is narrowed to one thread for this run and widened again afterwards. Passing
    // no cache keeps the pictures of the earlier runs out of it, so it compares with the cold run.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QImage c = compose(nullptr, &single, &singleCpu);
    QThreadPool::globalInstance()->setMaxThreadCount(cores);

    QImage mask;
    // QImage shares pixels until one side is written, so mixing leaves the first mosaic intact for
    // the comparison at the end.
    QImage mixed = a;
    t.restart();
    cpu = CpuSeconds();
    MixWithSource(mixed, blurred, mask, settings.mix);
    const double mixTime = Seconds(t), mixCpu = CpuSeconds() - cpu;
    QImage tile = a.copy(0, 0, 24, 32);
    t.restart();
    for (int i = 0; i < 1000; ++i) {
        // A fresh copy each round keeps one mix from piling up on another. The position walks over
        // the grid: i = 101 gives column 1 and row 26, so x = 24 and y = 832.
        QImage copy = tile;
        ComposeTile(copy, 24 * (i % 100), 32 * (i % 75), blurred, mask, settings.mix);
    }
    const double tileTime = Seconds(t) / 1000;

    std::printf("7500 cells of 24 x 32 from %d pictures of 1200 x 800, %d threads\n", pictures, cores);
    std::printf("stage                       wall s   cpu s\n");
    std::printf("blurred source 1600x1200:  %7.3f %7.3f\n", blurTime, blurCpu);
    std::printf("compose cold, all cores:   %7.3f %7.3f\n", cold, coldCpu);
    std::printf("compose warm (cache):      %7.3f %7.3f\n", warm, warmCpu);
    std::printf("compose cold, one thread:  %7.3f %7.3f (wall x%.2f of all cores)\n", single, singleCpu,
                single / cold);
    std::printf("mix with source alone:     %7.3f %7.3f\n", mixTime, mixCpu);
    std::printf("compose one tile:          %.3f ms\n", tileTime * 1000);
    std::printf("identical results: %s\n", (a == b && a == c) ? "yes" : "NO");
    // A difference between the three mosaics makes the exit code 1, so a script can notice it
    // without reading the output.
    return (a == b && a == c) ? 0 : 1;
}
