/*
 * Judges from its markers whether a JPEG on disk has arrived whole. CheckJpegFile turns away
 * anything but a regular file, walks the segments to the frame header, then looks for the end
 * marker, first in the file's tail and only then by reading all of it. A file that is merely cut
 * short keeps damaged false, so a caller can look again later. ConfirmJpegByDecoding takes that
 * result and settles the case of a header without an end marker.
 */
#include "JpegFileCheck.h"

#include "engine/ExifOrientation.h"
#include "engine/JpegDecode.h"
#include "engine/PictureFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

bool isFrameMarker(int m) {
    // C4, C8 and CC lie in the range but carry tables or are reserved, so their segments hold no
    // picture size.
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
    // The cap bounds the walk over a file of countless tiny segments; reaching it is reported as
    // cut short.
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
        // Picture data or the end has come before any frame header, so more bytes cannot supply
        // the size.
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00) {
            c.damaged = true;
            c.reason = QStringLiteral("JPEG without a frame header");
            return;
        }
        const QByteArray len = file.read(2);
        if (len.size() < 2) break;
        // The length is big-endian and counts its own two bytes: 00 10 is 16, which leaves 14 to
        // skip. Less than 2 is therefore impossible.
        const int length = (uchar(len[0]) << 8) | uchar(len[1]);
        if (length < 2) {
            c.damaged = true;
            c.reason = QStringLiteral("damaged JPEG header");
            return;
        }
        // Once an orientation other than 1 is found, later APP1 segments are skipped and cannot
        // overwrite it.
        if (marker == 0xE1 && c.orientation == 1 && length > 2) {
            const qint64 next = file.pos() + length - 2;
            const QByteArray app1 = file.read(length - 2);
            c.orientation =
                ExifOrientation(reinterpret_cast<const uchar*>(app1.constData()), size_t(app1.size()));
            // Seeking past the end can succeed on a file, so the position is also compared with
            // the size.
            if (!file.seek(next) || file.pos() > c.size) break;
            continue;
        }
        if (isFrameMarker(marker)) {
            const QByteArray f = file.read(5);
            if (f.size() < 5) break;
            // f[0] is the sample precision; height comes before width.
            c.height = (uchar(f[1]) << 8) | uchar(f[2]);
            c.width = (uchar(f[3]) << 8) | uchar(f[4]);
            if (c.width <= 0 || c.height <= 0) {
                c.damaged = true;
                c.reason = QStringLiteral("JPEG without pixels");
                return;
            }
            c.header = true;
            // Orientation is known only from segments before the frame header. If it swaps the
            // axes, a stored 4000 x 3000 is reported as 3000 x 4000.
            if (SwapsAxes(c.orientation)) std::swap(c.width, c.height);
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

// Walks the segments and the scans' data to the end marker. Data after it (phones append
// pictures and metadata there) does not make the file incomplete.
bool hasEndMarkerAfterScans(QFile& file) {
    if (!file.seek(0)) return false;
    // This loads the whole file, which is why the caller tries the tail first.
    const QByteArray all = file.readAll();
    const auto* b = reinterpret_cast<const uchar*>(all.constData());
    const qsizetype n = all.size();
    qsizetype i = 2; // after the start marker
    bool inScan = false;
    while (i + 1 < n) {
        if (inScan) {
            // In scan data a plain FF byte is followed by 00, so an FF followed by another value
            // can be a real marker.
            const void* ff = std::memchr(b + i, 0xFF, size_t(n - i));
            if (!ff) return false;
            i = static_cast<const uchar*>(ff) - b;
            if (i + 1 >= n) return false;
            const uchar m = b[i + 1];
            if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {
                // After FF FF only one byte is skipped, because the second FF may open the marker,
                // as in FF FF D9.
                i += m == 0xFF ? 1 : 2; // stuffed byte, fill byte or restart marker
                continue;
            }
            inScan = false;
        }
        if (b[i] != 0xFF) return false;
        while (i + 1 < n && b[i + 1] == 0xFF) // fill bytes
            ++i;
        if (i + 1 >= n) return false;
        const uchar marker = b[i + 1];
        // Segments are jumped by their length, so the end marker of a thumbnail inside one is not
        // mistaken for this one.
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n) return false;
        const int length = (b[i + 2] << 8) | b[i + 3];
        if (length < 2) return false;
        // A length reaching past the data ends the loop and gives false. After a scan header, the
        // next byte is already scan data.
        i += 2 + length;
        inScan = marker == 0xDA;
    }
    return false;
}

} // namespace

JpegFileCheck CheckJpegFile(const QString& path) {
    JpegFileCheck c;
    if (QFileInfo::exists(path) && !IsRegularFile(path)) {
        c.damaged = true; // a FIFO would block the open below
        c.reason = QStringLiteral("not a regular file");
        return c;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        c.reason = file.errorString();
        return c;
    }
    c.size = file.size();
    c.modified = QFileInfo(file).lastModified().toMSecsSinceEpoch();
    readHeader(file, c);
    if (!c.header) return c;
    if (!endsWithEndMarker(file, c.size) && !hasEndMarkerAfterScans(file)) {
        c.reason = QStringLiteral("JPEG without its end (cut short)");
        return c;
    }
    c.complete = true;
    return c;
}

void ConfirmJpegByDecoding(JpegFileCheck& check, const QString& path) {
    if (!check.header || check.complete || check.damaged) return;
    QString error;
    // The smallest scale is enough: cut-short data shows at any scale.
    if (DecodeJpegAtLeast(path, 1, 1, &error).isNull()) {
        // The file stays incomplete but is not marked damaged, so it can be tried again.
        check.reason = error;
        return;
    }
    check.complete = true;
    check.reason.clear();
}

} // namespace velmora
