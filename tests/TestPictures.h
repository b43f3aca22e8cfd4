#pragma once
// Small pictures whose every pixel differs from its neighbours, so a wrong copy or offset shows.

#include <QImage>

namespace velmora::testing {

inline QImage Patches(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(seed * 37 + x * 3);
            row[3 * x + 1] = uchar(seed * 91 + y * 2);
            row[3 * x + 2] = uchar(seed * 53 + (x ^ y));
        }
    }
    return img;
}

} // namespace velmora::testing
