// The cinema's frame cost: DrawCinemaFrame at 7500 cells (100 x 75 cells of 19 x 19 pixels, a
// 1900 x 1425 mosaic, as many pixels as 1920 x 1408) for every path, each frame of a whole
// animation at 15 fps and 8 s. Reported in ms per frame and as a ratio against a plain copy of the
// whole picture measured in the same run, so figures from a busy machine still compare.
// Usage: bench_cinema [rounds=3]

#include "cinema/Cinema.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QImage Busy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | quint32(uchar(x * 7 + y * 3)) << 16 | quint32(uchar((x ^ y) * 5)) << 8 |
                     uchar(y * 11 - x);
    }
    return img;
}

struct Figures {
    std::vector<double> cpu;
    double mean() const {
        double s = 0;
        for (double v : cpu)
            s += v;
        return cpu.empty() ? 0 : s / double(cpu.size());
    }
};

} // namespace

int main(int argc, char** argv) {

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    MosaicGrid grid;
    grid.cellWidth = 19;
    grid.cellHeight = 19;
    grid.columns = 100;
    grid.rows = 75;
    grid.mosaicWidth = 1900;
    grid.mosaicHeight = 1425;
    PlacementList placements = makePlacementList();
    for (int i = 1; i <= grid.cellCount(); ++i) {
        placements[std::size_t(i)].column = grid.cellColumn(i);
        placements[std::size_t(i)].row = grid.cellRow(i);
        placements[std::size_t(i)].cell = i;
    }
    const QImage mosaic = Busy(grid.mosaicWidth, grid.mosaicHeight);
    auto tables = std::make_unique<CinemaTables>();
    RandomGenerator rng;
    rng.clock = [] { return 4711u; };

    // The plain frame copy: the whole picture into the canvas, the least a frame can cost.
    Figures copy;
    QImage target(mosaic.size(), QImage::Format_RGB32);
    for (int r = 0; r < rounds * 119; ++r) {
        const double c0 = threadCpuMs();
        std::memcpy(target.bits(), mosaic.constBits(), size_t(mosaic.sizeInBytes()));
        copy.cpu.push_back(threadCpuMs() - c0);
    }
    const double base = copy.mean();
    std::printf("%d cells, %d x %d, plain frame copy %.3f ms\n", grid.cellCount(), grid.mosaicWidth,
                grid.mosaicHeight, base);
    std::printf("%-22s %8s %8s %8s %8s %8s\n", "path (item)", "mean ms", "p50 ms", "p99 ms", "max ms",
                "x copy");

    const struct {
        const char* name;
        int item;
    } paths[] = {{"Linear (2)", 2}, {"Spiral (12)", 12}, {"Wave (22)", 22},   {"Curve (32)", 32},
                 {"Rain (42)", 42}, {"Vortex (52)", 52}, {"wiggle (53)", 53}, {"Vibrate (62)", 62}};
    for (const auto& path : paths) {
        Figures f;
        for (int r = 0; r < rounds; ++r) {
            PrepareCinema(*tables, {8.0, 15.0, path.item}, grid, placements, mosaic, {}, rng, {});
            for (bool finished = false; !finished;) {
                const double c0 = threadCpuMs();
                const CinemaStep step = CinemaTick(*tables, grid, 0xff000000u);
                if (step.drawn) f.cpu.push_back(threadCpuMs() - c0);
                finished = step.finished;
            }
        }
        std::printf("%-22s %8.3f %8.3f %8.3f %8.3f %8.2f\n", path.name, f.mean(), percentile(f.cpu, 0.5),
                    percentile(f.cpu, 0.99), percentile(f.cpu, 1.0), f.mean() / base);
    }
    return 0;
}
