#pragma once
// JPEG files for the decoding and library tests, written into a temporary folder.

#include "TestPaths.h"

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

// The JPEG with an EXIF segment after its start marker that holds only the orientation tag.
inline QByteArray WithOrientation(const QByteArray& jpeg, int orientation, bool intelOrder = false) {
    QByteArray tiff = intelOrder ? QByteArray("II*\0\x08\0\0\0", 8) : QByteArray("MM\0*\0\0\0\x08", 8);
    auto u16 = [&](int v) {
        const char hi = char(v >> 8), lo = char(v & 0xFF);
        tiff += intelOrder ? QByteArray{} + lo + hi : QByteArray{} + hi + lo;
    };
    u16(1);           // one entry
    u16(0x0112);      // orientation
    u16(3);           // SHORT
    if (intelOrder) { // count 1, 32 bits
        u16(1);
        u16(0);
    } else {
        u16(0);
        u16(1);
    }
    u16(orientation);
    u16(0);
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Where the test data of the repository lies.
inline QString TestDataPath(const QString& name) {
    return checkoutPath(QStringLiteral("/tests/data/")) + name;
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace velmora::test
