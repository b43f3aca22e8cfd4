#pragma once
// What the viewer's benchmarks share: a picture busy in every pixel, so no scaler or blend takes
// a short cut, and the CPU clocks they read.

#include <QImage>
#include <ctime>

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

} // namespace velmora::bench
