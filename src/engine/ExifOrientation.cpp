/*
 * Finds the orientation tag in a photo's EXIF segment and turns or mirrors the pixels to match.
 * ExifOrientation walks the first TIFF directory through the bounds-checked TiffReader and falls
 * back to 1, meaning no change; UprightPicture takes such a value and copies pixel by pixel.
 */
#include "ExifOrientation.h"

#include <cstring>

namespace velmora {

namespace {

// Reads in the file's byte order. Past the end u16 gives 0 and u32 gives length, an offset that
// the directory check then rejects.
struct TiffReader {
    const unsigned char* data;
    size_t length;
    bool little;
    unsigned u16(size_t at) const {
        if (at + 2 > length) return 0;
        return little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
    }
    size_t u32(size_t at) const {
        if (at + 4 > length) return length;
        return little ? size_t(u16(at)) | size_t(u16(at + 2)) << 16 : size_t(u16(at)) << 16 | u16(at + 2);
    }
};

} // namespace

int ExifOrientation(const unsigned char* segment, size_t length) {
    constexpr size_t HeaderLength = 6;
    if (!segment || length < HeaderLength + 8 || std::memcmp(segment, "Exif\0\0", HeaderLength) != 0)
        return 1;
    const unsigned char* tiff = segment + HeaderLength;
    TiffReader r{tiff, length - HeaderLength, tiff[0] == 'I'};
    // Both order marks must agree and be followed by 42, the TIFF magic number.
    if (!((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')) || r.u16(2) != 42)
        return 1;
    const size_t ifd = r.u32(4);
    if (ifd + 2 > r.length) return 1;
    const unsigned count = r.u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count, so entry 2 starts at ifd + 26.
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (entry + 12 > r.length) break;
        if (r.u16(entry) != 0x0112) continue;
        // Type 3 is a 16-bit value, stored in the first two bytes of the value field at offset 8.
        const unsigned type = r.u16(entry + 2), value = r.u16(entry + 8);
        return type == 3 && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

QImage UprightPicture(const QImage& stored, int orientation) {
    // Nothing to turn: the picture goes back in its own format, unconverted.
    if (orientation <= 1 || orientation > 8 || stored.isNull()) return stored;
    const QImage in = stored.convertToFormat(QImage::Format_RGB888);
    const int w = in.width(), h = in.height();
    const bool swap = SwapsAxes(orientation);
    QImage out(swap ? h : w, swap ? w : h, QImage::Format_RGB888);
    if (out.isNull()) return {};
    // Where stored pixel (x, y) goes: the start for x = 0 and the step per x, both in bytes of out.
    const qsizetype line = out.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        qsizetype start = 0, step = 0;
        // Orientation 6 on a 4 x 3 picture gives 3 x 4: row 0 starts at byte 6, the top right
        // pixel, and runs down one line per x.
        switch (orientation) {
        case 2:
            start = y * line + 3 * qsizetype(w - 1), step = -3;
            break;
        case 3:
            start = (h - 1 - y) * line + 3 * qsizetype(w - 1), step = -3;
            break;
        case 4:
            start = (h - 1 - y) * line, step = 3;
            break;
        case 5:
            start = 3 * qsizetype(y), step = line;
            break;
        case 6:
            start = 3 * qsizetype(h - 1 - y), step = line;
            break;
        case 7:
            start = (w - 1) * line + 3 * qsizetype(h - 1 - y), step = -line;
            break;
        case 8:
            start = (w - 1) * line + 3 * qsizetype(y), step = -line;
            break;
        }
        const uchar* src = in.constScanLine(y);
        uchar* dst = out.bits() + start;
        for (int x = 0; x < w; ++x, src += 3, dst += step) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return out;
}

} // namespace velmora
