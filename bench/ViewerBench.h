#pragma once
// What the viewer's benchmarks share: a picture busy in every pixel, so no scaler or blend takes
// a short cut, the CPU clocks they read, their flights and a percentile of their samples.

#include "live/FlightMath.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <algorithm>
#include <ctime>
#include <vector>

namespace velmora::bench {

inline QImage Busy(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | quint32(uchar(x * 7 + y * 3 + seed)) << 16 |
                     quint32(uchar((x ^ y) * 5)) << 8 | uchar(y * 11 - x + seed);
    }
    return img;
}

// CPU time in milliseconds of the calling thread, or of the whole process.
inline double CpuMs(clockid_t which = CLOCK_THREAD_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(which, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The n-th flight: from `start` to a cell spread over the grid, curving either way by turns.
inline FlightPath BenchFlight(int n, const QRectF& start, QSize mosaic, QSize cell) {
    const int column = (n * 17 + 5) % (mosaic.width() / cell.width());
    const int row = (n * 11 + 3) % (mosaic.height() / cell.height());
    return {int(start.left()),
            int(start.top()),
            column * cell.width(),
            row * cell.height(),
            WobblePath,
            n % 2 ? 1 : -1,
            1,
            true};
}

// p from 0 to 1; 0 for no samples.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace velmora::bench
