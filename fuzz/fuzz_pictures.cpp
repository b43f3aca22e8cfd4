// Photo frames (PNG with alpha) and cinema masks: any picture file the operator drops into the
// Frames or Masks folder. The first byte picks the kind the file claims by its name.
#include "FuzzKit.h"
#include "cinema/CinemaMask.h"
#include "engine/Frames.h"
#include "engine/PictureRead.h"

#include <QBuffer>
#include <QImage>

using namespace velmora;

namespace {

// Returns the picture as the bytes of a file in the given format; a failed encode aborts, so no
// empty seed is written.
QByteArray Encode(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format)) std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    // A transparent picture with opaque white bars, two pixels wide, down the left and right
    // edges.
    QImage frame(24, 24, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    for (int y = 0; y < 24; ++y)
        for (int x : {0, 1, 22, 23})
            frame.setPixel(x, y, qRgba(255, 255, 255, 255));
    // The leading byte is the index into kinds: 0 is png, 2 is bmp. It is built with a count
    // because a zero byte in a plain literal would end the string.
    fuzz::WriteSeed(seeds, QStringLiteral("frame.png"), QByteArray(1, '\0') + Encode(frame, "PNG"));
    // Black but for a white line of eight pixels, x 4 to 11, in row 5.
    QImage mask(16, 10, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int x = 4; x < 12; ++x)
        mask.scanLine(5)[x] = 255;
    fuzz::WriteSeed(seeds, QStringLiteral("mask.bmp"), QByteArray(1, '\2') + Encode(mask, "BMP"));
    fuzz::WriteSeed(seeds, QStringLiteral("mask.png"), QByteArray(1, '\0') + Encode(mask, "PNG"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const kinds[] = {"png", "jpg", "bmp", "PNG"};
    // The byte picks the name only, so content and extension may disagree. A byte of 7 gives 7 % 4
    // = 3, the upper-case extension.
    const char* kind = kinds[data[0] % 4];
    const QString path = fuzz::WriteInput(data + 1, size - 1, kind);
    const PhotoFrame photo = LoadPhotoFrame(path);
    if (photo.problem == PhotoFrameProblem::None) (void)BuildCellFrame(8, QSize(30, 20), photo);
    QString error;
    // The same file is read as a mask whether or not it loaded as a photo frame, so each input
    // goes through both readers.
    const QImage mask = ReadPictureFile(path, &error, {}, 4'000'000);
    if (!mask.isNull()) (void)FitMask(mask, 40, 30);
    return 0;
}
