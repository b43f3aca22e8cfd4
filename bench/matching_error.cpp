// How well the cells' colours are met by a library without white pictures (its brightest level
// about 220) on a source with a grey sky and a white wall: the mean cell colour error (the
// signature distance between a cell and its picture, per block and channel) with the brightness
// window read as now, as it was read before (the index taken where it falls away above the
// brightest picture), and with the whole library as the window.
// Usage: bench_matching_error [pictures=500] [seed=1]

#include "BenchData.h"
#include "engine/BrightnessIndex.h"
#include "engine/Computation.h"
#include "engine/Signature.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>

using namespace velmora;

namespace {

std::unique_ptr<LibraryTables> LibraryWithoutWhite(int count, unsigned seed) {
    std::mt19937 random(seed);
    auto lib = std::make_unique<LibraryTables>();
    lib->libraryCount = count;
    std::vector<int> brightness(count + 1, 0);
    for (int k = 1; k <= count; ++k) {
        std::uniform_int_distribution<int> base(0, 220), spread(-30, 30);
        const int r = base(random), g = base(random), b = base(random);
        Signature& s = lib->pictures[k].signature;
        int sum = 0;
        for (int m = 0; m < SignatureBlocks; ++m) {
            s.red[m] = std::clamp(r + spread(random), 0, 235);
            s.green[m] = std::clamp(g + spread(random), 0, 235);
            s.blue[m] = std::clamp(b + spread(random), 0, 235);
            sum += 100 * s.green[m];
        }
        brightness[k] = (sum + 4) / 9;
    }
    OrderByBrightness(brightness.data(), *lib);
    BuildBrightnessIndex(*lib);
    return lib;
}

QImage SkyWallAndCrowd() {
    QImage img(1600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < 480; ++y) // a pale sky, lighter towards the horizon
        for (int x = 0; x < 1600; ++x)
            img.setPixelColor(x, y, QColor(200 + y / 12, 212 + y / 16, 235 + y / 40));
    QPainter p(&img);
    p.fillRect(0, 480, 1000, 360, QColor(246, 244, 238)); // a white wall
    p.drawImage(QRect(1000, 480, 600, 360), bench::SyntheticPhoto(600, 360, 3));
    p.drawImage(QRect(0, 840, 1600, 360), bench::SyntheticPhoto(1600, 360, 5));
    return img;
}

double MeanError(const LibraryTables& lib, const ComputationTables& work, int cells) {
    double sum = 0;
    for (int cell = 1; cell <= cells; ++cell)
        sum += SignatureDistance(work.cellSignatures[cell], lib.pictures[work.cellPicture[cell]].signature);
    return sum / cells / (3.0 * SignatureBlocks);
}

// Best candidates with the window as it was read: the index entries themselves, an empty window
// taking the best picture of the last cell that had one (the whole library's best before any).
double MeanErrorBefore(const LibraryTables& lib, const ComputationTables& work, int cells, int quality) {
    const auto& index = lib.brightnessIndex;
    int inherited = 0;
    double sum = 0;
    for (int cell = 1; cell <= cells; ++cell) {
        const Signature& target = work.cellSignatures[cell];
        int green = 0;
        for (int m = 0; m < SignatureBlocks; ++m)
            green += target.green[m];
        const int level = (2 * green + SignatureBlocks) / (2 * SignatureBlocks);
        int lo = index[std::max(0, level - quality - 6)], hi = index[std::min(255, level + quality + 6)];
        if (lo == hi || quality == 99) lo = 1, hi = lib.libraryCount;
        hi = std::min(hi, lib.libraryCount);
        int best = 0, bestDistance = INT_MAX;
        for (int q = std::max(lo, 1); q <= hi; ++q) {
            const int d = SignatureDistance(lib.pictures[lib.brightnessOrder[q]].signature, target);
            if (d < bestDistance) bestDistance = d, best = lib.brightnessOrder[q];
        }
        if (best) inherited = best;
        int picture = best ? best : inherited;
        if (!picture) // nothing to inherit yet: the best of the whole library
            for (int p = 1; p <= lib.libraryCount; ++p)
                if (!picture || SignatureDistance(lib.pictures[p].signature, target) <
                                    SignatureDistance(lib.pictures[picture].signature, target))
                    picture = p;
        sum += SignatureDistance(lib.pictures[picture].signature, target);
    }
    return sum / cells / (3.0 * SignatureBlocks);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::clamp(atoi(argv[1]), 10, MaxPictures) : 500;
    const unsigned seed = argc > 2 ? unsigned(atoi(argv[2])) : 1u;
    const auto lib = LibraryWithoutWhite(count, seed);
    const QImage source = SkyWallAndCrowd();
    std::printf("%d pictures, brightest level %d; source 1600 x 1200 with sky and white wall\n", count,
                (lib->sortedBrightness[count] + 50) / 100);

    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    MosaicGrid grid;
    RandomGenerator rng(1);
    for (int engine : {-1, 0}) {
        ComputationSettings s; // 48 / 40 / 75, quality 90, min. distance 6
        s.engine = engine;
        ComputeMosaic(s, *lib, source, QImage(), grid, *cells, *work, rng, {});
        const double now = MeanError(*lib, *work, grid.cellCount());
        const double before = engine < 0 ? MeanErrorBefore(*lib, *work, grid.cellCount(), s.quality) : -1;
        s.quality = 99;
        ComputeMosaic(s, *lib, source, QImage(), grid, *cells, *work, rng, {});
        const double whole = MeanError(*lib, *work, grid.cellCount());
        std::printf("%-20s %d cells: mean cell colour error now %.1f",
                    engine < 0 ? "best candidates," : "random placement,", grid.cellCount(), now);
        if (before >= 0) std::printf(", before %.1f", before);
        std::printf(", whole-library window %.1f\n", whole);
    }
    return 0;
}
