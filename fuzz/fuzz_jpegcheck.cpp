// The completeness check of booth files that may still be being written.
#include "FuzzKit.h"
#include "live/JpegFileCheck.h"

#include <QBuffer>
#include <QImage>

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    QImage img(20, 12, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 90));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "JPG", 70)) std::abort();
    fuzz::WriteSeed(seeds, QStringLiteral("whole.jpg"), bytes);
    // Cut in the middle: the start of the file is intact but the end-of-image marker is gone, like
    // a file still being written.
    fuzz::WriteSeed(seeds, QStringLiteral("half.jpg"), bytes.left(bytes.size() / 2));
    // Data after the picture's real end, holding a second FF D9 and then more text, so neither the
    // last bytes nor the last marker shows where the picture ends.
    fuzz::WriteSeed(seeds, QStringLiteral("trailer.jpg"), bytes + QByteArray("phone trailer\xff\xd9 more"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteInput(data, size, "jpg");
    JpegFileCheck check = CheckJpegFile(path);
    // Decoding is tried just for files whose header was found but which got neither verdict.
    if (check.header && !check.complete && !check.damaged) ConfirmJpegByDecoding(check, path);
    return 0;
}
