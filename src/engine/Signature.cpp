/*
 * Reduces a picture to nine mean colours on a 3 x 3 grid, plus a brightness and an overall mean
 * per channel. The whole-picture overload converts to 24 bits where needed and hands the full
 * rectangle to the other one, which samples larger blocks on a coarser grid. Computing touches no
 * shared state; a separate step files the result into the library or the working slots.
 */
#include "Signature.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// Halves to even under the default rounding mode.
inline int roundEven(long double v) {
    return int(std::nearbyint(v));
}

} // namespace

SignatureResult ComputeSignature(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB888)
        return ComputeSignature(picture, 0, 0, picture.width(), picture.height());
    // A null picture stays null here, and its 0 x 0 rectangle gives an all-zero signature instead
    // of an exception.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return ComputeSignature(rgb, 0, 0, rgb.width(), rgb.height());
}

SignatureResult ComputeSignature(const QImage& img, int x0, int y0, int w, int h) {
    if (!img.isNull() && img.format() != QImage::Format_RGB888)
        throw std::invalid_argument("ComputeSignature needs a 24-bit picture");
    if (x0 < 0 || y0 < 0 || (w > 0 && x0 + w > img.width()) || (h > 0 && y0 + h > img.height()))
        throw std::out_of_range("ComputeSignature rectangle outside the picture");

    SignatureResult out;
    // A width of 100 gives blocks of round(97 / 3) = 32 pixels, so 96 columns are covered and the
    // rest is left out at the right. Below a width or height of 5 the block size is zero or less,
    // nothing is sampled and all means stay 0.
    const int bw = roundEven((static_cast<long double>(w) - 3) / 3);
    const int bh = roundEven((static_cast<long double>(h) - 3) / 3);
    // Adding 0.5 before rounding keeps the step at bw / 8 or more, so a block gets at most eight
    // samples each way: 32 wide gives 4.5, rounded to 4, and x runs 0, 4 .. 28.
    const int sx = std::max(1, roundEven(static_cast<long double>(bw) / 8 + 0.5L));
    const int sy = std::max(1, roundEven(static_cast<long double>(bh) / 8 + 0.5L));
    long long brightnessSum = 0;
    int sumR = 0, sumG = 0, sumB = 0;

    for (int bi = 0; bi < 3; ++bi) {
        for (int bj = 0; bj < 3; ++bj) {
            // Blocks are numbered down the columns: bi picks the column and bj the row, so m = 1
            // is the middle block at the left.
            const int m = 3 * bi + bj;
            long long r = 0, g = 0, b = 0, count = 0;
            if (bw > 0 && bh > 0) {
                // The block never reaches past the picture: 3 x round((w - 3) / 3) <= w.
                for (int y = 0; y <= bh - 1; y += sy) {
                    const uchar* row = img.constScanLine(y0 + bj * bh + y) + 3 * (x0 + bi * bw);
                    for (int x = 0; x <= bw - 1; x += sx) {
                        const uchar* p = row + 3 * x;
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++count;
                    }
                }
            }
            long double mr = 0, mg = 0, mb = 0;
            if (count > 0) {
                mr = static_cast<long double>(r) / count;
                mg = static_cast<long double>(g) / count;
                mb = static_cast<long double>(b) / count;
            }
            out.signature.red[m] = roundEven(mr);
            out.signature.green[m] = roundEven(mg);
            out.signature.blue[m] = roundEven(mb);
            // Taken from the unrounded mean, so brightness keeps hundredths that the signature
            // loses: a green mean of 100.37 adds 10037 here but only 100 to sumG.
            brightnessSum += roundEven(100 * mg);
            sumR += out.signature.red[m];
            sumG += out.signature.green[m];
            sumB += out.signature.blue[m];
        }
    }
    out.brightness = roundEven(static_cast<long double>(brightnessSum) / 9);
    out.meanRed = roundEven(static_cast<long double>(sumR) / 9);
    out.meanGreen = roundEven(static_cast<long double>(sumG) / 9);
    out.meanBlue = roundEven(static_cast<long double>(sumB) / 9);
    return out;
}

int BrightnessLevel(int brightness) {
    // 12850 gives 128.5 and so 128, while 12950 gives 129.5 and so 130.
    return roundEven(static_cast<long double>(brightness) / 100);
}

void StoreSignature(const SignatureResult& result, int number, int slot, LibraryTables& library,
                    SignatureSlots& signatureSlots, int* brightness) {
    switch (slot) {
    case 0:
        if (number < 1 || number > MaxPictures) throw std::out_of_range("picture number outside the library");
        library.pictures[number].signature = result.signature;
        if (brightness) brightness[number] = result.brightness;
        break;
    case 1:
        signatureSlots.target = result.signature;
        signatureSlots.targetMeanRed = result.meanRed;
        signatureSlots.targetMeanGreen = result.meanGreen;
        signatureSlots.targetMeanBlue = result.meanBlue;
        // On the 0..255 scale of the means, unlike the 0..25500 figure that slot 0 hands out.
        signatureSlots.targetBrightness = result.meanGreen;
        break;
    case 2:
        signatureSlots.newPicture = result.signature;
        break;
    default:
        throw std::invalid_argument("signature slot must be 0, 1 or 2");
    }
}

} // namespace velmora
