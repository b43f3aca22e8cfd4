#pragma once
// Buffers swscale can work in. Its vector code reads and writes whole blocks, past the end of a
// row and of the last row, so a QImage's own rows (4-byte aligned, nothing after the last) are
// too tight for it: it gets frames of FFmpeg's own allocation, with aligned rows and a padded tail.

#include "media/MediaInput.h"

#include <QImage>

namespace velmora::player {

// A frame of width x height in format (an AVPixelFormat) with rows aligned to 64 bytes; null when
// the size is not allowed or memory is short.
FramePtr PaddedFrame(int width, int height, int format);

// An RGB32 frame as a picture that shares its pixels and frees the frame with its last copy.
QImage WrapRgb32(FramePtr frame);

// The top-left width x height of a packed picture (format is its AVPixelFormat) in a padded frame.
FramePtr PaddedCopy(const QImage& image, int width, int height, int format);

} // namespace velmora::player
