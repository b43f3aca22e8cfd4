#include "JpegFileCheck.h"

#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

bool isFrameMarker(int m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the segments up to the frame header. Sets header or damaged; neither means "cut short".
void readHeader(QFile& file, JpegFileCheck& c) {
    const QByteArray soi = file.read(2);
    if (soi.size() < 2) {
        c.reason = QStringLiteral("too short");
        return;
    }
    if (uchar(soi[0]) != 0xFF || uchar(soi[1]) != 0xD8) {
        c.damaged = true;
        c.reason = QStringLiteral("not a JPEG file");
        return;
    }
    for (int segments = 0; segments < 4096; ++segments) {
        QByteArray b = file.read(1);
        if (b.isEmpty()) break;
        if (uchar(b[0]) != 0xFF) {
            c.damaged = true;
            c.reason = QStringLiteral("damaged JPEG header");
            return;
        }
        int marker = 0xFF;
        while (marker == 0xFF) { // fill bytes
            b = file.read(1);
            if (b.isEmpty()) break;
            marker = uchar(b[0]);
        }
        if (b.isEmpty()) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00) {
            c.damaged = true;
            c.reason = QStringLiteral("JPEG without a frame header");
            return;
        }
        const QByteArray len = file.read(2);
        if (len.size() < 2) break;
        const int length = (uchar(len[0]) << 8) | uchar(len[1]);
        if (length < 2) {
            c.damaged = true;
            c.reason = QStringLiteral("damaged JPEG header");
            return;
        }
        if (isFrameMarker(marker)) {
            const QByteArray f = file.read(5);
            if (f.size() < 5) break;
            c.height = (uchar(f[1]) << 8) | uchar(f[2]);
            c.width = (uchar(f[3]) << 8) | uchar(f[4]);
            if (c.width <= 0 || c.height <= 0) {
                c.damaged = true;
                c.reason = QStringLiteral("JPEG without pixels");
                return;
            }
            c.header = true;
            return;
        }
        if (!file.seek(file.pos() + length - 2) || file.pos() > c.size) break;
    }
    c.reason = QStringLiteral("JPEG header cut short");
}

// Some cameras pad after the end marker; zeros after it are allowed.
bool endsWithEndMarker(QFile& file, qint64 size) {
    const qint64 tail = qMin<qint64>(size, 4096);
    if (!file.seek(size - tail)) return false;
    const QByteArray bytes = file.read(tail);
    int i = int(bytes.size());
    while (i > 0 && bytes[i - 1] == 0)
        --i;
    return i >= 2 && uchar(bytes[i - 2]) == 0xFF && uchar(bytes[i - 1]) == 0xD9;
}

} // namespace

JpegFileCheck CheckJpegFile(const QString& path) {
    JpegFileCheck c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        c.reason = file.errorString();
        return c;
    }
    c.size = file.size();
    c.modified = QFileInfo(file).lastModified().toMSecsSinceEpoch();
    readHeader(file, c);
    if (!c.header) return c;
    if (!endsWithEndMarker(file, c.size)) {
        c.reason = QStringLiteral("JPEG without its end (cut short)");
        return c;
    }
    c.complete = true;
    return c;
}

} // namespace velmora
