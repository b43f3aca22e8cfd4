#pragma once
// Small pictures whose every pixel differs from its neighbours, so a wrong copy or offset shows.

#include <QImage>
#include <QRandomGenerator>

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

// Opaque random colours, the same for the same seed.
inline QImage noise(QSize size, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

} // namespace velmora::testing
