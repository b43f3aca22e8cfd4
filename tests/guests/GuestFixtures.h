#pragma once
// Uploads as phones and hostile guests send them, made by the tests themselves.

#include "TestPictures.h"
#include "engine/JpegFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace velmora::testing {

inline QByteArray Jpeg(const QImage& image, int quality = 90) {
    return velmora::test::JpegBytes(image, quality);
}

// 64 x 32 as stored: the left 16 columns red, the rest blue.
inline QImage RedLeftEdge() {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 16, 32, Qt::red);
    return image;
}

// An EXIF block with orientation `orientation` and a GPS directory, as phones write it.
inline QByteArray ExifWithGps(quint16 orientation) {
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    auto u16 = [&](quint16 v) { tiff.append(char(v >> 8)).append(char(v & 0xff)); };
    auto u32 = [&](quint32 v) { u16(quint16(v >> 16)), u16(quint16(v & 0xffff)); };
    const QByteArray secret("GPS-SECRET-46.5N");
    u16(2); // IFD0 at 8: orientation, and where the GPS directory lies (38)
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    u16(0x8825), u16(4), u32(1), u32(38);
    u32(0);
    u16(1); // the GPS directory at 38: one entry whose text lies at 56
    u16(0x001b), u16(7), u32(quint32(secret.size())), u32(56);
    u32(0);
    tiff += secret;
    return QByteArray("Exif\0\0", 6) + tiff;
}

inline QByteArray Segment(quint8 marker, const QByteArray& body) {
    QByteArray s;
    s.append(char(0xff)).append(char(marker));
    const quint16 length = quint16(body.size() + 2);
    s.append(char(length >> 8)).append(char(length & 0xff));
    return s + body;
}

// A JPEG of `image` with an APP1 (EXIF + GPS) and a comment right after its start marker.
inline QByteArray PhoneJpeg(const QImage& image, quint16 orientation) {
    const QByteArray plain = Jpeg(image, 95);
    return plain.left(2) + Segment(0xe1, ExifWithGps(orientation)) +
           Segment(0xfe, "COMMENT-SECRET from the phone") + plain.mid(2);
}

inline QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Half transparent: the left half clear, the right half opaque green.
inline QImage HalfClear() {
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(32, 0, 32, 32, Qt::green);
    return image;
}

inline QString HeifEnc() {
    return QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
}

// A HEIC made by Debian's heif-enc from `image`; empty when the program is missing or fails.
inline QByteArray Heic(const QImage& image, const QString& folder) {
    const QString png = folder + QStringLiteral("/heic-source.png");
    const QString heic = folder + QStringLiteral("/made.heic");
    if (HeifEnc().isEmpty() || !image.save(png, "PNG")) return {};
    QProcess p;
    p.start(HeifEnc(), {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"), heic, png});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QFile f(heic);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same HEIC with its declared size ("ispe") turned to width x height.
inline QByteArray HeicClaiming(QByteArray heic, quint32 width, quint32 height) {
    for (qsizetype at = heic.indexOf("ispe"); at >= 0; at = heic.indexOf("ispe", at + 4)) {
        if (at + 16 > heic.size()) break;
        qToBigEndian<quint32>(width, heic.data() + at + 8);
        qToBigEndian<quint32>(height, heic.data() + at + 12);
    }
    return heic;
}

// The markers of a JPEG's header, up to the start of its scan.
inline QList<quint8> JpegMarkers(const QByteArray& jpeg) {
    QList<quint8> markers;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xff) {
        const quint8 marker = quint8(jpeg[at + 1]);
        markers << marker;
        if (marker == 0xda) break;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return markers;
}

} // namespace velmora::testing
