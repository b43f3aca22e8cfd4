#pragma once
// How a video's pictures are turned to be seen upright. A phone records on its side and stores the
// turn beside the pictures: a display matrix, or in older files a "rotate" tag. Turns are rounded to
// quarter turns, so a picture is turned pixel for pixel, never resampled.

#include <QImage>
#include <QSize>
#include <cstdint>

extern "C" {
struct AVStream;
}

namespace velmora::player {

// Source pixel (x, y) lands on (x * xx + y * yx, x * xy + y * yy), moved back into the picture:
// the four entries are -1, 0 or 1, one non-zero per row and column.
struct Orientation {
    int xx = 1, xy = 0;
    int yx = 0, yy = 1;

    bool upright() const { return xx == 1 && yy == 1; }
    bool swapsSides() const { return xx == 0; }
    QSize shown(QSize stored) const { return swapsSides() ? stored.transposed() : stored; }
    bool operator==(const Orientation&) const = default;

    static Orientation clockwise(double degrees); // rounded to a quarter turn
    Orientation mirrored() const;                 // then flipped left to right
};

// From FFmpeg's display matrix (nine 32-bit numbers, 16.16 fixed point, as av_display_rotation_get
// reads it); upright when it is no rotation or no matrix at all.
Orientation FromDisplayMatrix(const int32_t* matrix);

// The stream's display matrix, else its "rotate" tag (degrees clockwise).
Orientation StreamOrientation(const AVStream* stream);

// The picture (32 bits a pixel) turned; itself when upright.
QImage Oriented(const QImage& picture, Orientation orientation);

} // namespace velmora::player
