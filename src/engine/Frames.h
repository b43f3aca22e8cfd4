#pragma once
// Cell frames of the flying tile: the built-in frame pictures, photo frames, and the nine-slice
// copy that stretches a frame over the tile's start size around a white centre.

#include <QImage>
#include <QSize>
#include <QString>

namespace velmora {

// MaskBox items.
inline constexpr int NoFrameItem = 0;
inline constexpr int PhotoFrameItem = 8;
inline constexpr int FrameItemCount = 9;

// Border width c of items 0..7; the photo frame's comes from its picture, so 0 here.
int BuiltInFrameBorder(int item);

// The frame picture of items 1..7, 3c x 3c, RGB888, white inside; null for the others.
QImage BuiltInFramePicture(int item);

enum class PhotoFrameProblem {
    None,
    Unreadable,
    // No alpha channel, no fully transparent pixel, or the first one so far right that the
    // frame has no edge strips to stretch.
    NoTransparentInside,
};

struct PhotoFrame {
    QImage picture; // the colour part, RGB888
    int border = 0; // x of the leftmost fully transparent pixel + 1
    PhotoFrameProblem problem = PhotoFrameProblem::Unreadable;

    bool usable() const { return problem == PhotoFrameProblem::None; }
    bool square() const { return picture.width() == picture.height(); }
};

PhotoFrame ReadPhotoFrame(const QImage& png);
PhotoFrame LoadPhotoFrame(const QString& path);

// Copies a frame of size x size with cut points c and size - c onto canvas: corners unscaled,
// edge strips stretched (nearest pixel), the centre left as it is. Source pixels beyond the
// picture (a frame that is not square) leave the canvas as it is.
void NineSliceCopy(const QImage& source, int c, int size, QImage& canvas);

struct CellFrame {
    QImage frameBitmap; // RGB888, the start tile's size; null when there is no mosaic yet
    int frameBorder = 0;
    PhotoFrameProblem problem = PhotoFrameProblem::None; // of the photo frame, item 8 only
};

// The frame of MaskBox item `item` at startTile; photo is read for item 8 only. An unusable
// photo frame gives no frame (border 0, all white) and says why in `problem`.
CellFrame BuildCellFrame(int item, QSize startTile, const PhotoFrame& photo = {});

} // namespace velmora
