#pragma once
// Corrections of a camera picture in place, row by row. Pictures are 32 bits per pixel.

class QImage;

namespace velmora {

// Each odd row from the bottom up is copied over the row above it, so both fields show the same
// lines; rows 0 and 1 stay as they are.
void DeinterlaceByLineDoubling(QImage& picture);

// Each row reversed, left to right.
void MirrorLeftRight(QImage& picture);

} // namespace velmora
