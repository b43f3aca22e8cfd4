#pragma once
// Small hand-made pictures for the engine's pixel tests.

#include <QImage>
#include <QList>

namespace velmora::test {

// A grey picture from row-major values (red = green = blue).
inline QImage GreyPicture(int width, int height, const QList<int>& values,
                          QImage::Format format = QImage::Format_RGB888) {
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int v = values.at(y * width + x);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = uchar(v);
        }
    }
    return format == QImage::Format_RGB888 ? img : img.convertToFormat(format);
}

// The red channel of an RGB888 picture, row-major.
inline QList<int> RedValues(const QImage& img) {
    QList<int> out;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            out << row[3 * x];
    }
    return out;
}

inline QImage Filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB888) {
    QImage img(width, height, format);
    img.fill(QColor::fromRgba(colour));
    return img;
}

} // namespace velmora::test
