/*
 * Edits a picture in its own rows, leaving one that is not 32 bits deep untouched.
 */
#include "media/FrameCorrections.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace velmora {

void DeinterlaceByLineDoubling(QImage& picture) {
    if (picture.depth() != 32) return;
    const auto bytes = size_t(picture.width()) * 4;
    // With six rows, row 5 goes over row 4, then row 3 over row 2.
    for (int r = picture.height() - 1; r > 1; r -= 2)
        std::memcpy(picture.scanLine(r - 1), picture.constScanLine(r), bytes);
}

void MirrorLeftRight(QImage& picture) {
    if (picture.depth() != 32) return;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        std::reverse(row, row + picture.width());
    }
}

} // namespace velmora
