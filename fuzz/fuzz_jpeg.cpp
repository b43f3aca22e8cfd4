// The JPEG decoding of library and booth pictures: header, scaled decode from memory and from a file.
#include "FuzzKit.h"
#include "engine/JpegDecode.h"

#include <QBuffer>
#include <QImage>

using namespace velmora;

namespace {

// Returns the encoded bytes of a generated picture. Red grows with x, green with y, both by
// integer division, so at w = 24 the last column gets 23 * 255 / 24 = 244. A failed encode aborts.
QByteArray Jpeg(int w, int h, int quality, bool gray) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 255);
    }
    // Makes the encoder write a single-component JPEG, so the seeds hold both colour layouts.
    if (gray) img = img.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "JPG", quality)) std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    fuzz::WriteSeed(seeds, QStringLiteral("colour.jpg"), Jpeg(24, 16, 80, false));
    // 17 x 9 is one pixel more than whole 8 x 8 blocks each way, so the edge blocks are only
    // partly picture.
    fuzz::WriteSeed(seeds, QStringLiteral("gray.jpg"), Jpeg(17, 9, 50, true));
    // With an EXIF orientation, so the rotation code is reached.
    QByteArray exif = Jpeg(8, 8, 90, false);
    const QByteArray app1 =
        QByteArray::fromHex("FFE1001645786966000049492A00080000000100120103000100000006000000");
    exif.insert(2, app1);
    fuzz::WriteSeed(seeds, QStringLiteral("exif.jpg"), exif);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Wraps the fuzzer's buffer without copying it, so bytes must not outlive this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    (void)LooksLikeJpeg(bytes);
    (void)DecodeJpegDataAtLeast(bytes, 8, 8, &error);
    (void)DecodeJpegDataAtLeast(bytes, 0, 0, &error);
    // The same input again, for the two functions that take a path.
    const QString path = fuzz::WriteInput(data, size, "jpg");
    JpegInfo info;
    (void)ReadJpegInfo(path, &info, &error);
    (void)DecodeJpegAtLeast(path, 3, 2, &error);
    return 0;
}
