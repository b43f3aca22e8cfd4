#pragma once
// JPEG files for the decoding and library tests, written into a temporary folder.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace velmora::test {

inline bool WriteJpeg(const QString& path, const QImage& picture, int quality = 95) {
    return picture.save(path, "JPG", quality);
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray JpegBytes(const QImage& picture, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

// A valid small JPEG whose frame header claims width x height: decoders that trust the header
// allocate width x height x 3 bytes.
inline QByteArray BombBytes(int width, int height) {
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::gray);
    QByteArray bytes = JpegBytes(small);
    for (int i = 0; i + 8 < bytes.size(); ++i) {
        const auto m = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return bytes;
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace velmora::test
