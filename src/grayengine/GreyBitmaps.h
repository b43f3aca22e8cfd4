#pragma once
// The six diagnostic bitmaps of a grey analysis, as 32-bit BMP files.

#include "GreyAnalysis.h"

#include <QByteArray>
#include <QStringList>

namespace velmora {

// "colz32.bmp", "grey32_0.bmp", "grey32_1.bmp", "reco32_0.bmp", "reco32_1.bmp", "reco32_2.bmp".
QStringList GreyBitmapNames();

// A 32-bit BMP, bottom-up, blue-green-red-alpha per pixel (the alpha of the match picture's
// unmatched places is kept).
QByteArray EncodeBmp32(const QImage& picture);

// Writes the six files into folder (made when missing), each replacing the earlier one. Returns a
// line per file that could not be written; the others are written all the same.
QStringList WriteGreyBitmaps(const GreyAnalysis& analysis, const QString& folder);

} // namespace velmora
