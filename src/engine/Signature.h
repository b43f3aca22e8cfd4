#pragma once
// The 3 x 3 colour signature that cells and library pictures are compared by, and the brightness
// derived from it.

#include "MosaicModel.h"

#include <QImage>
#include <cstdlib>

namespace velmora {

struct SignatureResult {
    Signature signature;
    int brightness = 0; // 0..25500, from the green means only
    int meanRed = 0;    // means of the nine rounded block means, 0..255
    int meanGreen = 0;
    int meanBlue = 0;
};

// Signature of a whole picture (any format; converted to 24-bit when it is not).
SignatureResult ComputeSignature(const QImage& picture);

// Signature of the w x h rectangle at (x, y) of a 24-bit picture, without copying it.
SignatureResult ComputeSignature(const QImage& rgb888, int x, int y, int w, int h);

// Brightness level 0..255 of a brightness 0..25500.
int BrightnessLevel(int brightness);

inline int SignatureDistance(const Signature& a, const Signature& b) {
    int d = 0;
    for (int m = 0; m < SignatureBlocks; ++m)
        d += std::abs(a.red[m] - b.red[m]) + std::abs(a.green[m] - b.green[m]) +
             std::abs(a.blue[m] - b.blue[m]);
    return d;
}

// Writes a result into the tables the way the three signature slots are used: slot 0 the library
// picture `number` (and its brightness into brightness[number] when given), slot 1 the target
// cell, slot 2 the picture in flight.
void StoreSignature(const SignatureResult& result, int number, int slot, LibraryTables& library,
                    SignatureSlots& signatureSlots, int* brightness = nullptr);

} // namespace velmora
