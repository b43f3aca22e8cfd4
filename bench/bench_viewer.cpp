// The viewer's frame cost: a 1920 x 1408 mosaic in a 1920 x 1080 viewer, offscreen, with one tile
// blending in and then flying along a wobble path from its start size (StartSizeBar 50) into a
// cell, where it lands; each frame is one move of the tile and the repaint it causes.
// Prints the frame times p50, p99 and the longest, their frames per second, the CPU time per
// frame of this thread, and the cost of a landing and of a resize (the whole scaled copy).
// Usage: bench_viewer [flights=8]

#include "ViewerBench.h"
#include "engine/Composition.h"
#include "live/FlightMath.h"
#include "ui/MosaViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace velmora;
using bench::BenchFlight;
using bench::Busy;
using bench::CpuMs;

namespace {

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Wall time shows what the screen gets on a busy machine; thread CPU time is the viewer's own cost.
struct Samples {
    std::vector<double> wall, cpu;
    QElapsedTimer clock;
    double cpu0 = 0;
    void begin() {
        cpu0 = CpuMs();
        clock.start();
    }
    void end() {
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - cpu0);
    }
};

void report(const char* what, const Samples& s) {
    const double p50 = percentile(s.wall, 0.5), p99 = percentile(s.wall, 0.99);
    const double c50 = percentile(s.cpu, 0.5), c99 = percentile(s.cpu, 0.99);
    std::printf("%-22s %5zu frames  wall p50 %6.2f ms p99 %6.2f ms max %6.2f ms (p99: %5.0f fps)  "
                "cpu p50 %6.2f ms p99 %6.2f ms (p99: %5.0f fps)\n",
                what, s.wall.size(), p50, p99, percentile(s.wall, 1.0), 1000 / p99, c50, c99, 1000 / c99);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int flights = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;

    const int mosaicW = 1920, mosaicH = 1408, cellW = 40, cellH = 44; // 48 x 32 cells
    MosaViewer viewer;
    viewer.resize(1920, 1080);
    viewer.show();
    viewer.setPicture(Busy(mosaicW, mosaicH, 0));
    int painted = 0;
    QObject::connect(&viewer, &MosaViewer::framePainted, [&painted] { ++painted; });
    QCoreApplication::processEvents();

    const TileStartSize start = StartTileSize(mosaicW, mosaicH, cellW, cellH, 50);
    QImage tile = Busy(start.width, start.height, 90).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage landing = Busy(cellW, cellH, 40);

    Samples blend, fly, land, resize;
    const int blendFrames = 100, flyFrames = 200; // 2 s and 4 s at 50 fps
    for (int f = 0; f < flights; ++f) {
        const QRectF startRect((mosaicW - start.width) / 2.0, (mosaicH - start.height) / 2.0, start.width,
                               start.height);
        const FlightPath path = BenchFlight(f, startRect, QSize(mosaicW, mosaicH), QSize(cellW, cellH));
        viewer.setFlyAlpha(0);
        viewer.setFlyTile(tile);
        viewer.setFlyRect(startRect);
        QCoreApplication::processEvents();

        for (int i = 1; i <= blendFrames; ++i) {
            blend.begin();
            viewer.setFlyAlpha(int(std::nearbyint(255.0 * i / blendFrames)));
            QCoreApplication::processEvents();
            blend.end();
        }

        for (int i = 0; i < flyFrames; ++i) {
            fly.begin();
            const FlyInStep step = FlyInTick(path, QSize(start.width, start.height), QSize(cellW, cellH),
                                             i * 20, flyFrames * 20);
            if (step.location) viewer.setFlyRect(*step.location);
            QCoreApplication::processEvents();
            fly.end();
            if (step.land) break;
        }

        land.begin();
        viewer.clearFly();
        viewer.drawIntoPicture(landing, QPoint(path.x1, path.y1));
        QCoreApplication::processEvents();
        land.end();
    }

    for (int i = 0; i < 6; ++i) {
        resize.begin();
        viewer.resize(i % 2 ? 1920 : 1600, i % 2 ? 1080 : 900);
        QCoreApplication::processEvents();
        resize.end();
    }

    std::printf("viewer 1920 x 1080, mosaic %d x %d, tile from %d x %d to %d x %d, %d flights, %d paints\n",
                mosaicW, mosaicH, start.width, start.height, cellW, cellH, flights, painted);
    report("blend in (alpha)", blend);
    report("flight", fly);
    report("landing", land);
    report("resize (full rescale)", resize);
    return 0;
}
