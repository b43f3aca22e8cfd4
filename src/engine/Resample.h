#pragma once
// Resampling of 24-bit pictures with four filters: 1 draft (nearest pixel), 2 box, 3 triangle,
// 4 Lanczos 3. Kernels are evaluated at the exact offsets, separably, rounding halves to even.

#include <QImage>

namespace velmora {

enum ResizeFilter { DraftFilter = 1, BoxFilter = 2, LinearFilter = 3, LanczosFilter = 4 };

// Returns the picture resampled to exactly width x height as Format_RGB888. A null picture or a
// size below 1 gives a null image; a filter outside 1..4 throws std::invalid_argument.
QImage ResizePicture(const QImage& picture, int width, int height, int filter);

// The same with a cubic convolution kernel (a = -0.5), widened on reduction like the others.
QImage ResizeBicubic(const QImage& picture, int width, int height);

// Rows firstRow .. firstRow + rowCount - 1 of the same resize, bit for bit, without the rest: a
// picture too large to hold is made band by band. Throws std::invalid_argument for rows outside.
QImage ResizeRows(const QImage& picture, int width, int height, int filter, int firstRow, int rowCount);

// Nearest-pixel stretch that keeps the picture's own format (used where a picture is only
// stretched by a pixel or so, and for masks).
QImage StretchNearest(const QImage& picture, int width, int height);

} // namespace velmora
