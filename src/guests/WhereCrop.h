#pragma once
// "Where is my photo": a small JPEG of the mosaic around one cell, the cell outlined, for a phone.

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace velmora {

// At most this many pixels on the longer side, so the answer stays small whatever the mosaic.
inline constexpr int WhereMaxSide = 640;

// The mosaic around `cell` (a few cells each way, within the picture), scaled to WhereMaxSide on
// its longer side, the cell outlined; empty when the cell lies outside the picture.
QByteArray WhereJpeg(const QImage& mosaic, const QRect& cell);

} // namespace velmora
