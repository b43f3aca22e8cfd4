// The grey analysis at 7500 cells (100 x 75) against 5000 library pictures: the whole run (cell
// greys, histograms, matching with the shuffle, quality, reconstruction, 91 refinement passes) and
// the drawings of the Colours tab, for a 1920 x 1440 and a 24-megapixel source. Reported in ms
// (median and worst of the rounds, wall time), as a ratio to the 100 ms goal, and as a
// ratio to a grey conversion of the 1920 x 1440 source measured in the same run, so figures from a
// busy machine still compare.
// Usage: bench_grey_analysis [rounds=9]

#include "engine/ColourOps.h"
#include "engine/RandomGenerator.h"
#include "grayengine/GreyAnalysis.h"
#include "grayengine/GreyDrawing.h"
#include "grayengine/GreyHistograms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// Wall time: the resampling of the cell greys runs on the thread pool.
double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QImage Busy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(x * 7 + y * 3);
            row[3 * x + 1] = uchar((x ^ y) * 5 + y / 4);
            row[3 * x + 2] = uchar(y * 11 - x);
        }
    }
    return img;
}

struct Times {
    double median, worst;
};

Times Measure(int rounds, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = nowMs();
        work();
        ms.push_back(nowMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int columns = 100, rows = 75;
    std::vector<int> library(5000);
    RandomGenerator fill(7);
    for (int& b : library)
        b = 2000 + fill.next(21000); // a broad library: the shuffle runs
    const QImage reference = Busy(1920, 1440);
    const Times grey = Measure(rounds, [&] { (void)ToGrayscale(reference); });
    std::printf("reference (grey conversion of 1920 x 1440): %.2f ms\n", grey.median);

    for (const QSize size : {QSize(1920, 1440), QSize(6000, 4000)}) {
        const QImage source = Busy(size.width(), size.height());
        RandomGenerator random(1);
        bool shuffled = false;
        const Times run = Measure(rounds, [&] {
            const GreyAnalysis a = AnalyseGreyLevels(source, columns, rows, library, {90, 6}, random);
            shuffled = a.shuffled;
        });
        const GreyAnalysis a = AnalyseGreyLevels(source, columns, rows, library, {90, 6}, random);
        const Times draw = Measure(rounds, [&] {
            (void)DrawGreyHistograms(a.histograms, QSize(402, 97), Qt::lightGray, false);
            (void)GreyRamp(402);
            (void)GreyPreview(a.refined, 0.75f, QSize(129, 97));
        });
        const Times cells = Measure(rounds, [&] { (void)CellGreyPicture(source, columns, rows); });
        std::printf("%d x %d source, %d cells, 5000 pictures%s: analysis %.2f ms (worst %.2f; of it the cell "
                    "greys %.2f), drawings %.2f ms; %.2f of the 100 ms goal, %.1f x the reference\n",
                    size.width(), size.height(), columns * rows, shuffled ? ", shuffled" : "", run.median,
                    run.worst, cells.median, draw.median, (run.median + draw.median) / 100.0,
                    (run.median + draw.median) / std::max(0.001, grey.median));
    }
    return 0;
}
