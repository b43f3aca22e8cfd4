/*
 * Loads a picture and splits it into plain 24-bit colour and a grey mask of the same size, so
 * later steps need not handle alpha formats. A failed read returns early with both images null and
 * an error text.
 */
#include "engine/SourcePicture.h"

#include "engine/PictureRead.h"

namespace velmora {

namespace {

QImage alphaAsGrey(const QImage& argb) {
    QImage mask(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    return mask;
}

} // namespace

LoadedSource LoadSourcePicture(const QString& path) {
    LoadedSource result;
    const QImage image = ReadPictureFile(path, &result.error, {}, MaxSourcePixels);
    if (image.isNull()) {
        // ok() looks at the error text alone, so a null image must never leave here without one.
        if (result.error.isEmpty()) result.error = QStringLiteral("%1: cannot be read").arg(path);
        return result;
    }
    // Tells that the pixel format has an alpha channel, not that some pixel is actually
    // transparent.
    result.hasAlpha = image.hasAlphaChannel();
    if (result.hasAlpha) {
        result.mask = alphaAsGrey(image.convertToFormat(QImage::Format_ARGB32));
    } else {
        result.mask = QImage(image.size(), QImage::Format_Grayscale8);
        result.mask.fill(255);
    }
    // Transparent pixels keep their stored colour; the mask alone decides what is cut.
    result.picture = image.convertToFormat(result.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (result.hasAlpha) {
        // The channels are copied one by one so that alpha has no influence: an ARGB32 pixel of
        // 200, 100, 50 with alpha 0 still gives 200, 100, 50.
        QImage rgb(result.picture.size(), QImage::Format_RGB888);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(result.picture.constScanLine(y));
            uchar* out = rgb.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                out[3 * x] = uchar(qRed(in[x]));
                out[3 * x + 1] = uchar(qGreen(in[x]));
                out[3 * x + 2] = uchar(qBlue(in[x]));
            }
        }
        result.picture = rgb;
    }
    return result;
}

} // namespace velmora
